// The words of an OpenDocument text as a reader reads them aloud: tracked
// changes as accepted, hidden text left out, notes after the paragraph that
// calls them, pictures by their descriptions, text boxes and shapes after the
// paragraph they stand in, formulas in words.
#include <QRegularExpression>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "books/book_text.h"
#include "books/symbol_fonts.h"
#include "books/text_helpers.h"
#include "books/xml_reader.h"
#include "books/zip_archive.h"

namespace quillon {

namespace {

struct StyleFacts {
    QString parent;
    QString displayName;         // "Heading 1" of "Heading_20_1"
    bool outlineLevel = false;   // it says its outline level (none, for an empty one)
    std::optional<bool> hidden;  // text:display="none", when the style says
    QString font;                // its font's name, when the style says
};

// How a list level numbers its items: "1", "a", "A", "i", "I", or none (a
// bullet, or a number format of nothing).
struct LevelNumbering {
    QString format;
    QString prefix, suffix;
    int start = 1;
    int displayLevels = 1;
};

struct Styles {
    std::map<QString, StyleFacts> text;
    std::map<QString, std::map<int, LevelNumbering>> lists;
    std::map<QString, QString> paragraphLists;  // a paragraph style's list style
    std::map<int, LevelNumbering> outline;      // how headings are numbered, by level
    std::map<QString, QString> fontFamilies;    // a declared font's name: its family
};

// Named styles (styles.xml) and automatic ones (content.xml) share one table:
// a paragraph's or span's style-name finds either.
void readStyles(const std::string& bytes, Styles& styles, QString& language) {
    XmlReader xml(bytes);
    StyleFacts* style = nullptr;
    std::map<int, LevelNumbering>* list = nullptr;
    bool defaultParagraph = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement &&
            (xml.Name() == u"style" || xml.Name() == u"default-style")) {
            style = nullptr;
            defaultParagraph = false;
        }
        if (token == QXmlStreamReader::EndElement &&
            (xml.Name() == u"list-style" || xml.Name() == u"outline-style"))
            list = nullptr;
        if (token != QXmlStreamReader::StartElement) continue;
        const QString name = xml.Name();
        if (name == u"list-style") {
            list = &styles.lists[xml.Attribute(u"name")];
        } else if (name == u"outline-style") {
            list = &styles.outline;
        } else if (list != nullptr &&
                   (name == u"list-level-style-number" || name == u"list-level-style-bullet" ||
                    name == u"outline-level-style")) {
            LevelNumbering& level = (*list)[std::max(1, xml.Attribute(u"level").toInt())];
            if (name != u"list-level-style-bullet") {
                level.format = xml.Attribute(u"num-format");
                level.prefix = xml.Attribute(u"num-prefix");
                level.suffix = xml.Attribute(u"num-suffix");
                level.start = std::max(1, xml.Attribute(u"start-value").toInt());
                level.displayLevels = std::max(1, xml.Attribute(u"display-levels").toInt());
            }
        } else if (name == u"style" && xml.namespaceUri().endsWith(u":style:1.0")) {
            style = &styles.text[xml.Attribute(u"name")];
            style->parent = xml.Attribute(u"parent-style-name");
            style->displayName = xml.Attribute(u"display-name");
            style->outlineLevel = xml.HasAttribute(u"default-outline-level");
            const QString own = xml.Attribute(u"list-style-name");
            if (!own.isEmpty()) styles.paragraphLists[xml.Attribute(u"name")] = own;
        } else if (name == u"default-style") {
            defaultParagraph = xml.Attribute(u"family") == u"paragraph";
        } else if (name == u"font-face") {
            styles.fontFamilies[xml.Attribute(u"name")] = xml.Attribute(u"font-family");
        } else if (name == u"text-properties") {
            if (style != nullptr) {
                const QString display = xml.Attribute(u"display");
                if (!display.isEmpty()) style->hidden = display == u"none";
                const QString font = xml.HasAttribute(u"font-name") ? xml.Attribute(u"font-name")
                                                                    : xml.Attribute(u"font-family");
                if (!font.isEmpty()) style->font = font;
            }
            if (defaultParagraph) {
                const QString tag = xml.Attribute(u"language");
                const QString country = xml.Attribute(u"country");
                if (!tag.isEmpty() && tag != u"zxx" && tag != u"none")
                    language = country.isEmpty() || country == u"none" ? tag : tag + u'-' + country;
            }
        }
    }
}

// The label of an item at `level` ("2.b.i", "1.1"): its own number and, as its
// level shows more, those of the levels above, in each level's format; none
// when its own level numbers nothing. A level the levels do not name writes
// `unnamed`'s format.
QString labelAt(const std::map<int, LevelNumbering>& levels, int level,
                const std::map<int, int>& counters, const QString& unnamed) {
    const auto own = levels.find(level);
    const LevelNumbering format = own != levels.end() ? own->second : LevelNumbering{};
    if (ListNumber(1, format.format).isEmpty()) return {};
    QStringList numbers;
    for (int l = std::max(1, level - format.displayLevels + 1); l <= level; ++l) {
        const auto upper = levels.find(l);
        const auto counted = counters.find(l);
        const QString number = ListNumber(counted != counters.end() ? counted->second : 1,
                                          upper != levels.end() ? upper->second.format : unnamed);
        if (!number.isEmpty()) numbers.push_back(number);
    }
    return format.prefix + numbers.join(u'.') + format.suffix;
}

// The kind of font a style (or one it is based on) sets; none when none says.
std::optional<SymbolFont> symbolFontOf(const Styles& all, QString name) {
    for (int step = 0; step < 16 && !name.isEmpty(); ++step) {
        const auto found = all.text.find(name);
        if (found == all.text.end()) return std::nullopt;
        if (!found->second.font.isEmpty()) {
            const auto family = all.fontFamilies.find(found->second.font);
            return SymbolFontNamed(family != all.fontFamilies.end() && !family->second.isEmpty()
                                       ? family->second
                                       : found->second.font);
        }
        name = found->second.parent;
    }
    return std::nullopt;
}

bool hiddenStyle(const Styles& all, QString name) {
    const auto& styles = all.text;
    for (int step = 0; step < 16 && !name.isEmpty(); ++step) {
        const auto found = styles.find(name);
        if (found == styles.end()) return false;
        if (found->second.hidden) return *found->second.hidden;
        name = found->second.parent;
    }
    return false;
}

// The level of a paragraph whose style, or a style it is based on, is named as
// a heading ("Heading 1" to "Heading 9", in any case) though no style says an
// outline level, as some converters write them; 0 for any other. A style that
// says its level was read as the word processor reads it: a paragraph of it
// that is no heading was made body text on purpose.
int headingLevelByName(const Styles& all, QString name) {
    static const QRegularExpression heading(QStringLiteral("^heading(?: |_20_)?([1-9])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    int level = 0;
    for (int step = 0; step < 16 && !name.isEmpty(); ++step) {
        const auto found = all.text.find(name);
        if (found == all.text.end()) break;
        if (found->second.outlineLevel) return 0;
        for (const QString& shown : {found->first, found->second.displayName}) {
            const auto match = heading.match(shown);
            if (level == 0 && match.hasMatch()) level = match.captured(1).toInt();
        }
        name = found->second.parent;
    }
    return level;
}

// A formula (MathML) in words the speech engines say: the signs they name
// kept, a power of digits as superscript digits, a fraction as a division.
class FormulaWords {
  public:
    explicit FormulaWords(const std::string& bytes) : xml_(bytes) {}

    QString read() {
        QString out;
        while (!xml_.atEnd()) {
            if (xml_.readNext() == QXmlStreamReader::StartElement) {
                if (xml_.Name() == u"math") {
                    element(QStringLiteral("math"), out);
                    break;
                }
            }
        }
        return Collapsed(out);
    }

  private:
    // Reads the element whose start was just read, to its end, into `out`.
    void element(const QString& name, QString& out) {
        if (name == u"annotation" || name == u"annotation-xml") {
            xml_.skipCurrentElement();
            return;
        }
        if (name == u"mi" || name == u"mn" || name == u"mtext" || name == u"ms") {
            out += u' ' + xml_.readElementText(QXmlStreamReader::IncludeChildElements) + u' ';
            return;
        }
        if (name == u"mo") {
            QString sign = xml_.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (sign == QStringLiteral("·") || sign == QStringLiteral("⋅") ||
                sign == QStringLiteral("∙") || sign == u"*")
                sign = QStringLiteral("×");
            if (sign == u"-") sign = QStringLiteral("−");
            if (sign == u"/") sign = QStringLiteral("÷");
            out += u' ' + sign + u' ';
            return;
        }
        std::vector<QString> parts;
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndElement) break;
            if (token == QXmlStreamReader::StartElement) {
                QString part;
                element(xml_.Name(), part);
                parts.push_back(part);
            }
        }
        if ((name == u"msup" || name == u"msubsup") && parts.size() >= 2) {
            const QString power = Collapsed(parts.back());
            QString raised;
            static const QString kSuperscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
            for (const QChar c : power) {
                if (c < u'0' || c > u'9') {
                    raised.clear();
                    break;
                }
                raised += kSuperscripts[c.unicode() - u'0'];
            }
            out += u' ' + Collapsed(parts.front());
            if (name == u"msubsup" && parts.size() == 3) out += u' ' + Collapsed(parts[1]);
            out += raised.isEmpty() ? QStringLiteral(" ^ ") + parts.back() : raised + u' ';
        } else if (name == u"mfrac" && parts.size() == 2) {
            out += parts[0] + QStringLiteral(" ÷ ") + parts[1];
        } else if (name == u"msqrt") {
            out += QStringLiteral(" √ ");
            for (const QString& part : parts) out += part;
        } else {
            for (const QString& part : parts) out += part;
        }
    }

    XmlReader xml_;
};

// A line of the text: a paragraph, a heading, a note, a picture's description.
struct Line {
    QString text;
    int level = 0;  // a heading's outline level; 0 for any other line
};

class OdtReader {
  public:
    OdtReader(Archive& zip, const std::string& content, Styles styles, const QString& language)
        : zip_(zip),
          xml_(content),
          styles_(std::move(styles)),
          words_(IntroductionsFor(language)) {}

    std::vector<Line> read() {
        std::vector<Line> lines;
        while (!xml_.atEnd()) {
            if (xml_.readNext() == QXmlStreamReader::StartElement && xml_.Name() == u"text" &&
                xml_.namespaceUri().endsWith(u":office:1.0")) {
                blocks(lines);
                break;
            }
        }
        if (xml_.hasError())
            throw Unreadable("the document's content.xml cannot be read: " + xml_.Error());
        for (Line& note : endnotes_) lines.push_back(std::move(note));
        return lines;
    }

  private:
    // The children of the element just started, as blocks, to its end.
    void blocks(std::vector<Line>& out) {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndElement) return;
            if (token == QXmlStreamReader::StartElement) block(out);
        }
    }

    void block(std::vector<Line>& out) {
        const QString name = xml_.Name();
        if (name == u"p" || name == u"h") {
            paragraph(out, name == u"h"
                               ? std::max(1, xml_.Attribute(u"outline-level").toInt())
                               : headingLevelByName(styles_, xml_.Attribute(u"style-name")));
        } else if (skipsWhole(name) ||
                   (name == u"section" && (xml_.Attribute(u"display") == u"none" ||
                                           hiddenStyle(styles_, xml_.Attribute(u"style-name"))))) {
            xml_.skipCurrentElement();
        } else if (isDrawing(name)) {
            QString ignored;
            drawing(ignored, out);
        } else if (name == u"list") {
            list(out);
        } else if (name == u"list-item" || name == u"list-header") {
            listItem(out, name == u"list-item");
        } else {
            blocks(out);  // tables, sections, indexes: their paragraphs
        }
    }

    // A list's items are numbered as the plain text numbers them ("2.", "b)"):
    // by their list style's level, continuing a list that says so.
    void list(std::vector<Line>& out) {
        QString style = xml_.Attribute(u"style-name");
        if (style.isEmpty() && !lists_.empty()) style = lists_.back().style;
        const bool continues = xml_.Attribute(u"continue-numbering") == u"true" ||
                               !xml_.Attribute(u"continue-list").isEmpty();
        if (lists_.empty() && !continues) counters_[style].clear();
        lists_.push_back({style, static_cast<int>(lists_.size()) + 1});
        blocks(out);
        lists_.pop_back();
    }

    void listItem(std::vector<Line>& out, bool numbered) {
        QString label;
        if (numbered && !lists_.empty()) {
            const OpenList& open = lists_.back();
            std::map<int, int>& counters = counters_[open.style];
            counters.erase(counters.upper_bound(open.level), counters.end());
            const int given = xml_.Attribute(u"start-value").toInt();
            int& number = counters[open.level];
            number = given > 0     ? given
                     : number == 0 ? levelOf(open.style, open.level).start
                                   : number + 1;
            label = labelOf(open.style, open.level, counters);
        }
        // Its first paragraph carries the label; the word processor may have written it.
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndElement) break;
            if (token != QXmlStreamReader::StartElement) continue;
            if (xml_.Name() == u"number") {
                label = Collapsed(xml_.readElementText(QXmlStreamReader::IncludeChildElements));
                continue;
            }
            label_ = label;
            block(out);
            label.clear();
            label_.clear();
        }
    }

    QString nextOutlineLabel(int level) {
        outlineCounters_.erase(outlineCounters_.upper_bound(level), outlineCounters_.end());
        const auto own = styles_.outline.find(level);
        int& number = outlineCounters_[level];
        number = number == 0 ? (own != styles_.outline.end() ? own->second.start : 1) : number + 1;
        return labelAt(styles_.outline, level, outlineCounters_, QStringLiteral("1"));
    }

    LevelNumbering levelOf(const QString& style, int level) const {
        const auto list = styles_.lists.find(style);
        if (list == styles_.lists.end()) return {};
        const auto found = list->second.find(level);
        return found != list->second.end() ? found->second : LevelNumbering{};
    }

    QString labelOf(const QString& style, int level, const std::map<int, int>& counters) const {
        const auto list = styles_.lists.find(style);
        if (list == styles_.lists.end()) return {};
        return labelAt(list->second, level, counters, QString());
    }

    static bool skipsWhole(const QString& name) {
        static const std::set<QString> kSkipped = {
            "tracked-changes", "annotation",       "annotation-end",       "sequence-decls",
            "variable-decls",  "user-field-decls", "dde-connection-decls", "forms",
            "hidden-text",     "ruby-text",        "note-citation",        "enhanced-geometry",
            "event-listeners", "table-columns",    "table-column",         "soft-page-break"};
        return kSkipped.count(name) > 0;
    }

    static bool isDrawing(const QString& name) {
        static const std::set<QString> kDrawings = {
            "frame",  "custom-shape",    "rect",     "ellipse",
            "circle", "polygon",         "polyline", "path",
            "line",   "connector",       "caption",  "measure",
            "g",      "regular-polygon", "control",  "page-thumbnail"};
        return kDrawings.count(name) > 0;
    }

    void paragraph(std::vector<Line>& out, int level) {
        bool hidden = hiddenStyle(styles_, xml_.Attribute(u"style-name"));
        // A heading outside a list is numbered by the outline ("2.1 Scope"),
        // unless the word processor wrote its number in it.
        QString outlineLabel;
        if (level > 0 && label_.isEmpty() && xml_.Attribute(u"is-list-header") != u"true")
            outlineLabel = nextOutlineLabel(level);
        QString text = label_.isEmpty() ? QString() : label_ + u' ';
        label_.clear();
        numbered_ = false;
        std::vector<Line> after;
        inlines(text, after, hidden, &hidden,
                symbolFontOf(styles_, xml_.Attribute(u"style-name")).value_or(SymbolFont::kNone));
        if (!outlineLabel.isEmpty() && !numbered_) text.prepend(outlineLabel + u' ');
        if (!hidden) {
            // A line break within a paragraph is a line of its own, as the plain text has it.
            const QStringList parts = text.split(u'\n');
            for (qsizetype k = 0; k < parts.size(); ++k) {
                const QString line = Collapsed(parts[k]);
                if (!line.isEmpty()) out.push_back({line, k == 0 ? level : 0});
            }
        }
        for (Line& line : after) out.push_back(std::move(line));
    }

    // The children of the element just started, within a paragraph, to its end.
    // `paragraphHidden` is set by a hidden-paragraph field that hides it.
    // `font`: the symbol font its words are in, whose characters stand for others.
    void inlines(QString& text, std::vector<Line>& after, bool hidden, bool* paragraphHidden,
                 SymbolFont font) {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndElement) return;
            if (token == QXmlStreamReader::Characters) {
                if (!hidden) text += ShownBySymbolFont(xml_.text().toString(), font);
                continue;
            }
            if (token != QXmlStreamReader::StartElement) continue;
            const QString name = xml_.Name();
            if (name == u"s") {
                if (!hidden) text += QString(std::max(1, xml_.Attribute(u"c").toInt()), u' ');
                xml_.skipCurrentElement();
            } else if (name == u"tab") {
                if (!hidden) text += u'\t';
                xml_.skipCurrentElement();
            } else if (name == u"line-break") {
                if (!hidden) text += u'\n';
                xml_.skipCurrentElement();
            } else if (name == u"number") {
                // A list's or heading's label ("2.1", "Chapter 3") stands apart from its words.
                const QString label = xml_.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!hidden) text += label + u' ';
                numbered_ = true;
            } else if (name == u"hidden-paragraph") {
                if (xml_.Attribute(u"is-hidden") == u"true" && paragraphHidden != nullptr)
                    *paragraphHidden = true;
                xml_.skipCurrentElement();
            } else if (name == u"note") {
                note(hidden, after);
            } else if (isDrawing(name)) {
                if (hidden) {
                    xml_.skipCurrentElement();
                } else {
                    drawing(text, after);
                }
            } else if (skipsWhole(name)) {
                xml_.skipCurrentElement();
            } else {
                // Spans, links, fields: their words, unless their style hides them.
                const QString style = xml_.Attribute(u"style-name");
                const bool hides = hidden || hiddenStyle(styles_, style);
                inlines(text, after, hides, paragraphHidden,
                        symbolFontOf(styles_, style).value_or(font));
            }
        }
    }

    void note(bool hidden, std::vector<Line>& after) {
        const bool endnote = xml_.Attribute(u"note-class") == u"endnote";
        QString citation;
        std::vector<Line> body;
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndElement) break;
            if (token != QXmlStreamReader::StartElement) continue;
            if (xml_.Name() == u"note-citation") {
                citation = Collapsed(xml_.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (xml_.Name() == u"note-body") {
                blocks(body);
            } else {
                xml_.skipCurrentElement();
            }
        }
        if (hidden || body.empty()) return;
        const QString& word = endnote ? words_.endnote : words_.footnote;
        body.front().text = word + (citation.isEmpty() ? QString() : u' ' + citation) +
                            QStringLiteral(". ") + body.front().text;
        for (Line& line : body) {
            line.level = 0;
            (endnote ? endnotes_ : after).push_back(std::move(line));
        }
    }

    // A frame or shape: a formula's words go into the paragraph's text; a
    // picture's description and a box's or shape's paragraphs follow it.
    void drawing(QString& text, std::vector<Line>& after) {
        QString title, description;
        bool picture = false;
        std::vector<Line> inside;
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndElement) break;
            if (token != QXmlStreamReader::StartElement) continue;
            const QString child = xml_.Name();
            if (child == u"image") {
                picture = true;
                xml_.skipCurrentElement();
            } else if (child == u"object" || child == u"object-ole") {
                formula(xml_.Attribute(u"href"), text);
                xml_.skipCurrentElement();
            } else if (child == u"title" || child == u"desc") {
                const QString words =
                    Collapsed(xml_.readElementText(QXmlStreamReader::IncludeChildElements));
                (child == u"title" ? title : description) = words;
            } else if (child == u"p" || child == u"h") {
                paragraph(inside, 0);
            } else if (isDrawing(child)) {
                drawing(text, inside);
            } else if (skipsWhole(child)) {
                xml_.skipCurrentElement();
            } else {
                blocks(inside);  // a text box, a list in a shape
            }
        }
        const QString said = !description.isEmpty() ? description : title;
        if (picture && !said.isEmpty() && !IsOnlyAFileName(said))
            after.push_back({words_.picture + QStringLiteral(": ") + said, 0});
        for (Line& line : inside) {
            line.level = 0;
            after.push_back(std::move(line));
        }
    }

    void formula(QString href, QString& text) {
        if (href.startsWith(u"./")) href.remove(0, 2);
        if (href.isEmpty() || href.contains(u"..")) return;
        std::string bytes, why;
        if (!zip_.Read(Utf8(href) + "/content.xml", bytes, why)) return;
        const QString words = FormulaWords(bytes).read();
        if (!words.isEmpty()) text += u' ' + words + u' ';
    }

    struct OpenList {
        QString style;
        int level = 1;
    };

    Archive& zip_;
    XmlReader xml_;
    Styles styles_;
    std::vector<OpenList> lists_;
    std::map<QString, std::map<int, int>> counters_;  // each list style's numbers by level
    QString label_;                       // the list label of the paragraph about to be read
    bool numbered_ = false;               // the paragraph being read wrote its own number
    std::map<int, int> outlineCounters_;  // the headings' numbers by level
    Introductions words_;
    std::vector<Line> endnotes_;
};

}  // namespace

BookText OdtText(const std::string& path) {
    Archive zip(path, "the document");
    std::string content, styleBytes, meta, why;
    if (!zip.Read("content.xml", content, why))
        throw Unreadable("the document's content.xml cannot be read: " + why);
    Styles styles;
    QString language;
    if (zip.Read("styles.xml", styleBytes, why)) readStyles(styleBytes, styles, language);
    readStyles(content, styles, language);
    // Its title and author as the document's properties give them (a .docx's
    // creator is the OpenDocument's initial creator), and its language.
    QString title, initialCreator, creator;
    if (zip.Read("meta.xml", meta, why)) {
        XmlReader xml(meta);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const QString name = xml.Name();
            QString* into = name == u"language"          ? &language
                            : name == u"title"           ? &title
                            : name == u"initial-creator" ? &initialCreator
                            : name == u"creator"         ? &creator
                                                         : nullptr;
            if (into == nullptr) continue;
            const QString value = Collapsed(xml.readElementText());
            if (!value.isEmpty()) *into = value;
        }
    }
    BookText book;
    book.metadata.title = Utf8(title);
    book.metadata.author = Utf8(initialCreator.isEmpty() ? creator : initialCreator);
    book.language = Utf8(language);
    int number = 0;
    for (const Line& line : OdtReader(zip, content, std::move(styles), language).read()) {
        if (line.level > 0) book.headings.push_back({number, Utf8(line.text), line.level});
        book.text += Utf8(line.text) + "\n";
        ++number;
    }
    return book;
}

}  // namespace quillon
