/*
 * Tells why the word processor failed on a document by reading its error output and what it saved.
 * FailuresSaid keeps the lines that begin with "Error:". SaveProblem matches those lines to a
 * saved file through the path they name and checks the file's first bytes and the free room.
 * OutsideCause blames a full temporary folder or too little memory.
 */
#include "documents/word_output.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>

#include "core/failure.h"
#include "core/input_file.h"
#include "system/temp_folders.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// The file an error line names as "<file:///...>", decoded; empty when none.
std::string pathNamed(const std::string& line) {
    const size_t open = line.find("<file://");
    const size_t close = open == std::string::npos ? open : line.find('>', open);
    if (close == std::string::npos) return "";
    const std::string url = line.substr(open + 8, close - open - 8);
    std::string path;
    for (size_t k = 0; k < url.size(); ++k) {
        if (url[k] == '%' && k + 2 < url.size() &&
            std::isxdigit(static_cast<unsigned char>(url[k + 1])) &&
            std::isxdigit(static_cast<unsigned char>(url[k + 2]))) {
            path += static_cast<char>(std::stoi(url.substr(k + 1, 2), nullptr, 16));
            k += 2;
        } else {
            path += url[k];
        }
    }
    return path;
}

std::string fullFolder(std::uintmax_t room) {
    return "the temporary folder " + TempFolder() + " is full (" + SizeText(room) + " free)";
}

// A start needs room for its profile's copy and what it writes; below this
// address space the word processor cannot run at all.
constexpr std::uintmax_t kWordRoom = 1 << 20;
constexpr rlim_t kWordLeastMemory = 512 << 20;

}  // namespace

std::vector<std::string> FailuresSaid(const ErrorOutput& errors) {
    std::vector<std::string> said;
    for (const std::string& line : errors.lines()) {
        if (line.rfind("Error:", 0) == 0) said.push_back(line);
    }
    return said;
}

std::string OutsideCause(const fs::path& run, std::uintmax_t documentBytes,
                         const ErrorOutput& errors) {
    const std::uintmax_t room = RoomIn(run.string());
    // At least 1 MiB, and at least the document's size, must be free: a 5 MB document with 3 MB
    // free is reported as a full folder.
    if (room < std::max(kWordRoom, documentBytes)) return fullFolder(room);
    bool memory = false;
    for (const std::string& line : errors.lines()) {
        // The C++ runtime's, LibreOffice's, the system's, ours, Poppler's and libzip's words.
        for (const char* words : {"bad_alloc", "failed to map segment", "Cannot allocate memory",
                                  "not enough memory", "Out of memory", "Malloc failure"}) {
            memory = memory || line.find(words) != std::string::npos;
        }
    }
    struct rlimit space {};
    const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
    // A soft address-space limit below 512 MiB is reported as lack of memory even when no line
    // mentions memory.
    if (!memory && !(limited && space.rlim_cur < kWordLeastMemory)) return "";
    std::string cause = "not enough memory to read the document";
    if (limited) cause += " (the memory limit is " + SizeText(space.rlim_cur) + ")";
    return cause;
}

std::string SaveProblem(const fs::path& text, std::uintmax_t documentBytes,
                        const std::vector<std::string>& said) {
    std::string failure;
    for (const std::string& line : said) {
        if (pathNamed(line) == text.string()) failure = line.substr(0, 200);
    }
    std::error_code ec;
    const bool present = fs::is_regular_file(fs::symlink_status(text, ec));
    // A saved document starts as a ZIP does, a text with its byte-order mark.
    const std::string start =
        text.extension() == ".odt" ? std::string("PK\x03\x04", 4) : "\xEF\xBB\xBF";
    std::string head;
    if (present) {
        try {
            // Links are refused; a read that fails leaves head empty, so the file counts as not
            // whole.
            head = InputFile(text, "the text", kAnySize, InputFile::Links::Refuse)
                       .Read(0, start.size());
        } catch (const Failure&) {
        }
    }
    const bool whole = present && head == start;
    const std::uintmax_t room = RoomIn(text.parent_path().string());
    if (whole && failure.empty() && room > 0) return "";
    // No file and no failure line, with room for the document: the document could not be read, and
    // that is not a save problem.
    if (!present && failure.empty() && room >= documentBytes) return "";
    // Too little room explains the failure before any failure line does.
    if (room < std::max<std::uintmax_t>(documentBytes, 64 * 1024)) return fullFolder(room);
    if (!failure.empty())
        return "the word processor could not save the document's text (it said: " + failure + ")";
    // For example, an empty .odt file with no failure line and plenty of room.
    return "the word processor saved only part of the document's text";
}

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace quillon
