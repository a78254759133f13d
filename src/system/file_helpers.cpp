/*
 * Path clean-up, existence and folder tests, quiet deletion, whole-file reads and writes, and the
 * choice of output folder, built on the file_system and places calls. DeleteFileQuietly and
 * WriteBytesIfAbsent call YieldEvents before they touch the disk. The reading and writing helpers
 * report errors as Failure exceptions. WriteWhole and WriteOwnFile return false and leave errno
 * set instead.
 */
#include "system/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "core/failure.h"
#include "core/identity.h"
#include "core/translation.h"
#include "system/event_pump.h"
#include "system/file_system.h"
#include "system/places.h"

namespace quillon {

namespace {
// One left-to-right pass that drops the second of each adjacent separator pair, so "a//b" gives
// "a/b" and "a///b" gives "a//b", because after a skip the next separator is compared with the
// character after it.
std::string collapsePairs(const std::string& text, char sep) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == sep && i + 1 < text.size() && text[i + 1] == sep) ++i;
    }
    return out;
}
}  // namespace

std::string CollapseDoubledSeparators(const std::string& path, char separator) {
    // A path that starts with the separator loses its whole leading run and gets exactly two back,
    // so "///x//y" gives "//x/y". An empty path gives "".
    if (path.empty() || path[0] != separator) return collapsePairs(path, separator);
    size_t first = 1;
    while (first < path.size() && path[first] == separator) ++first;
    return std::string(2, separator) + collapsePairs(path.substr(first), separator);
}

std::string CleanPath(const std::string& path) {
    std::string cleaned = CollapseDoubledSeparators(path, '/');
    // This turns the two leading separators into one: "///x//y" becomes "/x/y", and "/" comes back
    // as "/".
    if (cleaned.rfind("//", 0) == 0) cleaned.erase(0, 1);
    return cleaned;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    // The empty check runs first, so stat is never called with "". Because stat follows links, a
    // link whose target is missing reads as absent.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsFolderPath(const std::string& path) {
    // FileAttributes returns -1 for an unreadable path, and IsFolderAttributes rejects it. A link
    // to a folder counts as a folder.
    return IsFolderAttributes(FileAttributes(path));
}

void DeleteFileQuietly(const std::string& path) {
    YieldEvents();
    try {
        // A plain delete refuses files without the owner write bit. The forced delete retries
        // those, and any Failure from either is dropped.
        PlainDeleteFile(path);
    } catch (...) {
        try {
            ForceDeleteFile(path);
        } catch (...) {
        }
    }
}

void WriteTextFile(const std::string& text, const std::string& path) {
    TextWriter writer(path);
    writer.Write(text);
    writer.Write("\r\n");
    // Close is called here so that a failed final flush throws, which the end of scope would not
    // do.
    writer.Close();
}

void WriteBytesIfAbsent(const std::string& bytes, const std::string& path) {
    YieldEvents();
    // A file that is already there is left as it is and no error is raised.
    if (PathExists(path)) return;
    std::ofstream out(path, std::ios::binary);
    if (!out) throw Failure(errors::kPermissionDenied, "Permission denied");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close so that a failed flush of buffered bytes counts as an I/O
    // error.
    if (!out) throw Failure(errors::kDeviceIoError, "Device I/O error");
}

std::string ReadWholeFile(const std::string& path) {
    if (!PathExists(path)) return "";
    struct stat st {};
    // A zero-length file returns the text "empty file" rather than "". Only a missing path gives
    // "".
    if (::stat(path.c_str(), &st) == 0 && st.st_size == 0) return "empty file";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure(errors::kPermissionDenied, "Permission denied");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string DesktopFolderPath() {
    const std::string desktop = SpecialFolderPath(0);
    if (desktop.empty())
        throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
    return desktop + "/";
}

std::string DefaultOutputFolder() {
    for (const std::string& folder :
         {SpecialFolderPath(kDesktopFolder), SpecialFolderPath(kMusicFolder), HomeFolder()}) {
        struct stat st {};
        // stat follows links, so a link to a folder qualifies. Each candidate must exist and be a
        // directory.
        if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // The root is returned as "/" so that no "//" is produced.
            return folder == "/" ? folder : folder + "/";
        }
    }
    // Reached when no candidate exists. With HOME set this returns the desktop path even though
    // that folder is absent; with HOME unset it throws.
    return DesktopFolderPath();
}

std::string MultitaskAdviceText() {
    // The first paragraph's %1 is filled with kMakerWebAddress. The three paragraphs are joined by
    // a blank CR LF line.
    return Arg(Tr("Advice",
                  "Most Windows software and most software on %1 allow you to "
                  "multitask (do other things) while it is running."),
               {kMakerWebAddress}) +
           "\r\n\r\n" +
           Tr("Advice",
              "This software is an exception. This software uses a lot of resources. Please allow "
              "the software to run without multitasking so that it does not crash.") +
           "\r\n\r\n" +
           Tr("Advice",
              "Please walk away from the computer and do something else if you are tempted to "
              "multitask.");
}

bool WriteWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried with the same remaining bytes.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero-byte write would otherwise loop forever, so it becomes an EIO failure.
            if (n == 0) errno = EIO;
            return false;
        }
        // A short write advances past the bytes that were taken: if 4096 of 10000 bytes are
        // written, the next call writes the last 5904.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool WriteOwnFile(const std::string& path, std::string_view bytes) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = WriteWhole(fd, bytes);
    // errno is saved before close because close may overwrite it. A write failure reports the
    // write's errno; a close failure alone reports close's errno.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        if (!written) errno = writeErrno;
        return false;
    }
    return true;
}

}  // namespace quillon
