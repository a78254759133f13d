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
#include "core/text.h"

namespace quillon {

namespace {

std::string percentDecoded(const std::string& text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 2 < text.size() && hex(text[k + 1]) >= 0 &&
            hex(text[k + 2]) >= 0) {
            out += static_cast<char>(hex(text[k + 1]) * 16 + hex(text[k + 2]));
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

std::string folderOf(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// The entry an href names from a part in `folder`: fragment dropped, percent
// escapes decoded, "." and ".." worked out. Nothing for a link out of the book:
// another scheme, or ".." above the archive's root.
std::optional<std::string> resolveHref(const std::string& folder, const std::string& href) {
    std::string path = href.substr(0, href.find_first_of("#?"));
    const auto colon = path.find(':');
    if (colon != std::string::npos && path.find('/') > colon) return std::nullopt;
    path = percentDecoded(path);
    std::vector<std::string> parts;
    const std::string whole = path.rfind('/', 0) == 0 ? path : folder + path;
    for (const std::string& part : SplitAt(whole, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return std::nullopt;
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

std::string fragmentOf(const std::string& href) {
    const auto hash = href.find('#');
    return hash == std::string::npos ? "" : percentDecoded(href.substr(hash + 1));
}

// The lines of a book as its parts are read.
class Lines {
  public:
    void Append(QStringView text) { current_ += text; }
    void Break() {
        const QString line = Collapsed(current_);
        current_.clear();
        if (!line.isEmpty()) lines_.push_back(Utf8(line));
    }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& All() const { return lines_; }

  private:
    QString current_;
    std::vector<std::string> lines_;
};

bool isBlock(const QString& name) {
    static const std::set<QString> kBlocks = {
        "address", "article", "aside",  "blockquote", "body",  "caption",  "center",     "dd",
        "details", "dialog",  "div",    "dl",         "dt",    "fieldset", "figcaption", "figure",
        "footer",  "form",    "header", "hgroup",     "hr",    "html",     "legend",     "li",
        "main",    "nav",     "ol",     "p",          "pre",   "section",  "summary",    "table",
        "tbody",   "td",      "tfoot",  "th",         "thead", "tr",       "ul"};
    return kBlocks.count(name) > 0;
}

bool isHeading(const QString& name) {
    return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
}

// Elements whose words are not the book's: the head, scripts, styles, ruby
// readings, and page-break markers (their page numbers).
bool isSilent(const XmlReader& xml, const QString& name) {
    static const std::set<QString> kSilent = {"head",     "title", "script", "style", "template",
                                              "noscript", "rt",    "rp",     "desc"};
    if (kSilent.count(name) > 0) return true;
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == u"type" && hasToken(a.value().toString(), u"pagebreak")) return true;
    }
    return false;
}

// Where a part's words went: its lines, and the line of each id in it.
struct PartPlace {
    int start = 0, end = 0;
    std::map<std::string, int> anchors;
};

// Reads one XHTML part onto `lines`; false with `error` set when it is not
// well-formed. A heading is always one line: a break or a block inside it is
// a space.
// A list open in a part: an ordered one counts its items, as the reader sees
// them numbered ("1.", "b.", "iv.").
struct OpenList {
    bool ordered = false;
    QString format;  // "1", "a", "A", "i", "I"; empty: no numbers shown
    int next = 1;
    int step = 1;
};

OpenList listOf(const XmlReader& xml, const QString& name) {
    OpenList list;
    if (name != u"ol") return list;
    list.ordered = true;
    const QString type = xml.Attribute(u"type");
    list.format = type == u"a" || type == u"A" || type == u"i" || type == u"I" ? type : QStringLiteral("1");
    const QString style = xml.Attribute(u"style").toLower().remove(u' ');
    if (style.contains(u"list-style-type:none") || style.contains(u"list-style:none"))
        list.format.clear();
    else if (style.contains(u"lower-alpha") || style.contains(u"lower-latin"))
        list.format = QStringLiteral("a");
    else if (style.contains(u"upper-alpha") || style.contains(u"upper-latin"))
        list.format = QStringLiteral("A");
    else if (style.contains(u"lower-roman"))
        list.format = QStringLiteral("i");
    else if (style.contains(u"upper-roman"))
        list.format = QStringLiteral("I");
    bool given = false;
    const int start = xml.Attribute(u"start").toInt(&given);
    if (given) list.next = start;
    if (xml.HasAttribute(u"reversed")) list.step = -1;
    return list;
}

// True when an item's own words begin with its number ("1.", "b)"), as books
// that hide the list's numbers write them.
bool numberedAlready(QStringView words, const QString& number) {
    const QStringView text = words.trimmed();
    return text.startsWith(number, Qt::CaseInsensitive) && text.size() > number.size() &&
           (text[number.size()] == u'.' || text[number.size()] == u')' ||
            text[number.size()] == u':');
}

bool readXhtml(const std::string& bytes, Lines& lines, std::vector<TextHeading>& headings,
               PartPlace& place, const QString& picture, std::string& error) {
    XmlReader xml(bytes);
    int depth = 0, silent = 0, pre = 0, svg = 0;
    int headingDepth = -1, headingLine = 0, headingLevel = 1;
    std::vector<OpenList> lists;
    QString itemNumber;  // an ordered item's, until its first words
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (silent > 0) {
                ++silent;
                continue;
            }
            const QString name = xml.Name();
            if (isSilent(xml, name)) {
                silent = 1;
                continue;
            }
            const bool inHeading = headingDepth >= 0;
            if (isHeading(name) && !inHeading) {
                lines.Break();
                headingDepth = depth;
                headingLine = lines.Count();
                headingLevel = name[1].digitValue();
            } else if (name == u"br" || isBlock(name)) {
                if (inHeading) {
                    lines.Append(u" ");
                } else {
                    lines.Break();
                }
            }
            // A picture's description is read where it stands, on a line of its own.
            if (name == u"img" && !inHeading) {
                const QString alt = Collapsed(xml.Attribute(u"alt"));
                if (!alt.isEmpty() && !IsOnlyAFileName(alt)) {
                    lines.Break();
                    lines.Append(QString(picture + QStringLiteral(": ") + alt));
                    lines.Break();
                }
            }
            // After the break: an id leads to the line its element's words start.
            const QString id = xml.Attribute(u"id");
            if (!id.isEmpty()) place.anchors.emplace(Utf8(id), lines.Count());
            if (name == u"pre") ++pre;
            if (name == u"ol" || name == u"ul") lists.push_back(listOf(xml, name));
            if (name == u"li" && !lists.empty() && lists.back().ordered) {
                OpenList& list = lists.back();
                bool given = false;
                const int value = xml.Attribute(u"value").toInt(&given);
                if (given) list.next = value;
                itemNumber = ListNumber(list.next, list.format);
                list.next += list.step;
            }
            // A drawing's lines of text (an SVG page, or one in a page) are
            // lines apart, as is each piece of one placed where it is.
            if (name == u"svg") ++svg;
            if (svg > 0 && !inHeading &&
                (name == u"text" ||
                 (name == u"tspan" &&
                  (xml.HasAttribute(u"x") || xml.HasAttribute(u"y") || xml.HasAttribute(u"dy")))))
                lines.Break();
        } else if (token == QXmlStreamReader::EndElement) {
            if (silent > 0) {
                --silent;
                --depth;
                continue;
            }
            const QString name = xml.Name();
            if (depth == headingDepth) {
                lines.Break();
                if (lines.Count() > headingLine)
                    headings.push_back({headingLine, lines.All()[headingLine], headingLevel});
                headingDepth = -1;
            } else if (isBlock(name)) {
                if (headingDepth >= 0) {
                    lines.Append(u" ");
                } else {
                    lines.Break();
                }
            }
            if (name == u"pre" && pre > 0) --pre;
            if ((name == u"ol" || name == u"ul") && !lists.empty()) lists.pop_back();
            if (name == u"li") itemNumber.clear();
            if (name == u"svg" && svg > 0) --svg;
            if (svg > 0 && name == u"text" && headingDepth < 0) lines.Break();
            --depth;
        } else if (token == QXmlStreamReader::Characters && silent == 0) {
            const QStringView text = xml.text();
            if (!itemNumber.isEmpty() && !text.trimmed().isEmpty()) {
                if (!numberedAlready(text, itemNumber)) lines.Append(QString(itemNumber + QStringLiteral(". ")));
                itemNumber.clear();
            }
            if (pre > 0 && headingDepth < 0) {
                // Preformatted text keeps its lines.
                const auto pieces = text.split(u'\n');
                for (qsizetype k = 0; k < pieces.size(); ++k) {
                    if (k > 0) lines.Break();
                    lines.Append(pieces[k]);
                }
            } else {
                lines.Append(text);
            }
        }
    }
    lines.Break();
    if (xml.hasError()) {
        error = xml.Error();
        return false;
    }
    return true;
}

struct TocEntry {
    QString title;
    std::string href;
    int level = 1;  // how deep in the table's nesting
};

// The entries of an EPUB 3 navigation document's table of contents (the nav
// whose epub:type is "toc", else the first nav).
std::vector<TocEntry> navEntries(const std::string& bytes) {
    XmlReader xml(bytes);
    std::vector<std::vector<TocEntry>> navs;
    int tocNav = -1, navDepth = 0, linkDepth = 0, listDepth = 0;
    QString title;
    std::string href;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.Name();
            if (name == u"nav") {
                if (navDepth++ == 0) {
                    navs.emplace_back();
                    if (tocNav < 0 && hasToken(xml.Attribute(u"type"), u"toc"))
                        tocNav = static_cast<int>(navs.size()) - 1;
                }
            } else if (name == u"a" && navDepth > 0 && linkDepth++ == 0) {
                title.clear();
                href = Utf8(xml.Attribute(u"href"));
            } else if (name == u"ol" && navDepth > 0) {
                ++listDepth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.Name();
            if (name == u"nav" && navDepth > 0) {
                --navDepth;
            } else if (name == u"a" && linkDepth > 0 && --linkDepth == 0) {
                navs.back().push_back({Collapsed(title), href, std::max(1, listDepth)});
            } else if (name == u"ol" && listDepth > 0) {
                --listDepth;
            }
        } else if (token == QXmlStreamReader::Characters && linkDepth > 0) {
            title += xml.text();
        }
    }
    if (navs.empty()) return {};
    return navs[tocNav >= 0 ? tocNav : 0];
}

// The entries of an EPUB 2 NCX's navigation map, in order.
std::vector<TocEntry> ncxEntries(const std::string& bytes) {
    XmlReader xml(bytes);
    std::vector<TocEntry> entries;
    std::vector<QString> labels;  // one per open navPoint
    bool inLabel = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.Name();
            if (name == u"navpoint") {
                labels.emplace_back();
            } else if (name == u"navlabel") {
                inLabel = true;
            } else if (name == u"content" && !labels.empty()) {
                entries.push_back({Collapsed(labels.back()), Utf8(xml.Attribute(u"src")),
                                   static_cast<int>(labels.size())});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.Name();
            if (name == u"navpoint" && !labels.empty()) labels.pop_back();
            if (name == u"navlabel") inLabel = false;
        } else if (token == QXmlStreamReader::Characters && inLabel && !labels.empty()) {
            labels.back() += xml.text();
        }
    }
    return entries;
}

struct ManifestItem {
    std::string href;
    std::string mediaType;
    QString properties;
};

struct Package {
    std::map<std::string, ManifestItem> manifest;
    std::vector<std::string> spine;
    std::string ncxId;       // the spine's toc attribute
    std::string language;    // the first dc:language
    BookMetadata metadata;   // the first dc:title and dc:creator
    std::string coverId;     // the EPUB 2 cover meta's item
    std::string coverImage;  // the EPUB 3 cover-image item
};

Package readPackage(const std::string& bytes, std::string& error) {
    XmlReader xml(bytes);
    Package package;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.Name();
        if (name == u"item") {
            const std::string id = Utf8(xml.Attribute(u"id"));
            package.manifest[id] = {Utf8(xml.Attribute(u"href")),
                                    LowerAscii(Utf8(xml.Attribute(u"media-type"))),
                                    xml.Attribute(u"properties")};
            if (hasToken(xml.Attribute(u"properties"), u"cover-image")) package.coverImage = id;
        } else if (name == u"itemref") {
            package.spine.push_back(Utf8(xml.Attribute(u"idref")));
        } else if (name == u"spine") {
            package.ncxId = Utf8(xml.Attribute(u"toc"));
        } else if (name == u"language" && package.language.empty()) {
            package.language = Utf8(Collapsed(xml.readElementText()));
        } else if (name == u"title" && package.metadata.title.empty()) {
            package.metadata.title = Utf8(Collapsed(xml.readElementText()));
        } else if (name == u"creator" && package.metadata.author.empty()) {
            package.metadata.author = Utf8(Collapsed(xml.readElementText()));
        } else if (name == u"meta" && xml.Attribute(u"name") == u"cover" &&
                   package.coverId.empty()) {
            package.coverId = Utf8(xml.Attribute(u"content"));
        }
    }
    if (xml.hasError()) error = xml.Error();
    return package;
}

// A page drawn in SVG, as picture books and comics have them: its text read.
bool isSvg(const ManifestItem& item) {
    const std::string ext = ExtensionOf(item.href.substr(0, item.href.find_first_of("#?")));
    return item.mediaType == "image/svg+xml" || (item.mediaType.empty() && ext == ".svg");
}

bool isXhtml(const ManifestItem& item) {
    static const std::set<std::string> kTypes = {"application/xhtml+xml", "text/html",
                                                 "text/x-oeb1-document"};
    if (kTypes.count(item.mediaType) > 0) return true;
    const std::string ext = ExtensionOf(item.href.substr(0, item.href.find_first_of("#?")));
    return item.mediaType.empty() && (ext == ".xhtml" || ext == ".html" || ext == ".htm");
}

// The entries that META-INF/encryption.xml says are encrypted.
std::set<std::string> encryptedEntries(Archive& zip) {
    std::set<std::string> names;
    std::string bytes, why;
    if (!zip.Read("META-INF/encryption.xml", bytes, why)) return names;
    XmlReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.Name() == u"cipherreference") {
            if (auto name = resolveHref("", Utf8(xml.Attribute(u"URI")))) names.insert(*name);
        }
    }
    return names;
}

// Headings from the table of contents, for a book whose parts mark none with
// h1 to h6: each entry at the line its link leads to, kept in reading order.
std::vector<TextHeading> tocHeadings(Archive& zip, const std::string& packageFolder,
                                     const Package& package,
                                     const std::map<std::string, PartPlace>& places) {
    std::vector<TocEntry> entries;
    std::string tocName;
    std::string bytes, why;
    for (const auto& [id, item] : package.manifest) {
        if (!hasToken(item.properties, u"nav")) continue;
        if (auto name = resolveHref(packageFolder, item.href);
            name && zip.Read(*name, bytes, why)) {
            entries = navEntries(bytes);
            tocName = *name;
        }
        break;
    }
    if (entries.empty()) {
        auto item = package.manifest.find(package.ncxId);
        if (item == package.manifest.end()) {
            item = std::find_if(
                package.manifest.begin(), package.manifest.end(),
                [](const auto& i) { return i.second.mediaType == "application/x-dtbncx+xml"; });
        }
        if (item != package.manifest.end()) {
            if (auto name = resolveHref(packageFolder, item->second.href);
                name && zip.Read(*name, bytes, why)) {
                entries = ncxEntries(bytes);
                tocName = *name;
            }
        }
    }
    std::vector<TextHeading> headings;
    for (const TocEntry& entry : entries) {
        const auto name = resolveHref(folderOf(tocName), entry.href);
        if (!name || entry.title.isEmpty()) continue;
        const auto place = places.find(*name);
        if (place == places.end()) continue;
        int line = place->second.start;
        const auto anchor = place->second.anchors.find(fragmentOf(entry.href));
        if (anchor != place->second.anchors.end()) line = anchor->second;
        if (line >= place->second.end) continue;
        if (!headings.empty() && line < headings.back().line) continue;
        headings.push_back({line, Utf8(entry.title), entry.level});
    }
    return headings;
}

}  // namespace

BookText EpubText(const std::string& path) {
    Archive zip(path, "the EPUB");
    std::string bytes, why;
    const std::string containerName = "META-INF/container.xml";
    if (!zip.Holds(containerName))
        throw Unreadable("the EPUB has no package (META-INF/container.xml)");
    if (!zip.Read(containerName, bytes, why))
        throw Unreadable("the EPUB's " + containerName + " cannot be read: " + why);
    std::string packageName;
    {
        XmlReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.Name() != u"rootfile")
                continue;
            const std::string fullPath = Utf8(xml.Attribute(u"full-path"));
            const bool package = xml.Attribute(u"media-type") == u"application/oebps-package+xml";
            if (!fullPath.empty() && (packageName.empty() || package)) {
                if (auto name = resolveHref("", fullPath)) packageName = *name;
                if (package) break;
            }
        }
        if (xml.hasError() && packageName.empty())
            throw Unreadable("the EPUB's " + containerName + " cannot be read: " + xml.Error());
    }
    if (packageName.empty()) throw Unreadable("the EPUB's " + containerName + " names no package");
    if (!zip.Read(packageName, bytes, why))
        throw Unreadable("the EPUB's package \"" + packageName + "\" cannot be read: " + why);
    std::string error;
    const Package package = readPackage(bytes, error);
    if (!error.empty())
        throw Unreadable("the EPUB's package \"" + packageName + "\" cannot be read: " + error);
    if (package.spine.empty())
        throw Unreadable("the EPUB's package \"" + packageName + "\" lists no parts to read");

    const std::string packageFolder = folderOf(packageName);
    const std::set<std::string> encrypted = encryptedEntries(zip);
    Lines lines;
    std::vector<TextHeading> headings;
    std::map<std::string, PartPlace> places;
    const QString picture = IntroductionsFor(Qstr(package.language)).picture;
    std::set<std::string> read;
    size_t repeated = 0;
    for (const std::string& idref : package.spine) {
        // A part the spine lists again is not read again: a few bytes of
        // spine could otherwise make hours of speech.
        if (!read.insert(idref).second) {
            ++repeated;
            continue;
        }
        const auto item = package.manifest.find(idref);
        if (item == package.manifest.end())
            throw Unreadable("the EPUB's spine names \"" + idref +
                             "\", which its package does not hold");
        // The table of contents is the book's navigation, not its words.
        if (hasToken(item->second.properties, u"nav") ||
            (!isXhtml(item->second) && !isSvg(item->second)))
            continue;
        const auto name = resolveHref(packageFolder, item->second.href);
        if (!name)
            throw Unreadable("the EPUB's part \"" + item->second.href +
                             "\" cannot be read: its name leads out of the book");
        if (places.count(*name) > 0) {  // the same file under another id
            ++repeated;
            continue;
        }
        if (encrypted.count(*name) > 0)
            throw Unreadable("the EPUB is protected by DRM (its text is encrypted)");
        if (!zip.Read(*name, bytes, why))
            throw Unreadable("the EPUB's part \"" + *name + "\" cannot be read: " + why);
        PartPlace place;
        place.start = lines.Count();
        if (!readXhtml(bytes, lines, headings, place, picture, error))
            throw Unreadable("the EPUB's part \"" + *name + "\" cannot be read: " + error);
        place.end = lines.Count();
        places.emplace(*name, std::move(place));
    }
    // A few marked headings in a book whose contents list more: the list's.
    if (std::vector<TextHeading> listed = tocHeadings(zip, packageFolder, package, places);
        listed.size() > headings.size())
        headings = std::move(listed);
    BookText book;
    book.language = package.language;
    book.metadata = package.metadata;
    // The cover: EPUB 3's cover-image item, else EPUB 2's cover meta.
    const auto cover =
        package.manifest.find(package.coverImage.empty() ? package.coverId : package.coverImage);
    if (cover != package.manifest.end()) {
        std::string picture;
        if (auto name = resolveHref(packageFolder, cover->second.href);
            name && zip.Read(*name, picture, why)) {
            KeepCover(book, std::move(picture));
        } else {
            book.notes.push_back("its cover picture cannot be read and was left out");
        }
    }
    for (const std::string& line : lines.All()) book.text += line + "\n";
    book.headings = std::move(headings);
    if (repeated > 0) {
        book.notes.push_back("its spine lists " + std::to_string(repeated) +
                             (repeated == 1 ? " part" : " parts") +
                             " again; each part was read once");
    }
    return book;
}

}  // namespace quillon
