#include "system/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace quillon {

namespace {
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) {
        return name[0] == '/' && isExecutableFile(name) ? name : "";
    }
    const char* pathVar = std::getenv("PATH");
    std::string path = pathVar != nullptr ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find(':', start);
        const std::string dir =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
            if (isExecutableFile(candidate)) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

std::string PackageProgram(const std::string& name) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    const std::string exe(buffer, static_cast<size_t>(n));
    const std::string folder = exe.substr(0, exe.rfind('/'));
    const auto slash = folder.rfind('/');
    if (slash != std::string::npos && folder.substr(slash) == "/bin") {
        const std::string installed =
            folder.substr(0, slash) + "/libexec/quillon-converter/" + name;
        if (!FindProgram(installed).empty()) return installed;
    }
    return FindProgram(folder + "/" + name);
}

}  // namespace quillon
