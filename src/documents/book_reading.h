#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The book reader, quillon-read, run on one document in the word processor's
// sandbox: EPUB, PDF and Markdown books' text and headings, and the heading
// titles of word-processor files. No such file is parsed in this process.
namespace quillon {

class StopSignal;
class WordStarts;

// Reads a book's text (and its headings and notes beside it) into the staging
// folder; its path. Throws Failure with the reason.
std::filesystem::path ReadBookText(const std::string& documentPath,
                                   const std::filesystem::path& run,
                                   const std::filesystem::path& staging, WordStarts& starts,
                                   const StopSignal& stop);

// The headings of a word-processor file, put on the lines of its saved text:
// their titles as read with the text (`readTitles`), else read now. Chapters
// are extra: the text stands without them, so this never throws.
void PlaceWordHeadings(const std::string& documentPath, const std::filesystem::path& run,
                       const std::filesystem::path& text, const std::string& readTitles,
                       WordStarts& starts, const StopSignal& stop);

// Runs the book reader with `args` on one document; throws with its reason when it fails.
void RunBookReader(const std::string& documentPath, const std::filesystem::path& run,
                   std::vector<std::string> args, WordStarts& starts, const StopSignal& stop);

}  // namespace quillon
