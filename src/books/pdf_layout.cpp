#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "books/book_text.h"
#include "books/text_helpers.h"
#include "core/codepage.h"

namespace quillon {

namespace {

QString withoutLigatures(QString text) {
    static const std::pair<char16_t, const char16_t*> kLigatures[] = {
        {0xFB00, u"ff"},  {0xFB01, u"fi"}, {0xFB02, u"fl"}, {0xFB03, u"ffi"},
        {0xFB04, u"ffl"}, {0xFB05, u"st"}, {0xFB06, u"st"}};
    for (const auto& [ligature, letters] : kLigatures)
        text.replace(QChar(ligature), QString::fromUtf16(letters));
    return text;
}

bool isPageNumber(const QString& line) {
    static const QRegularExpression kNumber(
        QStringLiteral("^[\\s\\-\\x{2013}\\x{2014}\\(\\[|.]*"
                       "(\\d{1,5}|M{0,4}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3}))"
                       "[\\s\\-\\x{2013}\\x{2014}\\)\\]|.]*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = line.trimmed();
    if (text.isEmpty()) return false;
    const bool mixedCase = text != text.toUpper() && text != text.toLower();
    const auto match = kNumber.match(text);
    // The roman pattern matches nothing at all too: a number must be there.
    return match.hasMatch() && !match.captured(1).isEmpty() && !mixedCase;
}

double heightOf(const PdfLine& line) {
    return line.bottom - line.top;
}

bool similarHeight(const PdfLine& a, const PdfLine& b) {
    const double ha = heightOf(a), hb = heightOf(b);
    return std::abs(ha - hb) <= 0.2 * std::max(ha, hb);
}

bool endsSentence(const QString& line) {
    static const QString kClosing = QStringLiteral("\"')]}\u201d\u2019\u00bb");
    qsizetype end = line.size();
    while (end > 0 && kClosing.contains(line[end - 1])) --end;
    if (end == 0) return false;
    const QChar last = line[end - 1];
    return last == u'.' || last == u'?' || last == u'!' || last == u':' || last == QChar(0x2026);
}

// True when a line's first letter is written right to left.
bool rightToLeft(const QString& line) {
    for (const QChar c : line) {
        if (!c.isLetter()) continue;
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    }
    return false;
}

QString joinWrapped(const QString& line, const QString& next) {
    if (line.isEmpty()) return next;
    if (next.isEmpty()) return line;
    const QChar last = line.back();
    if (last == QChar(0x00AD)) return line.chopped(1) + next;
    const bool hyphen = last == u'-' || last == QChar(0x2010);
    if (hyphen && line.size() >= 2 && line[line.size() - 2].isLetter())
        return (next.front().isLower() ? line.chopped(1) : line) + next;
    // A dash at the end of a line runs on into the next word without a space.
    if (last == QChar(0x2014) || last == QChar(0x2013)) return line + next;
    return line + u' ' + next;
}

// A heading's words without the label before them ("2.1 ", "IV. ",
// "Chapter 3: "), in folded case.
QString withoutLabel(const QString& folded) {
    // The number after a label word may be written in words: "Chapter One".
    static const QRegularExpression kLabel(QStringLiteral(
        "^(?:(?:chapter|section|part|book|appendix|chapitre|kapitel|cap[i\u00ed]tulo|capitolo|"
        "hoofdstuk)\\s+(?:\\d+|[ivxlcdm]+|(?:twenty|thirty|forty|fifty)(?:[- ]?(?:one|two|three|"
        "four|five|six|seven|eight|nine))?|one|two|three|four|five|six|seven|eight|nine|ten|"
        "eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen)[.:)]?|"
        "\\d+(?:\\.\\d+)*[.):]?|[ivxlcdm]+[.):])\\s+"));
    // Only a number, a label word, or a roman number and its mark start a label.
    static const QStringList kWords = {"chapter ",       "section ",  "part ",     "book ",
                                       "appendix ",      "chapitre ", "kapitel ",  "capitulo ",
                                       "cap\u00edtulo ", "capitolo ", "hoofdstuk "};
    qsizetype roman = 0;
    while (roman < folded.size() && QStringLiteral("ivxlcdm").contains(folded[roman])) ++roman;
    const bool mayBe =
        (!folded.isEmpty() && folded[0].isDigit()) ||
        (roman > 0 && roman < folded.size() && QStringLiteral(".):").contains(folded[roman])) ||
        std::any_of(kWords.begin(), kWords.end(),
                    [&](const QString& word) { return folded.startsWith(word); });
    if (!mayBe) return folded;
    const auto match = kLabel.match(folded);
    return match.hasMatch() ? folded.mid(match.capturedLength()) : folded;
}

// Words alone, for comparing a title with a line: "Creators — The First" and
// "creators: the first" are one.
QString wordsOnly(const QString& folded) {
    QString words;
    words.reserve(folded.size());
    bool blank = true;
    for (const QChar c : folded) {
        if (c.isLetterOrNumber() || c.isMark()) {
            words += c;
            blank = false;
        } else if (!blank && c != u'\'' && c != QChar(0x2019)) {
            words += u' ';
            blank = true;
        }
    }
    if (words.endsWith(u' ')) words.chop(1);
    return words;
}

// A label that is only a number of three digits or more is the page's
// number printed before the heading ("330 Notes"), not the heading's own.
bool pageNumberLabel(const QString& folded, const QString& bare) {
    const QString label = folded.left(folded.size() - bare.size()).trimmed();
    bool number = false;
    label.toInt(&number);
    return number && label.size() >= 3;
}

// True when what follows a heading's words on its line is the paragraph run
// on after it, not a contents entry's page number.
bool runsOn(QStringView rest) {
    const QString last = rest.trimmed().split(u' ').last().toString();
    bool number = false;
    last.toInt(&number);
    return !number && std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetter(); });
}

}  // namespace

namespace {

// Which of a page's bands lost a line: its top one, its bottom one.
using Bands = std::vector<std::array<bool, 2>>;

// One round of WithoutRunningLines on the bands `only` names (all when none).
Bands dropRunningLines(std::vector<PdfPage>& pages, const Bands* only) {
    // A page's running lines are those in its top band (lines whose middle lies
    // within the height of its topmost line) or its bottom band (likewise for
    // its lowest line). One is dropped when it is only a page number (arabic or
    // roman, perhaps between dashes or brackets), or when its text without
    // digits stands in the same band at about the same height (within its own
    // line's height) on at least 3 pages: on at least half of all pages, or
    // only on pages of one side (odd or even; a book's left and right heads)
    // and on at least half of that side's pages from its first to its last.
    // A repeated line at the page's line pitch from its neighbour is body text,
    // whatever words it repeats, when it runs the width of the page's lines or
    // ends a sentence (a paragraph's first or last line); a short line without
    // a sentence end there, or any line set further apart, is a running one.
    struct Candidate {
        size_t page, line;
        bool top;
        double y, height;
        bool body;  // read as the body's, so kept however often its words recur
    };
    std::map<std::pair<bool, QString>, std::vector<Candidate>> byText;
    std::vector<std::set<size_t>> dropped(pages.size());
    Bands droppedIn(pages.size(), {false, false});
    for (size_t p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages[p];
        if (page.empty()) continue;
        const auto byTop = [](const PdfLine& a, const PdfLine& b) { return a.top < b.top; };
        const auto byBottom = [](const PdfLine& a, const PdfLine& b) {
            return a.bottom < b.bottom;
        };
        const PdfLine& highest = *std::min_element(page.begin(), page.end(), byTop);
        const PdfLine& lowest = *std::max_element(page.begin(), page.end(), byBottom);
        // The smallest step down from a line to the next row.
        std::vector<double> tops;
        for (const PdfLine& line : page) tops.push_back(line.top);
        std::sort(tops.begin(), tops.end());
        double pitch = 0;
        for (size_t k = 1; k < tops.size(); ++k) {
            const double step = tops[k] - tops[k - 1];
            if (step > heightOf(highest) / 2 && (pitch == 0 || step < pitch)) pitch = step;
        }
        double widest = 0;
        for (const PdfLine& line : page) widest = std::max(widest, line.right - line.left);
        // True when `line` lies at the pitch from its nearest neighbour below
        // (or above) and reads as a line of the body.
        auto bodyLine = [&](const PdfLine& line, bool below) {
            double gap = -1;
            for (const PdfLine& other : page) {
                const double step = below ? other.top - line.top : line.top - other.top;
                if (step > heightOf(line) / 2 && (gap < 0 || step < gap)) gap = step;
            }
            if (gap < 0 || pitch == 0 || gap > 1.5 * pitch) return false;
            return line.right - line.left >= 0.85 * widest || endsSentence(Qstr(line.text));
        };
        for (size_t k = 0; k < page.size(); ++k) {
            const PdfLine& line = page[k];
            const double middle = (line.top + line.bottom) / 2;
            for (const bool top : {true, false}) {
                if (only != nullptr && !(*only)[p][top ? 0 : 1]) continue;
                const PdfLine& edge = top ? highest : lowest;
                if (middle < edge.top || middle > edge.bottom) continue;
                const QString text = Qstr(line.text);
                if (isPageNumber(text)) {
                    dropped[p].insert(k);
                    droppedIn[p][top ? 0 : 1] = true;
                    continue;
                }
                QString key = text;
                key.remove(QRegularExpression(QStringLiteral("\\d")));
                key = Collapsed(key);
                if (!key.isEmpty()) {
                    byText[{top, key}].push_back(
                        {p, k, top, line.top, heightOf(line), bodyLine(line, top)});
                }
            }
        }
    }
    struct Near {
        size_t pages = 0, first = SIZE_MAX, last = 0;
        bool oneSide = true;
    };
    // Which pages a count has seen, by the count's own mark: one table for all.
    std::vector<size_t> stamp(pages.size(), SIZE_MAX);
    size_t counting = 0;
    for (auto& [key, candidates] : byText) {
        if (candidates.size() < 3) continue;
        // By height on the page, so the lines near one are a run found by halving;
        // a running line stands at one height on every page, so the count of
        // pages near it is found once for all of them.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.y < b.y; });
        std::map<std::pair<double, double>, Near> pagesNear;
        for (size_t k = 0; k < candidates.size(); ++k) {
            const Candidate& c = candidates[k];
            if (c.body) continue;
            auto [at, added] = pagesNear.emplace(std::make_pair(c.y, c.height), Near{});
            Near& near = at->second;
            if (added) {
                ++counting;
                const auto from =
                    std::lower_bound(candidates.begin(), candidates.end(), c.y - c.height,
                                     [](const Candidate& a, double y) { return a.y < y; });
                for (auto other = from; other != candidates.end() && other->y <= c.y + c.height;
                     ++other) {
                    if (stamp[other->page] != counting) ++near.pages;
                    stamp[other->page] = counting;
                    near.oneSide = near.oneSide && other->page % 2 == c.page % 2;
                    near.first = std::min(near.first, other->page);
                    near.last = std::max(near.last, other->page);
                }
            }
            const size_t sidePages = (near.last - near.first) / 2 + 1;
            const bool running =
                near.pages * 2 >= pages.size() || (near.oneSide && near.pages * 2 >= sidePages);
            if (near.pages >= 3 && running) {
                dropped[c.page].insert(c.line);
                droppedIn[c.page][c.top ? 0 : 1] = true;
            }
        }
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        for (auto k = dropped[p].rbegin(); k != dropped[p].rend(); ++k)
            pages[p].erase(pages[p].begin() + static_cast<long>(*k));
    }
    return droppedIn;
}

}  // namespace

std::vector<PdfPage> WithoutRunningLines(std::vector<PdfPage> pages) {
    // A running head or foot may take two lines (a page number over the
    // book's address): where a band lost a line, the next line in is looked
    // at the same way.
    const Bands first = dropRunningLines(pages, nullptr);
    dropRunningLines(pages, &first);
    return pages;
}

std::vector<std::string> PdfParagraphs(const std::vector<PdfPage>& pages) {
    // A line ends its paragraph when the next line
    //  - differs from it in height by more than a fifth (another size of type,
    //    as a heading's);
    //  - lies further down than a quarter more than the usual pitch of lines
    //    of its height (the space between paragraphs): the usual pitch being the
    //    smallest step down between two lines of that height in the document;
    //  - starts a new page or column (it is not below this line) while this
    //    line ends a sentence (. ? ! : or an ellipsis, perhaps then closing
    //    quotes or brackets);
    //  - follows this line, which ends a sentence and stops short: more than
    //    15% of its column's width before the column's right edge, the column
    //    being the lines of about its height that share some of its width (the
    //    last line of a paragraph set without space after it).
    std::map<long, double> pitch;
    auto heightKey = [](const PdfLine& line) { return std::lround(heightOf(line)); };
    for (const PdfPage& page : pages) {
        for (size_t k = 1; k < page.size(); ++k) {
            const PdfLine &a = page[k - 1], &b = page[k];
            const double step = b.top - a.top;
            if (!similarHeight(a, b) || step <= heightOf(a) / 2) continue;
            auto [at, added] = pitch.emplace(heightKey(a), step);
            if (!added) at->second = std::min(at->second, step);
        }
    }
    std::vector<std::string> paragraphs;
    QString paragraph;
    auto finish = [&] {
        const QString text = Collapsed(paragraph);
        if (!text.isEmpty()) paragraphs.push_back(Utf8(text));
        paragraph.clear();
    };
    const PdfLine* previous = nullptr;
    const PdfPage* previousPage = nullptr;
    QString previousText;
    bool previousShort = false;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page) {
            const QString text = Collapsed(withoutLigatures(Qstr(line.text)));
            if (text.isEmpty()) continue;
            if (previous != nullptr) {
                bool ends = !similarHeight(*previous, line);
                const bool below =
                    previousPage == &page && line.top > previous->top + heightOf(*previous) / 2;
                if (!below) {
                    ends = ends || endsSentence(previousText);
                } else {
                    const auto usual = pitch.find(heightKey(*previous));
                    ends =
                        ends ||
                        (usual != pitch.end() && line.top - previous->top > usual->second * 1.25) ||
                        (previousShort && endsSentence(previousText));
                }
                if (ends) finish();
            }
            paragraph = joinWrapped(paragraph, text);
            double columnLeft = line.left, columnRight = line.right;
            for (const PdfLine& other : page) {
                if (other.left < line.right && line.left < other.right &&
                    similarHeight(other, line)) {
                    columnLeft = std::min(columnLeft, other.left);
                    columnRight = std::max(columnRight, other.right);
                }
            }
            // A right-to-left line set from the right stops short at its left.
            const double room = 0.15 * (columnRight - columnLeft);
            previousShort = line.right < columnRight - room ||
                            (rightToLeft(text) && line.left > columnLeft + room);
            previous = &line;
            previousPage = &page;
            previousText = text;
        }
    }
    finish();
    return paragraphs;
}

std::string JoinWrappedLines(const std::string& line, const std::string& next) {
    return Utf8(joinWrapped(Qstr(line), Qstr(next)));
}

std::vector<TextHeading> MatchHeadings(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& titles) {
    std::vector<TextHeading> leveled;
    for (const std::string& title : titles) leveled.push_back({0, title, 1});
    return MatchHeadings(lines, leveled);
}

std::vector<TextHeading> MatchHeadings(const std::vector<std::string>& lines,
                                       const std::vector<TextHeading>& titles) {
    std::vector<TextHeading> headings;
    // One pass over the lines: each that could be a title, by its words, to
    // where it stands; then each title finds its first place after the last.
    size_t longest = 0;
    for (const TextHeading& title : titles) longest = std::max(longest, title.title.size());
    // A line may also start with a heading's words after a label of its own
    // ("3 Methods", "Chapter 2: Methods") or run on into its paragraph; those
    // lines are found by their first word without the label.
    std::map<QString, std::vector<size_t>> places;
    std::map<QString, std::vector<size_t>> byFirstWord;
    std::vector<QString> bare;
    const size_t most = 2 * longest + 32;
    // Made once a title needs them: an outline of nameless entries costs nothing.
    std::vector<bool> pageNumbered;
    auto index = [&] {
        bare.resize(lines.size());
        pageNumbered.resize(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            const bool whole = lines[k].size() <= most;
            const QString folded =
                Collapsed(
                    Qstr(whole ? lines[k] : lines[k].substr(0, Utf8CharStart(lines[k], most))))
                    .toCaseFolded();
            if (whole) places[wordsOnly(folded)].push_back(k);
            const QString unlabelled = withoutLabel(folded);
            pageNumbered[k] = pageNumberLabel(folded, unlabelled);
            bare[k] = wordsOnly(unlabelled);
            byFirstWord[bare[k].section(u' ', 0, 0)].push_back(k);
        }
    };
    bool indexed = false;
    size_t from = 0;
    for (const TextHeading& title : titles) {
        const QString folded = Collapsed(Qstr(title.title)).toCaseFolded();
        const QString wanted = wordsOnly(folded);
        if (wanted.isEmpty()) continue;
        if (!indexed) index();
        indexed = true;
        size_t exact = SIZE_MAX, labelled = SIZE_MAX;
        bool runOn = false;
        if (const auto found = places.find(wanted); found != places.end()) {
            const auto at = std::lower_bound(found->second.begin(), found->second.end(), from);
            if (at != found->second.end()) exact = *at;
        }
        const QString wantedBare = wordsOnly(withoutLabel(folded));
        if (const auto found = byFirstWord.find(wantedBare.section(u' ', 0, 0));
            found != byFirstWord.end()) {
            auto at = std::lower_bound(found->second.begin(), found->second.end(), from);
            // A few places only: a title that is a common first word stops soon.
            for (int tries = 0; at != found->second.end() && *at < exact && tries < 16;
                 ++at, ++tries) {
                const QString& line = bare[*at];
                runOn = line != wantedBare;
                if (!runOn || (line.startsWith(wantedBare + u' ') &&
                               runsOn(QStringView(line).mid(wantedBare.size())))) {
                    labelled = *at;
                    break;
                }
            }
        }
        if (exact == SIZE_MAX && labelled == SIZE_MAX) continue;
        if (exact <= labelled) {
            headings.push_back({static_cast<int>(exact), lines[exact], title.level});
        } else {
            // A heading run into its paragraph is named by the outline's words.
            // So is one whose line has its page number before it.
            const bool ownWords = runOn || pageNumbered[labelled];
            headings.push_back({static_cast<int>(labelled),
                                ownWords ? title.title : lines[labelled], title.level});
        }
        from = std::min(exact, labelled) + 1;
    }
    return headings;
}

}  // namespace quillon
