/*
 * Parses a hand-written pronunciation list of "written = spoken" lines into entries ordered
 * longest written form first. It then rewrites lines by replacing whole-word, case-insensitive
 * matches with their spoken forms. Bad lines are collected as numbered problems and left out, so
 * the other lines still apply. Reading limits the file's size, and the message helpers turn the
 * problems into text for the user.
 */
#include "conversion/lexicon.h"

#include <QChar>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/codepage.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/input_file.h"
#include "core/translation.h"

namespace quillon {

namespace {

bool isBlank(char32_t c) {
    // A no-break space and U+FEFF also count as blanks, so a byte order mark at the start of the
    // file is trimmed from the first line.
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0xA0 || c == 0xFEFF;
}

std::u32string trimmed(const std::u32string& text) {
    size_t from = 0;
    size_t to = text.size();
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    return text.substr(from, to - from);
}

std::u32string lower(const std::u32string& text) {
    std::u32string out = text;
    for (char32_t& c : out) c = QChar::toLower(c);
    return out;
}

// Part of a word: a match must not begin or end next to one of these.
bool isWordCharacter(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

}  // namespace

Lexicon ParseLexicon(const std::string& text, std::vector<LexiconProblem>* problems) {
    auto problem = [&](int line, const std::string& reason) {
        if (problems != nullptr) problems->push_back({line, reason});
    };
    std::map<std::u32string, std::u32string> entries;
    size_t at = 0;
    // Every line counts toward the numbering, including skipped and comment lines, so a problem's
    // number matches the file. A '\r' before '\n' is trimmed with the blanks.
    for (int number = 1; at < text.size(); ++number) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string bytes = text.substr(at, end - at);
        at = end + 1;
        if (!IsValidUtf8(bytes)) {
            problem(number, Tr("Lexicon", "not UTF-8 text"));
            continue;
        }
        const std::u32string line = trimmed(DecodeUtf8(bytes));
        // A line counts as a comment only when its first non-blank character is '#'.
        if (line.empty() || line[0] == U'#') continue;
        // Only the first '=' splits the line, so a spoken form may itself contain '='.
        const size_t equals = line.find(U'=');
        if (equals == std::u32string::npos) {
            problem(number, Tr("Lexicon", "no \"=\" between the written and the spoken form"));
            continue;
        }
        const std::u32string written = trimmed(line.substr(0, equals));
        const std::u32string spoken = trimmed(line.substr(equals + 1));
        if (written.empty()) {
            problem(number, Tr("Lexicon", "no written form before \"=\""));
            continue;
        }
        if (spoken.empty()) {
            problem(number, Tr("Lexicon", "no spoken form after \"=\""));
            continue;
        }
        // Keys are lower-cased, so "Dr" and "dr" are one entry, and the later line silently
        // replaces the earlier one.
        entries[lower(written)] = spoken;
    }
    Lexicon lexicon;
    for (auto& [written, spoken] : entries) lexicon.entries.push_back({written, spoken});
    // Longest first, so "st. louis" is tried before "st". Entries of equal length keep the map's
    // key order because the sort is stable.
    std::stable_sort(
        lexicon.entries.begin(), lexicon.entries.end(),
        [](const auto& a, const auto& b) { return a.written.size() > b.written.size(); });
    return lexicon;
}

namespace {
// A list of pronunciations is written by hand; one larger than this is not one.
constexpr std::uintmax_t kMaxLexiconBytes = 16 << 20;
}  // namespace

Lexicon ReadLexiconFile(const std::string& path, std::vector<LexiconProblem>* problems) {
    std::error_code ec;
    // A missing list is no list: the result is empty and no problem is reported.
    if (path.empty() || !std::filesystem::exists(path, ec)) return {};
    std::string text;
    try {
        text = InputFile(path, "it", kMaxLexiconBytes).ReadAll();
    } catch (const Failure& failure) {
        // "cannot be opened: <why>", "it is not a file", "larger than N MB"
        const std::string reason = failure.what();
        // The prefix "it cannot be opened: " is 21 characters long; removing it leaves only the
        // cause, and the failure's number is kept.
        const bool opened = reason.rfind("it cannot be opened: ", 0) == 0;
        throw Failure(failure.number(), opened ? reason.substr(21) : reason);
    }
    return ParseLexicon(text, problems);
}

std::u32string ApplyLexicon(const std::u32string& line, const Lexicon& lexicon) {
    if (lexicon.empty() || line.empty()) return line;
    // Matches are tested on a lower-cased copy, which has the same length because lowering works
    // code point by code point, while unmatched characters are copied from the original.
    const std::u32string folded = lower(line);
    std::u32string out;
    out.reserve(line.size());
    size_t at = 0;
    while (at < line.size()) {
        // Whole words: no letter, digit or mark right before or after a match.
        const bool wordStart = at == 0 || !isWordCharacter(line[at - 1]);
        const Lexicon::Entry* found = nullptr;
        if (wordStart) {
            for (const auto& entry : lexicon.entries) {
                const size_t end = at + entry.written.size();
                if (end > line.size()) continue;
                // For example, with "dr" = "doctor", "Dr. Smith" becomes "doctor. Smith", because
                // '.' after "Dr" is not a word character. "Drive" is left alone, because 'i'
                // follows "Dr".
                if (folded.compare(at, entry.written.size(), entry.written) != 0) continue;
                if (end < line.size() && isWordCharacter(line[end])) continue;
                found = &entry;
                break;
            }
        }
        if (found != nullptr) {
            out += found->spoken;
            at += found->written.size();
        } else {
            // No entry matched here, so one character is copied. Spoken text that was just
            // inserted is never searched again.
            out += line[at++];
        }
    }
    return out;
}

std::string ApplyLexicon(const std::string& line, const Lexicon& lexicon) {
    // An empty lexicon returns the line without decoding it.
    if (lexicon.empty()) return line;
    return EncodeUtf8(ApplyLexicon(DecodeUtf8(line), lexicon));
}

std::string DescribeLexiconProblems(const std::vector<LexiconProblem>& problems) {
    std::string text;
    for (const auto& p : problems) {
        // Line 0: the file as a whole.
        text += p.line > 0 ? Arg(Tr("Lexicon", "line %1: %2, left out"),
                                 {std::to_string(p.line), p.reason}) +
                                 "\n"
                           : p.reason + "\n";
    }
    return text;
}

std::vector<LexiconProblem> PronunciationListProblems(const std::string& path) {
    std::vector<LexiconProblem> problems;
    // If the file cannot be read at all, that single whole-file problem replaces any line problems
    // gathered so far.
    if (const auto failed = Trap::guard([&] { ReadLexiconFile(path, &problems); }))
        return {{0, failed->what()}};
    return problems;
}

std::string LexiconProblemsMessage(const std::string& path,
                                   const std::vector<LexiconProblem>& problems) {
    std::string text =
        Tr("Lexicon", "Some lines of the pronunciation list were left out; the others apply.") +
        "\r\n\r\n" + path + "\r\n";
    // At most ten problems are listed, and "..." marks that more were left out.
    const size_t shown = std::min<size_t>(problems.size(), 10);
    text +=
        DescribeLexiconProblems({problems.begin(), problems.begin() + static_cast<long>(shown)});
    if (shown < problems.size()) text += "...\r\n";
    return text;
}

}  // namespace quillon
