/*
 * Finds the book reader program. A path set for testing wins. Otherwise, for an executable in a
 * folder named bin, the copy under that prefix's libexec/quillon-converter is used when found, and
 * failing that the program beside the executable.
 */
#include "platform/book_reader.h"
#include <climits>
#include <unistd.h>
#include "platform/posix_process.h"
namespace quillon {
namespace { std::string g_override; }
std::string BookReaderProgram() {
    if (!g_override.empty()) return g_override;
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the n bytes make the path: "/opt/q/bin/app" leads first to
    // "/opt/q/libexec/quillon-converter/quillon-read".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    const std::string exe(buffer, static_cast<size_t>(n));
    const std::string folder = exe.substr(0, exe.rfind('/'));
    const auto slash = folder.rfind('/');
    if (slash != std::string::npos && folder.substr(slash) == "/bin") {
        const std::string installed = folder.substr(0, slash) + "/libexec/quillon-converter/" + kBookReaderName;
        if (!FindProgram(installed).empty()) return installed;
    }
    return FindProgram(folder + "/" + kBookReaderName);
}
void SetBookReaderForTesting(const std::string& path) { g_override = path; }
}  // namespace quillon
