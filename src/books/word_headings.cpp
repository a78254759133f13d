/*
 * Finds a word-processing document's headings, each with its title and level, in a Word (.docx) or
 * OpenDocument (.odt) ZIP archive. WordHeadings picks the reader by which entry the archive holds.
 * Each reader streams that entry's XML once and tracks nesting with depth counters. A Word
 * paragraph's level comes from its own outline level or, through wordStyles and styleLevel, from
 * its style chain in word/styles.xml; an OpenDocument heading's level comes from its outline-level
 * attribute. Elements are matched by lowercased local name, whatever their namespace prefix.
 */
#include <QRegularExpression>
#include <QString>
#include <algorithm>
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

struct WordStyle {
    QString name;
    QString basedOn;
    int outline = -1;  // w:outlineLvl, -1 when the style sets none
};

// Text that is not a whole number, an empty or missing attribute included, gives -1; "9" gives 9,
// left for callers to range-check.
int outlineLevel(const QString& value) {
    bool ok = false;
    const int level = value.toInt(&ok);
    return ok ? level : -1;
}

// "heading 3" (a style's name) or "Heading3" (its id) -> 2; -1 for any other.
int headingNameLevel(const QString& name) {
    // The name is trimmed first, so " Heading 3 " matches; "heading 10" does not, because a single
    // digit 1 to 9 must end it.
    static const QRegularExpression kHeading(QStringLiteral("^heading\\s*([1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto match = kHeading.match(name.trimmed());
    return match.hasMatch() ? match.captured(1).toInt() - 1 : -1;
}

// A paragraph style's outline level: its own, else that of a style called
// "heading N", else its base style's; a short chain, so a loop cannot hang it.
int styleLevel(const std::map<QString, WordStyle>& styles, const QString& id) {
    QString current = id;
    // At most 16 styles are visited, so a cycle of base styles ends at -1 instead of looping; an
    // empty basedOn ends the walk too.
    for (int step = 0; step < 16 && !current.isEmpty(); ++step) {
        const auto style = styles.find(current);
        // Only the starting id is tried as a heading name when no style defines it, so "Heading2"
        // gives 1 even without styles.xml; a missing base style gives -1.
        if (style == styles.end()) return step == 0 ? headingNameLevel(current) : -1;
        if (style->second.outline >= 0) return style->second.outline;
        const int named = headingNameLevel(style->second.name);
        if (named >= 0) return named;
        current = style->second.basedOn;
    }
    return -1;
}

std::map<QString, WordStyle> wordStyles(Archive& zip) {
    std::map<QString, WordStyle> styles;
    std::string bytes, why;
    if (!zip.Read("word/styles.xml", bytes, why)) return styles;
    XmlReader xml(bytes);
    WordStyle* style = nullptr;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Closing a style drops the pointer, so name, basedOn or outline elements outside any
        // style change nothing.
        if (token == QXmlStreamReader::EndElement && xml.Name() == u"style") style = nullptr;
        if (token != QXmlStreamReader::StartElement) continue;
        const QString name = xml.Name();
        if (name == u"style") {
            // A repeated styleId reuses its entry, and later values overwrite earlier ones;
            // std::map never moves an element on insertion, so the pointer stays valid as more
            // styles arrive.
            style = &styles[xml.Attribute(u"styleId")];
        } else if (style != nullptr && name == u"name") {
            style->name = xml.Attribute(u"val");
        } else if (style != nullptr && name == u"basedon") {
            style->basedOn = xml.Attribute(u"val");
        } else if (style != nullptr && name == u"outlinelvl") {
            style->outline = outlineLevel(xml.Attribute(u"val"));
        }
    }
    return styles;
}

std::vector<TextHeading> docxHeadings(Archive& zip) {
    std::string bytes, why;
    if (!zip.Read("word/document.xml", bytes, why))
        throw Unreadable("the document's word/document.xml cannot be read: " + why);
    const std::map<QString, WordStyle> styles = wordStyles(zip);
    struct Paragraph {
        QString style;
        int outline = -1;
        QString text;
    };
    std::vector<Paragraph> open;  // a text box's paragraphs sit inside another's
    std::vector<TextHeading> titles;
    XmlReader xml(bytes);
    // These are depth counters: skipped counts every element within an mc:Fallback, the Fallback
    // itself included, while properties and run count the open w:pPr and w:r elements.
    int skipped = 0, properties = 0, run = 0;
    bool inText = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.Name();
            if (skipped > 0 || name == u"fallback") {  // mc:Fallback repeats mc:Choice
                ++skipped;
                continue;
            }
            if (name == u"p") {
                open.emplace_back();
            } else if (open.empty()) {
                // Elements outside every paragraph are ignored.
                continue;
            } else if (name == u"ppr") {
                ++properties;
            } else if (name == u"pstyle" && properties > 0) {
                open.back().style = xml.Attribute(u"val");
            } else if (name == u"outlinelvl" && properties > 0) {
                open.back().outline = outlineLevel(xml.Attribute(u"val"));
            } else if (name == u"r") {
                ++run;
            } else if (name == u"t" && run > 0) {
                inText = true;
            } else if ((name == u"tab" || name == u"br" || name == u"cr") && run > 0) {
                // Tab stops listed in paragraph properties lie outside any run, so only a run's
                // tab or break adds a space.
                open.back().text += u' ';
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (skipped > 0) {
                --skipped;
                continue;
            }
            const QString name = xml.Name();
            if (name == u"p" && !open.empty()) {
                // The innermost paragraph closes first, so a text box's text is emitted on its own
                // and is not added to its container's text.
                const Paragraph paragraph = std::move(open.back());
                open.pop_back();
                // A direct outline level beats the style's; levels 0 to 8 become 1 to 9, so
                // outlineLvl 2 gives 3, while 9 or a negative level gives no heading.
                const int level = paragraph.outline >= 0 ? paragraph.outline
                                                         : styleLevel(styles, paragraph.style);
                const QString title = Collapsed(paragraph.text);
                if (level >= 0 && level <= 8 && !title.isEmpty())
                    titles.push_back({0, Utf8(title), level + 1});
            } else if (name == u"ppr" && properties > 0) {
                --properties;
            } else if (name == u"r" && run > 0) {
                --run;
            } else if (name == u"t") {
                inText = false;
            }
        } else if (token == QXmlStreamReader::Characters && inText && skipped == 0 &&
                   !open.empty()) {
            open.back().text += xml.text();
        }
    }
    // atEnd is also true after a parse error, so the loop ends; the headings gathered so far are
    // dropped with the throw.
    if (xml.hasError())
        throw Unreadable("the document's word/document.xml cannot be read: " + xml.Error());
    return titles;
}

std::vector<TextHeading> odtHeadings(Archive& zip) {
    std::string bytes, why;
    if (!zip.Read("content.xml", bytes, why))
        throw Unreadable("the document's content.xml cannot be read: " + why);
    // Notes, comments, deleted text and list numbers are not the heading's title.
    static const std::set<QString> kSkipped = {"note", "annotation", "tracked-changes", "number"};
    std::vector<TextHeading> titles;
    XmlReader xml(bytes);
    // heading is the depth of nested text:h elements; only the outermost one's start clears the
    // title and reads its level, and only its end emits it, already counting from 1.
    int heading = 0, skipped = 0, level = 1;
    QString title;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.Name();
            if (skipped > 0 || kSkipped.count(name) > 0) {
                ++skipped;
            } else if (name == u"h") {
                if (heading++ == 0) {
                    title.clear();
                    // toInt gives 0 for a missing or non-numeric value, so such a heading is level
                    // 1; no upper bound applies.
                    level = std::max(1, xml.Attribute(u"outline-level").toInt());
                }
            } else if (heading > 0 && (name == u"s" || name == u"tab" || name == u"line-break")) {
                // Each text:s adds one space, whatever count it carries.
                title += u' ';
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (skipped > 0) {
                --skipped;
            } else if (xml.Name() == u"h" && heading > 0 && --heading == 0) {
                const QString text = Collapsed(title);
                if (!text.isEmpty()) titles.push_back({0, Utf8(text), level});
            }
        } else if (token == QXmlStreamReader::Characters && heading > 0 && skipped == 0) {
            title += xml.text();
        }
    }
    if (xml.hasError())
        throw Unreadable("the document's content.xml cannot be read: " + xml.Error());
    return titles;
}

}  // namespace

std::vector<std::string> WordHeadingTitles(const std::string& path) {
    std::vector<std::string> titles;
    for (const TextHeading& h : WordHeadings(path)) titles.push_back(h.title);
    return titles;
}

std::vector<TextHeading> WordHeadings(const std::string& path) {
    Archive zip(path, "the document");
    // The parts are checked in this order, so an archive holding both is read as Word.
    if (zip.Holds("word/document.xml")) return docxHeadings(zip);
    if (zip.Holds("content.xml")) return odtHeadings(zip);
    throw Unreadable("the document is neither a Word (.docx) nor an OpenDocument (.odt) text");
}

}  // namespace quillon
