/*
 * Wraps POSIX file calls in the program's terms: attribute numbers for paths, sorted subfolder
 * lists, wildcard deletes, and line-based text reading and writing. Errors become Failure
 * exceptions, with errno mapped by failureFromErrno. Both deletes run through expand, which turns
 * a wildcard in the last path part into the matching folder entries before each entry is checked
 * and unlinked. TextReader and TextWriter must be constructed successfully before their other
 * calls, and those calls throw "Object required" once the stream is closed.
 */
#include "system/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/failure.h"
#include "system/process.h"

namespace quillon {

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    // With no "/" the whole path is the name. "/x/y" gives "y".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Failure failureFromErrno(int err, const std::string& path) {
    if (err == EACCES || err == EPERM)
        return Failure(errors::kPermissionDenied, "Permission denied");
    if (err == ENOENT || err == ENOTDIR) return Failure(errors::kPathNotFound, "Path not found");
    // Any other errno keeps the permission-denied code but carries the system text and the path.
    return Failure(errors::kPermissionDenied, std::string(std::strerror(err)) + ": " + path);
}

// Files the pattern names: the path itself, or with wildcards in its last part,
// every matching entry of its folder.
std::vector<std::string> expand(const std::string& pattern) {
    const auto slash = pattern.rfind('/');
    const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // Without * or ? the pattern names one path, returned unchecked. Wildcards in earlier parts
    // are not expanded.
    if (name.find_first_of("*?") == std::string::npos) return {pattern};
    // The folder keeps its trailing "/" so the joined result reads "out/a.tmp". A bare pattern
    // searches "." and yields "./name".
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    std::vector<std::string> matches;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) throw failureFromErrno(errno, folder);
    while (dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        // Matching ignores case, and a leading "*" also matches names that begin with ".". Results
        // come in readdir order, unsorted.
        if (::fnmatch(name.c_str(), entry.c_str(), FNM_CASEFOLD) == 0) {
            matches.push_back(folder + (folder.back() == '/' ? "" : "/") + entry);
        }
    }
    ::closedir(dir);
    // A wildcard that matches nothing is an error, not an empty result.
    if (matches.empty()) throw Failure(errors::kFileNotFound, "File not found");
    return matches;
}

void removeFiles(const std::string& pattern, bool force) {
    // Entries are removed one at a time. A failure throws at once, and entries removed earlier
    // stay removed.
    for (const auto& path : expand(pattern)) {
        struct stat st {};
        // lstat is used so that a link is removed itself and its target is left alone.
        if (::lstat(path.c_str(), &st) != 0) throw Failure(errors::kFileNotFound, "File not found");
        if (S_ISDIR(st.st_mode)) throw Failure(errors::kFileNotFound, "File not found");
        // The owner write bit is added before unlinking. Links are skipped because chmod would
        // change their target.
        if (force && !S_ISLNK(st.st_mode)) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
        if (::unlink(path.c_str()) != 0) throw failureFromErrno(errno, path);
    }
}

}  // namespace

int FileAttributes(const std::string& givenPath) {
    // Read without a trailing "/": with it, a link to a folder would be followed.
    const std::string path = withoutTrailingSlashes(givenPath);
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return -1;
    const std::string name = baseName(path);
    // Names of two or more characters that begin with "." are hidden. The names "." and ".." are
    // not.
    const bool hidden = name.size() > 1 && name[0] == '.' && name != "..";
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            // A link to a folder gives 16|2|4|1024 = 1046, marked as a directory but also as an
            // alias.
            return attr::kDirectory | attr::kHidden | attr::kSystem | attr::kAlias;
        }
        // A link to a file, or a dangling link, gives 1024|32 = 1056, and a hidden name adds 2 for
        // 1058.
        return attr::kAlias | attr::kArchive | (hidden ? attr::kHidden : 0);
    }
    int value = hidden ? attr::kHidden : 0;
    if (S_ISDIR(st.st_mode))
        value |= attr::kDirectory;
    else
        value |= attr::kArchive;
    // For example, a folder ".cache" gives 2|16 = 18 and a file "notes.txt" gives 32.
    return value;
}

std::vector<std::string> SubFolderNames(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) throw failureFromErrno(errno, folder);
    std::vector<std::string> names;
    // "/" is added only when the folder lacks it. An empty folder name already failed opendir
    // above.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // stat follows links, so links to folders are listed here, unlike FileAttributes, which
        // marks them as aliases.
        if (::stat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    // Sorted by byte value, so "Z" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

bool IsRootFolder(const std::string& folder) {
    // True for any run made only of "/", such as "//". False for "".
    return !folder.empty() && folder.find_first_not_of('/') == std::string::npos;
}

void ForceDeleteFile(const std::string& pathPattern) {
    removeFiles(pathPattern, true);
}

void PlainDeleteFile(const std::string& pathPattern) {
    for (const auto& path : expand(pathPattern)) {
        struct stat st {};
        // A missing entry or a folder stops the loop with File not found.
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            throw Failure(errors::kFileNotFound, "File not found");
        }
        // Like the platform's plain delete, a read-only file is refused.
        if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
            throw Failure(errors::kPermissionDenied, "Permission denied");
        }
        if (::unlink(path.c_str()) != 0) throw failureFromErrno(errno, path);
    }
}

TextReader::TextReader(const std::string& path) {
    // Opened without waiting, so a FIFO or a device in the file's place is
    // refused rather than read from.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Only a missing file or folder gives File not found. Every other open failure, a path that is
    // not a regular file, or a failed stream open is reported as Permission denied.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        throw Failure(errors::kFileNotFound, "File not found");
    struct stat st {};
    const bool file = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The stream is opened from DescriptorPath(fd) before fd is closed, because that path is
    // derived from the open descriptor.
    if (file) in_.open(DescriptorPath(fd), std::ios::binary);
    if (fd >= 0) ::close(fd);
    if (!file || !in_) throw Failure(errors::kPermissionDenied, "Permission denied");
}

bool TextReader::AtEndOfStream() {
    if (!in_.is_open()) throw Failure(errors::kObjectRequired, "Object required");
    // peek reads ahead without consuming, so the next ReadLine still gets the byte.
    return in_.peek() == std::char_traits<char>::eof();
}

std::string TextReader::ReadLine() {
    if (!in_.is_open()) throw Failure(errors::kObjectRequired, "Object required");
    // A final line without a line break is still returned. The call after it throws.
    if (in_.peek() == std::char_traits<char>::eof()) {
        throw Failure(errors::kInputPastEnd, "Input past end of file");
    }
    std::string line;
    std::getline(in_, line);
    // getline drops the LF. One trailing CR is removed here, so "a\r\nb" reads as "a" and then
    // "b".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void TextReader::Close() {
    in_.close();
}

TextWriter::TextWriter(const std::string& path) : path_(path) {
    // Opening creates the file or empties an existing one.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        struct stat st {};
        const auto slash = path.rfind('/');
        // The folder keeps its trailing "/", so if it names a file rather than a folder, stat
        // fails and the result is Path not found.
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        // Example: "/missing/x.txt" gives Path not found when "/missing" does not exist, and
        // Permission denied when it exists but the file cannot be opened.
        if (::stat(folder.c_str(), &st) != 0)
            throw Failure(errors::kPathNotFound, "Path not found");
        throw Failure(errors::kPermissionDenied, "Permission denied");
    }
}

void TextWriter::Write(const std::string& utf8) {
    if (!out_.is_open()) throw Failure(errors::kObjectRequired, "Object required");
    out_.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    // Writes are buffered, so a disk error may first show up in Close.
    if (!out_) throw Failure(errors::kDeviceIoError, "Device I/O error");
}

void TextWriter::Close() {
    // A second Close does nothing.
    if (!out_.is_open()) return;
    out_.close();
    if (out_.fail()) throw Failure(errors::kDeviceIoError, "Device I/O error: " + path_);
}

}  // namespace quillon
