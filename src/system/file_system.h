#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

// File attributes as the folder walk and file tests read them.
namespace attr {
inline constexpr int kHidden = 2;
inline constexpr int kSystem = 4;
inline constexpr int kDirectory = 16;
inline constexpr int kArchive = 32;
inline constexpr int kAlias = 1024;
}  // namespace attr

// Attributes derived from the file system: 16 for folders, 2 for names that begin
// with ".", 32 for regular files, 1024 for symbolic links; a link to a folder reads
// 1046, as Windows junctions do, so walks never follow it (also when the path
// ends in "/"). -1 when the path cannot be read.
int FileAttributes(const std::string& path);

// True for the attributes of a folder (or a link to one).
inline bool IsFolderAttributes(int attributes) {
    return attributes >= 0 && (attributes & attr::kDirectory) != 0;
}

// The folder's direct subfolder names, in a stable (byte) order. Throws Failure
// 70 (permission denied) or 76 (path not found).
std::vector<std::string> SubFolderNames(const std::string& folder);

// True for "/" and for paths that name the root folder.
bool IsRootFolder(const std::string& folder);

// The forced delete: removes every file the path names (wildcards * and ? in the
// last part), read-only ones included. Throws on failure.
void ForceDeleteFile(const std::string& pathPattern);

// Removes every file the path names with a plain delete. Throws on failure.
void PlainDeleteFile(const std::string& pathPattern);

// A UTF-8 text file read line by line, never whole. Lines end at LF or CR LF;
// the line break is not part of the line.
class TextReader {
  public:
    explicit TextReader(const std::string& path);  // throws Failure 53 / 70
    bool AtEndOfStream();
    std::string ReadLine();  // throws Failure 62 past the end
    void Close();

  private:
    std::ifstream in_;
};

// A new UTF-8 text file, replacing any old one.
class TextWriter {
  public:
    explicit TextWriter(const std::string& path);  // throws Failure 70 / 76
    void Write(const std::string& utf8);
    void Close();  // throws when the file could not be completed

  private:
    std::ofstream out_;
    std::string path_;
};

}  // namespace quillon
