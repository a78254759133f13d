#include "documents/headings.h"

#include <QString>
#include <algorithm>
#include <fstream>
#include <utility>

#include "core/failure.h"
#include "core/input_file.h"
#include "core/text.h"

namespace quillon {

namespace {

// Spaces collapsed and case folded, so a title and its line compare as words.
QString comparable(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .simplified()
        .toCaseFolded();
}

// True when `line` is the title, or a heading number ("3", "2.1.", "IV.") and the title.
bool namesTitle(const QString& line, const QString& title) {
    if (title.isEmpty()) return false;
    if (line == title) return true;
    if (!line.endsWith(title) || line.size() < title.size() + 2) return false;
    const QString number = line.left(line.size() - title.size()).trimmed();
    if (number.isEmpty() || number.size() > 12) return false;
    for (const QChar c : number) {
        if (!c.isDigit() && c != '.' && c != ')' && !QString("ivxlc").contains(c)) return false;
    }
    return true;
}

}  // namespace

bool IsBookHead(std::string head) {
    if (head.size() > kBookHeadBytes) head.resize(kBookHeadBytes);
    if (head.rfind("%PDF-", 0) == 0) return true;
    return head.size() >= 38 && head.rfind("PK\x03\x04", 0) == 0 &&
           head.compare(30, 8, "mimetype") == 0 &&
           head.find("application/epub+zip") != std::string::npos;
}

bool IsBookFile(const std::string& path) {
    try {
        const InputFile file(path, "the document", kAnySize);
        return IsBookHead(file.Read(0, kBookHeadBytes));
    } catch (const Failure&) {
        return false;
    }
}

bool IsMarkdownName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = LowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
    auto endsWith = [&](const std::string& end) {
        return name.size() > end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".md") || endsWith(".markdown");
}

bool MayHaveWordHeadings(const std::string& path) {
    const auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return false;
    const std::string extension = LowerAscii(path.substr(dot));
    return extension == ".docx" || extension == ".docm" || extension == ".dotx" ||
           extension == ".dotm" || extension == ".odt" || extension == ".ott";
}

std::vector<TextHeading> PlaceHeadings(const std::string& textPath,
                                       const std::vector<std::string>& titles) {
    std::vector<TextHeading> placed;
    if (titles.empty()) return placed;
    size_t longest = 0;
    for (const std::string& title : titles) longest = std::max(longest, title.size());
    // Only lines short enough to be a heading are compared at all.
    std::vector<std::pair<int, QString>> lines;
    std::ifstream in;
    try {
        // Made in the run's folder by a child: never read through a link.
        const InputFile text(textPath, "the text", kAnySize, InputFile::Links::Refuse);
        in.open(text.Path(), std::ios::binary);
    } catch (const Failure&) {
        return placed;
    }
    std::string row;
    for (int line = 0; std::getline(in, row); ++line) {
        if (line == 0 && row.rfind("\xEF\xBB\xBF", 0) == 0) row.erase(0, 3);
        if (row.size() <= 2 * longest + 32) lines.emplace_back(line, comparable(row));
    }
    size_t from = 0;
    for (const std::string& title : titles) {
        const QString wanted = comparable(title);
        for (size_t k = from; k < lines.size(); ++k) {
            if (namesTitle(lines[k].second, wanted)) {
                placed.push_back({lines[k].first, title});
                from = k + 1;
                break;
            }
        }
    }
    return placed;
}

}  // namespace quillon
