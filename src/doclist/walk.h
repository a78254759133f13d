#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class Dialogs;
class DocumentList;

// Longest folder path (and subfolder name) the walk still enters.
inline constexpr size_t kMaxWalkPath = 260;

// True when the name is not valid UTF-8, or holds a character whose code is
// below 32, from 127 to 159, or "?" (63). A character of the ANSI code page
// counts by its code there, any other by its code point.
bool HasUnsafeCharacters(const std::string& name);

// True when the path names an existing regular file that can be opened. The open
// asks for no access rights (O_PATH), so a FIFO or a device never blocks it. A
// path that is not valid UTF-8 fails: the program could not show or pass it on.
bool IsOpenableFile(const std::string& path);

// Case-insensitive wildcard match with "*" and "?"; "*.*" matches every name.
bool MatchesWildcard(const std::string& name, const std::string& pattern);

// The folder search's pattern for the extensions a user typed ("txt", or
// several such as "do*;epub;pdf"): "*.txt", "*.do*;*.epub;*.pdf".
std::string ExtensionPattern(const std::string& extensions);

// Names of the openable files directly in the folder that match the pattern,
// hidden ones included, in byte order. Empty when the folder cannot be listed.
std::vector<std::string> ListFilesInFolder(const std::string& folder, const std::string& pattern);

// Appends to the list (folders ending in "/") their searchable subfolders,
// breadth first; with `recurse` all deeper levels too. Folders that cannot be
// read are taken out of the list quietly; hidden system folders and links to
// folders are never entered; a folder reached twice (same device and inode) is
// searched once. Unexpected failures are reported on `report` when given.
void AddSubfolders(std::vector<std::string>& folders, bool recurse, Dialogs* report = nullptr);

// The chosen folder, or the empty text when cancelled. Never fails.
std::string BrowseForFolder(Dialogs& dialogs, const std::string& title,
                            const std::string& startFolder);

// Appends every file of the folder tree that matches the pattern, folder by
// folder in walk order: names starting with "~", files that are not openable and
// files whose attributes are exactly hidden+archive are left out.
void AddDocumentsUnder(DocumentList& list, const std::string& folder, const std::string& pattern,
                       Dialogs* report = nullptr);

// The file-system calls the walk makes, replaceable so tests can stage folders
// that cannot be read (even when running as root) or reached twice.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};
struct WalkFileSystem {
    std::function<std::vector<std::string>(const std::string&)> subFolderNames;
    std::function<std::optional<FolderIdentity>(const std::string&)> identity;
};
WalkFileSystem RealWalkFileSystem();
const WalkFileSystem* SetWalkFileSystemForTesting(
    const WalkFileSystem* fileSystem);  // nullptr: the real one

}  // namespace quillon
