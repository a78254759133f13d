#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What the book reader writes beside a document's saved text and the
// converter reads: its headings (one "<line>\t<title>" a line, or "-\t<title>"
// where only the titles are known), its reading notes, the language it
// declares, its title and author, and its cover.
namespace quillon {

// A heading of a document's saved text: the line it stands on (counted from 0,
// lines ending at "\n") and its words, which name its chapter.
struct TextHeading {
    int line = 0;
    std::string title;
    int level = 1;  // 1 for the top headings, 2 for those under them...; not in the list
};

// At most this many headings make chapters: a chapter is a piece of speech of
// its own and a frame of the MP3's tag, and players list them all.
inline constexpr size_t kMostChapters = 1000;

// Keeps the headings that make chapters, at most kMostChapters: all when they
// fit, else those of the top levels that fit together, none when the top level
// alone is too many. Says what was left out; empty when nothing was.
std::string KeepChapterHeadings(std::vector<TextHeading>& headings);

// The list of a saved text's headings lives beside it.
std::string HeadingsPathOf(const std::string& textPath);

// So do the notes on what of its document could not be read as it stands
// (chapters left out, parts listed twice): a line each.
std::string NotesPathOf(const std::string& textPath);
// And the language the document declares ("en-US"), on one line.
std::string LanguagePathOf(const std::string& textPath);
// What that file says; empty when there is none of ours or it says nothing usable.
std::string ReadDeclaredLanguage(const std::string& path);

// And what the document says of itself: its title and author, as lines
// "title\t…" and "author\t…", and its cover picture's bytes (JPEG or PNG).
struct BookMetadata {
    std::string title;
    std::string author;
};
std::string MetadataPathOf(const std::string& textPath);
std::string CoverPathOf(const std::string& textPath);
std::string FormatMetadata(const BookMetadata& metadata);
// What that file says; nothing when there is none of ours.
BookMetadata ReadMetadata(const std::string& path);
// Every file the book reader leaves beside a text: its headings, notes,
// language, metadata and cover.
std::vector<std::string> BesideFilesOf(const std::string& textPath);

// The largest cover kept: a bigger one is left out, with a note.
inline constexpr size_t kMostCoverBytes = 1 << 20;

// The notes, at most a few dozen; none when there is no such file of ours.
std::vector<std::string> ReadNotes(const std::string& path);

// The list's bytes; a tab or line break in a title becomes a space.
std::string FormatHeadings(const std::vector<TextHeading>& headings);
std::string FormatHeadingTitles(const std::vector<std::string>& titles);

// Writes the list; false when it cannot be written whole.
bool WriteHeadings(const std::string& path, const std::vector<TextHeading>& headings);

// The list, in line order; empty when there is none. Lines that are not
// headings of the list's form are left out, and any past kMostChapters. The
// list is read as a file a child made: never through a link.
std::vector<TextHeading> ReadHeadings(const std::string& path);

// The titles of a list, whatever stands before each tab.
std::vector<std::string> ReadHeadingTitles(const std::string& path);

}  // namespace quillon
