#pragma once

#include <string>
#include <vector>

namespace quillon {

// The user's pronunciation list: "written form = spoken form", one entry a line.
struct Lexicon {
    struct Entry {
        std::u32string written;  // lower case
        std::u32string spoken;
    };
    std::vector<Entry> entries;  // longest written form first
    bool empty() const { return entries.empty(); }
};

// A line of the list that was left out, numbered from 1.
struct LexiconProblem {
    int line;
    std::string reason;
};

// Reads the list's text (UTF-8): blank lines and lines that begin with '#' are
// left out; every other line is "written = spoken", split at its first '='.
// A line without '=', or with nothing on one side, is listed in `problems` and
// skipped; the others still apply. A later entry for the same written form
// replaces an earlier one.
Lexicon ParseLexicon(const std::string& text, std::vector<LexiconProblem>* problems = nullptr);

// The list in a file; an empty list when there is no such file. Throws Failure
// when the file is there but cannot be read.
Lexicon ReadLexiconFile(const std::string& path, std::vector<LexiconProblem>* problems = nullptr);

// Replaces every whole-word occurrence of a written form, in any case, with its
// spoken form; the longest written form wins where several start at one place,
// and spoken forms are never looked up again.
std::u32string ApplyLexicon(const std::u32string& line, const Lexicon& lexicon);
std::string ApplyLexicon(const std::string& line, const Lexicon& lexicon);

// "line 3: ..." for each problem, one a line.
std::string DescribeLexiconProblems(const std::vector<LexiconProblem>& problems);

// What is wrong with the pronunciation list at `path`: its bad lines, or, as
// line 0, why it cannot be read. Empty when it is fine or absent.
std::vector<LexiconProblem> PronunciationListProblems(const std::string& path);

// The window's message for a list with bad lines.
std::string LexiconProblemsMessage(const std::string& path,
                                   const std::vector<LexiconProblem>& problems);

}  // namespace quillon
