#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quillon {

// The per-user settings store: plain strings under one application name and one
// section, addressed by key.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The stored text, or the default when the key was never written.
    virtual std::string read(const std::string& key, const std::string& defaultValue) = 0;
    // Replaces the key's value; on disk when this returns.
    virtual void write(const std::string& key, const std::string& value) = 0;
};

class MemorySettingsStore : public SettingsStore {
  public:
    std::string read(const std::string& key, const std::string& defaultValue) override;
    void write(const std::string& key, const std::string& value) override;
    bool contains(const std::string& key) const { return values_.count(key) != 0; }
    int writes = 0;

  private:
    std::map<std::string, std::string> values_;
};

// An INI file: "[Quillon Converter Software]" then "Key=Value" lines, in the
// "Tarnwell" folder of the user's configuration folder. A damaged file never
// stops the program: unreadable lines are skipped and the others kept. Every
// write replaces the file atomically and syncs it to disk.
class IniSettingsStore : public SettingsStore {
  public:
    explicit IniSettingsStore(std::filesystem::path file = defaultPath());
    // The file under the XDG configuration folder; empty when there is none, and
    // then every write refuses with a message that says why.
    static std::filesystem::path defaultPath();

    std::string read(const std::string& key, const std::string& defaultValue) override;
    void write(const std::string& key, const std::string& value) override;
    const std::filesystem::path& path() const { return file_; }

  private:
    std::map<std::string, std::string> load() const;
    void save(const std::map<std::string, std::string>& values) const;

    std::filesystem::path file_;
};

// The user's pronunciation list, "pronunciations.txt" beside the settings file;
// empty for a store that is not a file.
std::filesystem::path PronunciationListPath(const SettingsStore& store);

}  // namespace quillon
