#pragma once

#include <map>
#include <mutex>
#include <string>

#include "settings/settings_store.h"

namespace quillon {

class Dialogs;

// The window's settings store. A write the store refuses (a folder that cannot
// be written, a full disk) is told once per session, in plain words, never as
// an application error; the value is kept here, so the change holds until the
// program closes, and the handler that wrote it goes on.
class SessionSettingsStore : public SettingsStore {
  public:
    SessionSettingsStore(SettingsStore& store, Dialogs& dialogs);

    std::string read(const std::string& key, const std::string& defaultValue) override;
    void write(const std::string& key, const std::string& value) override;

    // The store behind the guard.
    SettingsStore& stored() { return store_; }

  private:
    SettingsStore& store_;
    Dialogs& dialogs_;
    std::mutex mutex_;  // the batch's thread may read while the window writes
    std::map<std::string, std::string> unsaved_;
    bool told_ = false;
};

// What the user reads when a setting could not be saved: what, why, and for how long
// the change holds.
std::string SettingsNotSavedMessage(const std::string& key, const std::string& why);

}  // namespace quillon
