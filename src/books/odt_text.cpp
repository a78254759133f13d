// The words of an OpenDocument text as a reader reads them aloud: tracked
// changes as accepted, hidden text left out, notes after the paragraph that
// calls them, pictures by their descriptions, text boxes and shapes after the
// paragraph they stand in, formulas in words.
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "books/book_text.h"
#include "books/text_helpers.h"
#include "books/xml_reader.h"
#include "books/zip_archive.h"

namespace quillon {

namespace {

struct StyleFacts {
    QString parent;
    std::optional<bool> hidden;  // text:display="none", when the style says
};

using Styles = std::map<QString, StyleFacts>;

// Named styles (styles.xml) and automatic ones (content.xml) share one table:
// a paragraph's or span's style-name finds either.
void readStyles(const std::string& bytes, Styles& styles, QString& language) {
    XmlReader xml(bytes);
    StyleFacts* style = nullptr;
    bool defaultParagraph = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement &&
            (xml.Name() == u"style" || xml.Name() == u"default-style")) {
            style = nullptr;
            defaultParagraph = false;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QString name = xml.Name();
        if (name == u"style" && xml.namespaceUri().endsWith(u":style:1.0")) {
            style = &styles[xml.Attribute(u"name")];
            style->parent = xml.Attribute(u"parent-style-name");
        } else if (name == u"default-style") {
            defaultParagraph = xml.Attribute(u"family") == u"paragraph";
        } else if (name == u"text-properties") {
            if (style != nullptr) {
                const QString display = xml.Attribute(u"display");
                if (!display.isEmpty()) style->hidden = display == u"none";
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

bool hiddenStyle(const Styles& styles, QString name) {
    for (int step = 0; step < 16 && !name.isEmpty(); ++step) {
        const auto found = styles.find(name);
        if (found == styles.end()) return false;
        if (found->second.hidden) return *found->second.hidden;
        name = found->second.parent;
    }
    return false;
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
            paragraph(out,
                      name == u"h" ? std::max(1, xml_.Attribute(u"outline-level").toInt()) : 0);
        } else if (skipsWhole(name) ||
                   (name == u"section" && (xml_.Attribute(u"display") == u"none" ||
                                           hiddenStyle(styles_, xml_.Attribute(u"style-name"))))) {
            xml_.skipCurrentElement();
        } else if (isDrawing(name)) {
            QString ignored;
            drawing(ignored, out);
        } else {
            blocks(out);  // tables, lists, sections, indexes: their paragraphs
        }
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
        QString text;
        std::vector<Line> after;
        inlines(text, after, hidden, &hidden);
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
    void inlines(QString& text, std::vector<Line>& after, bool hidden, bool* paragraphHidden) {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndElement) return;
            if (token == QXmlStreamReader::Characters) {
                if (!hidden) text += xml_.text();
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
                const bool hides = hidden || hiddenStyle(styles_, xml_.Attribute(u"style-name"));
                inlines(text, after, hides, paragraphHidden);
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
        if (picture && !said.isEmpty())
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

    Archive& zip_;
    XmlReader xml_;
    Styles styles_;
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
