/*
 * Locates executables. FindProgram searches PATH for absolute matches, and PackageProgram and
 * PackageFile look through the converter's own folders, which ownFolders derives from
 * /proc/self/exe, with an optional test override placed first.
 */
#include "system/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace quillon {

namespace {
// stat follows links, so a link to an executable regular file counts.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) {
        // A name with a slash is taken only when it is absolute; "./tool" or "bin/tool" gives "".
        return name[0] == '/' && isExecutableFile(name) ? name : "";
    }
    const char* pathVar = std::getenv("PATH");
    // The fallback applies only when PATH is unset, not when it is empty.
    std::string path = pathVar != nullptr ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find(':', start);
        const std::string dir =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty and relative entries are skipped. Example: PATH "/opt/bin/::bin" with name "lame"
        // tries only "/opt/bin/lame".
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
            if (isExecutableFile(candidate)) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

namespace {

std::string g_ownFolderOverride;

// Where the converter's own files are: libexec/quillon-converter beside the
// running program's bin folder, and the running program's own folder.
std::vector<std::string> ownFolders() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // When readlink fails, no folder is returned at all, not even the test override.
    if (n <= 0) return {};
    const std::string exe(buffer, static_cast<size_t>(n));
    const std::string folder = exe.substr(0, exe.rfind('/'));
    const auto slash = folder.rfind('/');
    std::vector<std::string> folders;
    if (!g_ownFolderOverride.empty()) folders.push_back(g_ownFolderOverride);
    // Example: /usr/bin/quillon gives /usr/libexec/quillon-converter first, then /usr/bin.
    if (slash != std::string::npos && folder.substr(slash) == "/bin")
        folders.push_back(folder.substr(0, slash) + "/libexec/quillon-converter");
    folders.push_back(folder);
    return folders;
}

}  // namespace

void SetOwnProgramsFolderForTesting(const std::string& folder) {
    g_ownFolderOverride = folder;
}

std::string PackageProgram(const std::string& name) {
    for (const std::string& folder : ownFolders()) {
        // The folder must be absolute, since FindProgram refuses any name that contains a slash
        // but does not start with one.
        if (const std::string found = FindProgram(folder + "/" + name); !found.empty())
            return found;
    }
    return "";
}

std::string PackageFile(const std::string& name) {
    for (const std::string& folder : ownFolders()) {
        struct stat st {};
        const std::string path = folder + "/" + name;
        // Unlike PackageProgram, any regular file passes here, whether executable or not.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return "";
}

}  // namespace quillon
