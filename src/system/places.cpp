/*
 * Finds where the program's data files are and where the user's desktop, music and home folders
 * are, using HOME, XDG_CONFIG_HOME and the XDG user-dirs.dirs file. SpecialFolderPath and
 * HomeFolder give "" when HOME is unset. AppFolder derives its answer from the running executable,
 * unless a test has set an override.
 */
#include "system/places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "core/path_names.h"

namespace quillon {

namespace {

// When non-empty this is returned by AppFolder as it is, without checking that the folder exists.
std::string g_appFolderOverride;

// An XDG user folder ("DESKTOP", "MUSIC") from user-dirs.dirs, with $HOME expanded.
std::string userDirFromConfig(const std::string& home, const std::string& name) {
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_" + name + "_DIR=";
        // Only lines that begin exactly with the key count. The first line whose value is absolute
        // wins, so with HOME=/home/u, XDG_MUSIC_DIR="$HOME/Music" gives "/home/u/Music".
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') return WithoutTrailingSlashes(value);
    }
    // An unreadable file or no usable line gives "", and the caller then falls back to a folder
    // under HOME.
    return "";
}
}  // namespace

std::string AppFolder() {
    if (!g_appFolderOverride.empty()) return g_appFolderOverride;
    char buffer[PATH_MAX];
    // readlink does not add a terminating NUL, so its length is used directly. Any failure gives
    // ".".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string exe(buffer, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    // An executable at "/quillon" has its slash at 0, so its folder is "/".
    const std::string programFolder = slash == 0 ? "/" : exe.substr(0, slash);
    return DataFolderFor(programFolder);
}

std::string DataFolderFor(const std::string& programFolder) {
    // Installed as <prefix>/bin/quillon, the files live in <prefix>/share/quillon-converter;
    // in a build tree they are copied beside the program.
    const auto slash = programFolder.rfind('/');
    // "/usr/bin" gives "/usr/share/quillon-converter" when that folder exists. "/bin" gives
    // "/share/quillon-converter".
    if (slash != std::string::npos && programFolder.substr(slash) == "/bin") {
        const std::string data = programFolder.substr(0, slash) + "/share/quillon-converter";
        struct stat st {};
        if (::stat(data.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return data;
    }
    return programFolder;
}

std::string SetAppFolderForTesting(const std::string& folder) {
    return std::exchange(g_appFolderOverride, folder);
}

std::string SpecialFolderPath(int csidl) {
    const char* name = csidl == kDesktopFolder ? "DESKTOP" : csidl == kMusicFolder ? "MUSIC" : "";
    // Numbers other than the desktop and music numbers have no path.
    if (*name == '\0') return "";
    const std::string home = EnvironmentValue("HOME");
    if (home.empty()) return "";
    const std::string fromConfig = userDirFromConfig(home, name);
    if (!fromConfig.empty()) return fromConfig;
    // Used when no usable config line exists: for example, "/home/u/" gives "/home/u/Desktop". The
    // fallback folder is not checked for existence.
    return WithoutTrailingSlashes(home) + (csidl == kDesktopFolder ? "/Desktop" : "/Music");
}

std::string HomeFolder() {
    const std::string home = EnvironmentValue("HOME");
    return home.empty() ? "" : WithoutTrailingSlashes(home);
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace quillon
