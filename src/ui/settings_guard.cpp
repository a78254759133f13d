/*
 * Wraps a SettingsStore so that a write it refuses does not fail the caller. A refused value is
 * kept in an in-memory map, and read returns that value before asking the store, so the change
 * holds for the session; a later successful write removes it. The first refusal of the session
 * shows one message naming the setting and the reason, and later refusals are silent. A mutex
 * guards the map and the told flag, and no dialog is shown while it is held.
 */
#include "ui/settings_guard.h"

#include <cctype>

#include "core/dialogs.h"
#include "core/failure.h"
#include "core/translation.h"
#include "settings/settings.h"

namespace quillon {

namespace {

// The setting as the user knows it from the window.
std::string settingName(const std::string& key) {
    struct Name {
        const char* key;
        const char* words;
    };
    // Both ways of saving results share one phrase, since they are one choice in the window.
    static const Name kNames[] = {
        {keys::kVolume, QUILLON_TR_NOOP("Settings", "the volume")},
        {keys::kRate, QUILLON_TR_NOOP("Settings", "the speed of speech")},
        {keys::kVoiceIndex, QUILLON_TR_NOOP("Settings", "the chosen voice")},
        {keys::kOutputFolder, QUILLON_TR_NOOP("Settings", "the output folder")},
        {keys::kIntoFolder, QUILLON_TR_NOOP("Settings", "where the results are saved")},
        {keys::kBesideEachDocument, QUILLON_TR_NOOP("Settings", "where the results are saved")},
        {keys::kLastFolder,
         QUILLON_TR_NOOP("Settings", "the folder you last added documents from")},
        {keys::kLastFolderDot,
         QUILLON_TR_NOOP("Settings", "the output folder you last browsed to")},
        {keys::kExtension,
         QUILLON_TR_NOOP("Settings", "the kind of file you last added from a folder")},
        {keys::kSnapshot, QUILLON_TR_NOOP("Settings", "the record of the sample files")},
    };
    for (const Name& name : kNames) {
        if (key == name.key) return Tr("Settings", name.words);
    }
    // A key not in the table is named in general words.
    return Tr("Settings", "a setting");
}

}  // namespace

std::string SettingsNotSavedMessage(const std::string& key, const std::string& why) {
    std::string what =
        Arg(Tr("Settings", "%1 could not be saved for the next time the program starts."),
            {settingName(key)});
    // The phrase starts mid-sentence in lower case; the first byte is raised to a capital, and a
    // non-ASCII first letter stays unchanged.
    what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    return what + "\r\n\r\n" + Arg(Tr("Settings", "Why: %1"), {why}) + "\r\n\r\n" +
           Tr("Settings",
              "The change applies until the program closes. Other settings you change are not "
              "saved either, and this message is not shown again until the program starts "
              "again.");
}

SessionSettingsStore::SessionSettingsStore(SettingsStore& store, Dialogs& dialogs)
    : store_(store), dialogs_(dialogs) {}

std::string SessionSettingsStore::read(const std::string& key, const std::string& defaultValue) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = unsaved_.find(key);
        // A value that could not be saved overrides whatever the store still holds.
        if (it != unsaved_.end()) return it->second;
    }
    // The store is read after the lock is released.
    return store_.read(key, defaultValue);
}

void SessionSettingsStore::write(const std::string& key, const std::string& value) {
    std::string why;
    try {
        store_.write(key, value);
        const std::lock_guard<std::mutex> lock(mutex_);
        // A successful write drops any kept value, so reads go back to the store.
        unsaved_.erase(key);
        return;
    } catch (const std::exception& e) {
        why = e.what();
    }
    bool tell = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Kept under the lock so a reading thread sees the new value at once.
        unsaved_[key] = value;
        // Only the first refusal of the session is told; told_ is never reset.
        tell = !told_;
        told_ = true;
    }
    // Set before the box is up: changes made while it shows are not told again.
    if (tell) ShowInfo(dialogs_, SettingsNotSavedMessage(key, why));
}

}  // namespace quillon
