/*
 * Finds files for the document list by walking folder trees and matching names against wildcard
 * patterns. One walk handles a whole level of folders and collects their subfolders. It then
 * recurses on that new level and only afterwards appends the subfolders to the caller's list, so
 * the list grows breadth first. The walk reads through a replaceable WalkFileSystem and records
 * device and inode pairs so each folder is searched once. AddDocumentsUnder joins the walk with
 * ListFilesInFolder, which filters names by pattern and keeps only regular files.
 */
#include "doclist/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/codepage.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "core/text.h"
#include "doclist/document_list.h"
#include "system/event_pump.h"
#include "system/file_helpers.h"
#include "system/file_system.h"

namespace quillon {

namespace {

// Hidden system folders and links to folders: never entered nor added.
constexpr int kHiddenSystemFolder = attr::kDirectory | attr::kHidden | attr::kSystem;
// Compared with ==, so a folder matches only when its attributes are exactly these bits; a hidden
// folder without the system bit is still entered.
constexpr int kFolderLink = kHiddenSystemFolder | attr::kAlias;
// A file that is hidden and archive and nothing else (a dot file here).
constexpr int kHiddenArchiveFile = attr::kHidden | attr::kArchive;

// Set through SetWalkFileSystemForTesting; while it is null, the real calls are used.
const WalkFileSystem* g_testFileSystem = nullptr;

const WalkFileSystem& walkFileSystem() {
    // The real calls are built once, on first use.
    static const WalkFileSystem real = RealWalkFileSystem();
    return g_testFileSystem != nullptr ? *g_testFileSystem : real;
}

bool isEnterable(const std::string& folder, int attributes) {
    // A root folder is always enterable, whatever its attributes.
    return IsRootFolder(folder) || (attributes != kFolderLink && attributes != kHiddenSystemFolder);
}

// Opened for no access (O_PATH), so a FIFO or a device never blocks.
bool isRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // A failed fstat counts as not regular, and the descriptor is closed either way.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// Keeps the caller's index on the next unvisited entry. If the entry at i itself goes and i is 3,
// i becomes 2 and the loop's ++i brings it back to 3, now the following folder. At i 0 the
// decrement wraps around and the increment wraps back to 0, which unsigned arithmetic allows.
void removeFirstEqual(std::vector<std::string>& folders, const std::string& folder, size_t& i) {
    const auto it = std::find(folders.begin(), folders.end(), folder);
    if (it == folders.end()) return;
    const auto j = static_cast<size_t>(it - folders.begin());
    folders.erase(it);
    if (j <= i) --i;  // the loop's increment brings i back to the next folder
}

// One walk over one folder list and, recursively, all deeper levels. `entered`
// remembers the folders already searched in this walk.
void walk(std::vector<std::string>& folders, bool recurse, Dialogs* report,
          std::set<std::pair<std::uint64_t, std::uint64_t>>& entered) {
    const WalkFileSystem& fs = walkFileSystem();
    Trap trap =
        report != nullptr ? Trap(*report, WalkReportLocation(where::kFolderWalk)) : Trap::quiet();
    std::vector<std::string> found;

    // folders.size() is read on each pass because removals shrink the list during the loop.
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = folders[i];
        const int attributes = FileAttributes(folder);
        // Entries that are not folders, or whose path reaches kMaxWalkPath, are skipped but stay
        // in the list.
        if (!IsFolderAttributes(attributes) || folder.size() >= kMaxWalkPath) continue;
        YieldEvents();
        if (!isEnterable(folder, attributes)) continue;

        std::optional<FolderIdentity> id;
        // A failed identity lookup leaves id empty, and that folder is searched without duplicate
        // tracking.
        trap.step(2, [&] { id = fs.identity(folder); });
        if (id && !entered.insert({id->device, id->inode}).second) {
            // Reached before through another path (a bind mount, say).
            removeFirstEqual(folders, folder, i);
            continue;
        }

        std::vector<std::string> names;
        const auto failure = Trap::guard([&] { names = fs.subFolderNames(folder); });
        // A folder that is denied or gone is dropped from the list. Any other failure leaves it in
        // place. In both cases its subfolders are not collected.
        if (failure) {
            if (failure->number() == errors::kPermissionDenied ||
                failure->number() == errors::kPathNotFound) {
                removeFirstEqual(folders, folder, i);
            }
            continue;
        }
        for (const auto& name : names) {
            YieldEvents();
            // A name is kept only when it is short enough, has no unsafe characters or '?', and is
            // not '.' or '..'. folder already ends in '/', so "a/" with "b" gives "a/b/".
            if (name.size() < kMaxWalkPath && !HasUnsafeCharacters(name) &&
                name.find('?') == std::string::npos && name != "." && name != "..") {
                found.push_back(folder + name + "/");
            }
        }
    }

    // The whole next level is searched before any of it is appended here, and that search may take
    // entries out of found.
    if (recurse && !found.empty()) walk(found, true, report, entered);

    for (const auto& sub : found) {
        trap.step(3, [&] {
            // Each subfolder is checked again after the deeper walk; only those still folders and
            // enterable are appended.
            const int attributes = FileAttributes(sub);
            if (!IsFolderAttributes(attributes)) return;
            YieldEvents();
            if (isEnterable(sub, attributes)) folders.push_back(sub);
        });
    }
}

}  // namespace

bool HasUnsafeCharacters(const std::string& name) {
    // Invalid UTF-8 is unsafe at once, before any character is looked at.
    if (!IsValidUtf8(name)) return true;
    for (const char32_t c : DecodeUtf8(name)) {
        // The code page's own code where it has one, so its characters keep their
        // verdict; any other character by its code point.
        const int ansi = CodePointToAnsi(c);
        const long code = ansi >= 0 ? ansi : static_cast<long>(c);
        // A tab (9) is unsafe. A character the code page places above 159 passes, as does one it
        // lacks whose code point is above 159.
        if (code < 32 || (code >= 127 && code <= 159) || code == 63) return true;
    }
    return false;
}

bool IsOpenableFile(const std::string& path) {
    // An empty path or invalid UTF-8 fails before the file system is touched.
    return !path.empty() && IsValidUtf8(path) && isRegularFile(path);
}

// Splits on ';', ',' or ' ', and a sentinel ';' after the end flushes the last extension, so "do*,
// epub" gives "*.do*;*.epub". Text made only of separators falls back to "*." plus the whole text.
std::string ExtensionPattern(const std::string& extensions) {
    std::string pattern;
    std::string one;
    for (size_t k = 0; k <= extensions.size(); ++k) {
        const char c = k < extensions.size() ? extensions[k] : ';';
        if (c != ';' && c != ',' && c != ' ') {
            one += c;
            continue;
        }
        if (!one.empty()) pattern += (pattern.empty() ? "*." : ";*.") + one;
        one.clear();
    }
    return pattern.empty() ? "*." + extensions : pattern;
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
    // A whole pattern of "*" or "*.*" matches any name, including one without a dot.
    if (pattern == "*.*" || pattern == "*") return true;
    // Several patterns: any one of them.
    if (const auto semicolon = pattern.find(';'); semicolon != std::string::npos) {
        // Splits at the first ';' and recurses on the rest, so "a;b;c" tries a, then "b;c".
        return MatchesWildcard(name, pattern.substr(0, semicolon)) ||
               MatchesWildcard(name, pattern.substr(semicolon + 1));
    }
    // Greedy matching that backtracks to the last '*': starP and starN remember where that star
    // was and how much of name it has taken. For "report.doc" against "*.do?", the star first
    // takes nothing. Each mismatch retries with it taking one more character, until ".do?" lines
    // up with ".doc".
    size_t n = 0, p = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> ListFilesInFolder(const std::string& folder, const std::string& pattern) {
    // A missing trailing '/' is added so base + name is always a full path.
    const std::string base = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> names;
    // The open test on folder plus name: the folder's part is the same for every
    // file, so it is checked once.
    if (!IsValidUtf8(base)) return names;
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr) return names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // Entries reported as folders are skipped at once; any other type, unknown included, is
        // settled by isRegularFile.
        if (e->d_type == DT_DIR) continue;
        if (MatchesWildcard(name, pattern) && IsValidUtf8(name) && isRegularFile(base + name)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // readdir order depends on the file system, so the names are sorted by byte value.
    std::sort(names.begin(), names.end());
    return names;
}

void AddSubfolders(std::vector<std::string>& folders, bool recurse, Dialogs* report) {
    // A fresh set for each call, so separate calls may search the same folder again.
    std::set<std::pair<std::uint64_t, std::uint64_t>> entered;
    walk(folders, recurse, report, entered);
}

std::string BrowseForFolder(Dialogs& dialogs, const std::string& title,
                            const std::string& startFolder) {
    // Any exception from the dialog becomes the empty text, the same result as a cancel.
    try {
        return dialogs.browseForFolder(title, startFolder);
    } catch (...) {
        return "";
    }
}

void AddDocumentsUnder(DocumentList& list, const std::string& folder, const std::string& pattern,
                       Dialogs* report) {
    // The walk expects folders ending in '/', and the loop strips that '/' again before listing.
    std::vector<std::string> folders{folder + "/"};
    AddSubfolders(folders, true, report);
    for (const auto& entry : folders) {
        const std::string f = entry.substr(0, entry.size() - 1);
        for (const auto& name : ListFilesInFolder(f, pattern)) {
            // Names starting with '~' are skipped, as are files whose attributes are exactly
            // hidden plus archive or are negative.
            if (name[0] == '~') continue;
            const std::string joined = f + "/" + name;
            // ListFilesInFolder has already kept only the openable files.
            const int attributes = FileAttributes(joined);
            if (attributes >= 0 && attributes != kHiddenArchiveFile) {
                list.Append(CleanPath(joined));
            }
        }
    }
}

// The identity is the stat device and inode pair, or nothing when stat fails; stat follows links,
// so a link and its target share one identity.
WalkFileSystem RealWalkFileSystem() {
    WalkFileSystem fs;
    fs.subFolderNames = [](const std::string& folder) { return SubFolderNames(folder); };
    fs.identity = [](const std::string& folder) -> std::optional<FolderIdentity> {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
        return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                              static_cast<std::uint64_t>(st.st_ino)};
    };
    return fs;
}

// Returns the previous override so a test can put it back.
const WalkFileSystem* SetWalkFileSystemForTesting(const WalkFileSystem* fileSystem) {
    return std::exchange(g_testFileSystem, fileSystem);
}

}  // namespace quillon
