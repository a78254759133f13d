/*
 * Names, writes and reads the small files kept beside a saved text: headings, notes, language tag,
 * metadata and cover. Each reader opens its file through InputFile with links refused and a size
 * cap. On a Failure it returns an empty result instead of throwing, so a missing file and a bad
 * one read alike. Titles are flattened to one line so the tab-and-line format stays readable.
 */
#include "core/text_side_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <sstream>

#include "core/failure.h"
#include "core/input_file.h"

namespace quillon {

namespace {

// Tabs and line breaks would split a row, or a key from its value, so they become spaces.
std::string oneLine(std::string title) {
    for (char& c : title) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return title;
}

}  // namespace

std::string KeepChapterHeadings(std::vector<TextHeading>& headings) {
    if (headings.size() <= kMostChapters) return "";
    // std::map orders levels upward, so whole levels are added from the top. With 10, 500 and 800
    // headings at levels 1 to 3, totals of 10 and then 510 fit, but 1310 does not, so level 2 is
    // the deepest kept.
    std::map<int, size_t> perLevel;
    for (const TextHeading& h : headings) ++perLevel[h.level];
    int deepest = 0;  // the deepest level kept; 0 for none
    size_t kept = 0;
    for (const auto& [level, count] : perLevel) {
        if (kept + count > kMostChapters) break;
        kept += count;
        deepest = level;
    }
    const size_t all = headings.size();
    // When the top level alone is over the limit, deepest stays 0 and every heading of level 1 or
    // deeper is erased.
    std::erase_if(headings, [&](const TextHeading& h) { return h.level > deepest; });
    const std::string most = " (at most " + std::to_string(kMostChapters) + " are made)";
    if (headings.empty())
        return "its " + std::to_string(all) +
               " headings made no chapters: too many at its top level" + most;
    return "only " + std::to_string(headings.size()) + " of its " + std::to_string(all) +
           " headings, those of its top levels, made chapters" + most;
}

namespace {

// The list's bytes; none when it is not a plain file of ours.
std::istringstream listBytes(const std::string& path) {
    try {
        // 64 << 20 caps the list at 64 MiB. A larger, linked or unopenable file gives an empty
        // stream and so no rows.
        const InputFile file(path, "the headings", 64 << 20, InputFile::Links::Refuse);
        return std::istringstream(file.ReadAll());
    } catch (const Failure&) {
        return std::istringstream();
    }
}

}  // namespace

std::string HeadingsPathOf(const std::string& textPath) {
    return textPath + ".headings";
}

std::string NotesPathOf(const std::string& textPath) {
    return textPath + ".notes";
}

std::string LanguagePathOf(const std::string& textPath) {
    return textPath + ".language";
}

std::string ReadDeclaredLanguage(const std::string& path) {
    std::string tag;
    try {
        // A file over the 64-byte cap fails to open and reads as no tag.
        tag = InputFile(path, "the language", 64, InputFile::Links::Refuse).Read(0, 64);
    } catch (const Failure&) {
        return "";
    }
    // Trailing line ends and spaces are removed, so "en-US\r\n" gives "en-US".
    while (!tag.empty() && (tag.back() == '\n' || tag.back() == '\r' || tag.back() == ' '))
        tag.pop_back();
    // A tag is letters, digits and hyphens ("pt-BR", "zh-Hant-TW"); anything else is not one.
    if (tag.empty() || tag.size() > 35) return "";
    for (const char c : tag) {
        // Underscores pass as well, so "en_US" is kept.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return "";
    }
    return tag;
}

std::string MetadataPathOf(const std::string& textPath) {
    return textPath + ".metadata";
}

std::string CoverPathOf(const std::string& textPath) {
    return textPath + ".cover";
}

std::vector<std::string> BesideFilesOf(const std::string& textPath) {
    return {HeadingsPathOf(textPath), NotesPathOf(textPath), LanguagePathOf(textPath),
            MetadataPathOf(textPath), CoverPathOf(textPath)};
}

std::string FormatMetadata(const BookMetadata& metadata) {
    std::string lines;
    // An empty field writes no line, so empty metadata formats to an empty text.
    if (!metadata.title.empty()) lines += "title\t" + oneLine(metadata.title) + "\n";
    if (!metadata.author.empty()) lines += "author\t" + oneLine(metadata.author) + "\n";
    return lines;
}

BookMetadata ReadMetadata(const std::string& path) {
    BookMetadata metadata;
    std::string text;
    try {
        text =
            InputFile(path, "the metadata", 64 * 1024, InputFile::Links::Refuse).Read(0, 64 * 1024);
    } catch (const Failure&) {
        return metadata;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines without a tab and unknown keys are skipped; a repeated key keeps its last value.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string key = line.substr(0, tab), value = line.substr(tab + 1);
        if (key == "title") metadata.title = value;
        if (key == "author") metadata.author = value;
    }
    return metadata;
}

std::vector<std::string> ReadNotes(const std::string& path) {
    std::vector<std::string> notes;
    std::istringstream in = listBytes(path);
    std::string row;
    // Keeps at most 32 notes, skips blank lines and cuts each note to 300 bytes.
    while (notes.size() < 32 && std::getline(in, row)) {
        if (!row.empty()) notes.push_back(row.substr(0, 300));
    }
    return notes;
}

std::string FormatHeadings(const std::vector<TextHeading>& headings) {
    std::string text;
    for (const TextHeading& h : headings)
        text += std::to_string(h.line) + "\t" + oneLine(h.title) + "\n";
    return text;
}

std::string FormatHeadingTitles(const std::vector<std::string>& titles) {
    std::string text;
    for (const std::string& title : titles) text += "-\t" + oneLine(title) + "\n";
    return text;
}

bool WriteHeadings(const std::string& path, const std::vector<TextHeading>& headings) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const std::string text = FormatHeadings(headings);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // Loops over short writes. An error or a zero-length write stops the loop, and the false
        // result then leaves a partial file behind.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && done == text.size();
}

std::vector<TextHeading> ReadHeadings(const std::string& path) {
    std::vector<TextHeading> headings;
    std::istringstream in = listBytes(path);
    std::string row;
    while (headings.size() < kMostChapters && std::getline(in, row)) {
        const auto tab = row.find('\t');
        // The number must be 1 to 9 digits, so stoi cannot overflow an int. Title-only rows
        // ("-\t…") fail the digit check and are skipped.
        if (tab == std::string::npos || tab == 0 || tab > 9) continue;
        const std::string number = row.substr(0, tab);
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        TextHeading h;
        h.line = std::stoi(number);
        h.title = row.substr(tab + 1);
        // Line numbers must rise strictly: after "12\tIntro", a row "5\tX" or "12\tY" is dropped.
        if (!headings.empty() && h.line <= headings.back().line) continue;
        headings.push_back(std::move(h));
    }
    return headings;
}

std::vector<std::string> ReadHeadingTitles(const std::string& path) {
    std::vector<std::string> titles;
    std::istringstream in = listBytes(path);
    std::string row;
    while (titles.size() < kMostChapters && std::getline(in, row)) {
        const auto tab = row.find('\t');
        // Anything before the first tab is ignored, and a row with nothing after the tab gives no
        // title.
        if (tab != std::string::npos && tab + 1 < row.size()) titles.push_back(row.substr(tab + 1));
    }
    return titles;
}

}  // namespace quillon
