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

// The words of a document the word processor saved as an OpenDocument text
// ("NAME.odt"), read into "NAME.txt" beside it with its headings, notes and
// language; the saved document is removed. Throws Failure with the reason.
std::filesystem::path ReadSavedText(const std::filesystem::path& saved,
                                    const std::filesystem::path& run, WordStarts& starts,
                                    const StopSignal& stop);

// The files that go with a text (its headings, notes, language, metadata and
// cover) moved
// beside another name for it; an earlier text's never stand in for them.
void MoveBesideFiles(const std::string& from, const std::string& to);

// Runs the book reader with `args` on one document; throws with its reason when it fails.
void RunBookReader(const std::string& documentPath, const std::filesystem::path& run,
                   std::vector<std::string> args, WordStarts& starts, const StopSignal& stop);

}  // namespace quillon
