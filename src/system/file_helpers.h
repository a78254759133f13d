#pragma once

#include <string>
#include <string_view>

namespace quillon {

// The path clean-up for joined paths: collapses doubled separators in one
// left-to-right pass; a path that starts with the separator (a network path)
// comes out with exactly two in front. The separator is a parameter so the rule
// reads as written for "\" and is used with "/".
std::string CollapseDoubledSeparators(const std::string& path, char separator = '/');

// The clean-up as the program applies it to its own paths. Absolute paths here
// start with the separator and there are no network prefixes, so a leading run
// of "/" becomes one instead of two; doubled separators further on collapse.
std::string CleanPath(const std::string& path);

// True when the file or folder's date can be read: the existence test.
bool PathExists(const std::string& path);

// True when the path's attributes can be read and carry the directory bit.
bool IsFolderPath(const std::string& path);

// Yields once, then deletes the named file or files (wildcards allowed), with a
// forced delete when the plain one fails. Never fails, never reports.
void DeleteFileQuietly(const std::string& path);

// Replaces the file with the text and CR LF, in UTF-8.
void WriteTextFile(const std::string& text, const std::string& path);

// Yields once; writes the bytes as the file's whole content unless a file is
// already at the path.
void WriteBytesIfAbsent(const std::string& bytes, const std::string& path);

// Writes all of `bytes` to the open file, going on after short writes and
// interruptions; false (errno set) when a write fails.
bool WriteWhole(int fd, std::string_view bytes);

// Replaces a file of the program's own in a folder of its own with `bytes`,
// private to the user and never through a link; false (errno set) when it
// cannot be written whole.
bool WriteOwnFile(const std::string& path, std::string_view bytes);

// The file's content as it stands (UTF-8): "" when missing, "empty file" when
// it has no bytes.
std::string ReadWholeFile(const std::string& path);

// The desktop folder followed by the separator. Throws Failure 5 when unknown.
std::string DesktopFolderPath();
// Where results go until the user picks a folder: the desktop folder when it
// exists, else the music folder, else home; with a trailing "/". Falls back to
// DesktopFolderPath() when none of them exists.
std::string DefaultOutputFolder();

// The advice the "?" button shows.
std::string MultitaskAdviceText();

}  // namespace quillon
