/*
 * Writes and reads the headings list kept beside a saved text. The two formatters turn headings,
 * or bare titles, into tab-separated rows. WriteHeadings puts the numbered rows in a file, and the
 * two readers parse rows back: ReadHeadings keeps only well-formed numbered rows, while
 * ReadHeadingTitles takes the title of any row with a tab.
 */
#include "base/headings_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace quillon {

namespace {

std::string oneLine(std::string title) {
    for (char& c : title) {
        // A line break in a title would split its row in two. A carriage return would come back as
        // part of the title, because getline stops only at "\n".
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return title;
}

}  // namespace

std::string HeadingsPathOf(const std::string& textPath) {
    return textPath + ".headings";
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
    // O_NOFOLLOW refuses a symbolic link at the path, O_TRUNC drops any older list, and mode 0600
    // leaves a new file readable only by its owner.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const std::string text = FormatHeadings(headings);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A failed write or a zero-byte write ends the loop. Then done falls short of the text's
        // size and the result is false.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The descriptor is closed in every case; the list counts as written only when the close also
    // succeeds.
    return ::close(fd) == 0 && done == text.size();
}

std::vector<TextHeading> ReadHeadings(const std::string& path) {
    std::vector<TextHeading> headings;
    std::ifstream in(path, std::ios::binary);
    std::string row;
    while (std::getline(in, row)) {
        const auto tab = row.find('\t');
        // The number must be 1 to 9 characters long. At most 999999999, it fits an int, so stoi
        // cannot overflow.
        if (tab == std::string::npos || tab == 0 || tab > 9) continue;
        const std::string number = row.substr(0, tab);
        // Rows such as "-\ttitle" from FormatHeadingTitles fail here and are skipped, as is any
        // sign or space.
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        TextHeading h;
        h.line = std::stoi(number);
        h.title = row.substr(tab + 1);
        // A row at or above the last kept line is dropped, so the list stays strictly increasing.
        // Rows 3, 7, 5, 9 give 3, 7, 9.
        if (!headings.empty() && h.line <= headings.back().line) continue;
        headings.push_back(std::move(h));
    }
    return headings;
}

std::vector<std::string> ReadHeadingTitles(const std::string& path) {
    std::vector<std::string> titles;
    std::ifstream in(path, std::ios::binary);
    std::string row;
    while (std::getline(in, row)) {
        const auto tab = row.find('\t');
        // Whatever stands before the tab is accepted, so numbered rows and "-" rows both give
        // titles. A row with nothing after its tab gives none.
        if (tab != std::string::npos && tab + 1 < row.size()) titles.push_back(row.substr(tab + 1));
    }
    return titles;
}

}  // namespace quillon
