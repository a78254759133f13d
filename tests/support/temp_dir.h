/*
 * Gives each test its own empty folder under the system temp folder, named after the running test
 * and the process id, and removes it when the object goes away; the members build paths inside it
 * and write files there, while ReadBytes and NamesIn read results back for checks.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillon::test {

// A fresh folder for each test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            info == nullptr ? "test" : std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            // Slashes and spaces in the test's name would otherwise make subfolders or awkward
            // paths.
            if (c == '/' || c == ' ') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() /
                ("quillon-test-" + name + "-" + std::to_string(::getpid()));
        // Clears whatever an earlier run with the same name and pid left behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Gives the owner full rights back first, so a folder a test made unwritable can still be
        // removed; the error code keeps the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const auto p = path_ / name;
        // Nested names such as "docs/a.txt" get their folders made first.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

  private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in a folder, hidden ones too, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no set order, so sorting lets tests compare lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quillon::test
