#include "books/book_text.h"

#include <fcntl.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "books/pdf_outline.h"
#include "core/failure.h"
#include "core/input_file.h"
#include "core/text.h"

namespace quillon {

namespace {

Failure unreadable(const std::string& reason) {
    // Every reading failure in this file is raised as an invalid-argument Failure that carries a
    // reason sentence.
    return Failure(errors::kInvalidArgument, reason);
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString qstr(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool invisible(char16_t c) {
    // Soft hyphens, zero-width spaces and stray byte-order marks are never heard.
    return c == 0x00AD || c == 0x200B || c == 0xFEFF;
}

// The text on one line: runs of spaces and controls made one space, ends trimmed.
QString collapsed(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        if (invisible(c.unicode())) continue;
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            space = !out.isEmpty();
            continue;
        }
        if (space) out += u' ';
        space = false;
        out += c;
    }
    return out;
}

std::string extensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder's name: "dir.v2/readme" has no extension.
    // The result keeps its dot and is lowercased: "Book.EPUB" gives ".epub".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return LowerAscii(path.substr(dot));
}

// ---------------------------------------------------------------- the ZIP container

// An archive read by entry name only: nothing is ever unpacked to disk, and
// what is read is capped per entry and in all.
class Archive {
  public:
    // `what` starts the reasons: "the EPUB", "the document".
    Archive(const std::string& path, std::string what) : what_(std::move(what)) {
        // The file is opened through InputFile, and its descriptor is handed to libzip.
        InputFile file(path, what_, kAnySize);
        int error = 0;
        zip_ = zip_fdopen(file.fd(), ZIP_RDONLY, &error);
        // Once libzip holds the descriptor, Release keeps InputFile from taking it back. When
        // opening fails, it is never released and stays with InputFile.
        if (zip_ != nullptr) file.Release();  // the archive's now
        if (zip_ == nullptr) {
            // These two codes mean the bytes are not a usable archive, so the reason says so
            // plainly; any other code gets libzip's own message.
            if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
                throw unreadable(what_ + " is not a ZIP archive");
            zip_error_t why;
            zip_error_init_with_code(&why, error);
            const std::string reason = zip_error_strerror(&why);
            zip_error_fini(&why);
            throw unreadable(what_ + " cannot be read: " + reason);
        }
    }
    // zip_discard closes the archive without writing anything back, which fits an archive opened
    // read-only.
    ~Archive() { zip_discard(zip_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool Holds(const std::string& name) const {
        // With flags 0 the name must match an entry exactly, case included.
        return zip_name_locate(zip_, name.c_str(), 0) >= 0;
    }

    std::string FirstName() const {
        // Entry 0 is the first in the archive's directory. An empty archive, or an entry without a
        // name, gives "".
        if (zip_get_num_entries(zip_, 0) < 1) return "";
        const char* name = zip_get_name(zip_, 0, 0);
        return name == nullptr ? "" : name;
    }

    // The entry's bytes; false with `why` set when it cannot be read.
    bool Read(const std::string& name, std::string& bytes, std::string& why) {
        bytes.clear();
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
        if (index < 0) {
            why = "the book does not hold it";
            return false;
        }
        zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr) {
            // A part that libzip will not open gets the reason from the archive's error, which may
            // say "it is encrypted".
            why = entryError(zip_get_error(zip_));
            return false;
        }
        // A 64 KiB buffer on the stack; each fread appends at most that much.
        char buffer[1 << 16];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            // A negative count records libzip's reason, and zero is the entry's end; either one
            // ends the loop.
            if (n < 0) why = entryError(zip_file_get_error(file));
            if (n <= 0) break;
            // The sizes the archive states are not trusted: what comes out is counted.
            if (static_cast<long long>(bytes.size()) + n > kMaxZipEntryBytes) {
                // The entry's cap is checked before appending, so bytes never exceed
                // kMaxZipEntryBytes. Going over fails only this entry.
                why = "it unpacks to more than " + std::to_string(kMaxZipEntryBytes >> 20) + " MB";
                break;
            }
            // total_ adds up every Read on this archive. Many entries, each under its own cap,
            // still cannot pass kMaxZipTotalBytes together, and going over throws for the whole
            // book.
            total_ += n;
            if (total_ > kMaxZipTotalBytes) {
                // The throw skips the close below, so the entry is closed here first.
                zip_fclose(file);
                throw unreadable(what_ + " unpacks to more than " +
                                 std::to_string(kMaxZipTotalBytes >> 20) + " MB");
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
        zip_fclose(file);
        // A failed read never hands back part of an entry.
        if (!why.empty()) bytes.clear();
        return why.empty();
    }

  private:
    static std::string entryError(zip_error_t* error) {
        const int code = zip_error_code_zip(error);
        // Password and encryption errors all become the one reason "it is encrypted"; every other
        // error keeps libzip's text.
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            return "it is encrypted";
        return zip_error_strerror(error);
    }

    zip_t* zip_ = nullptr;
    std::string what_;
    // Bytes unpacked so far from all of this archive's entries.
    long long total_ = 0;
};

std::string percentDecoded(const std::string& text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        // A "%" is decoded only when two hex digits follow it; otherwise it is kept as it is.
        // "a%2Fb" gives "a/b", while "100%" and "%zz" stay unchanged.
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
    // The folder keeps its trailing slash, so a name can be appended straight on:
    // "OEBPS/text/ch1.xhtml" gives "OEBPS/text/". A top-level name gives "".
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
    // A leading slash names from the archive's root and ignores the folder. Otherwise the href is
    // taken from the part's folder: "OEBPS/text/" with "../img/a%20b.png#f" gives "OEBPS/img/a
    // b.png".
    const std::string whole = path.rfind('/', 0) == 0 ? path : folder + path;
    for (const std::string& part : SplitAt(whole, '/')) {
        // Empty parts come from doubled or leading slashes and, like ".", change nothing.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // An href that comes out at the root itself names no entry.
    if (parts.empty()) return std::nullopt;
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

std::string fragmentOf(const std::string& href) {
    const auto hash = href.find('#');
    // The fragment is decoded too, so it compares with ids as the XML reader gives them.
    return hash == std::string::npos ? "" : percentDecoded(href.substr(hash + 1));
}

// ---------------------------------------------------------------- XML

// HTML's named characters (XHTML parts use them without declaring them), the
// HTML 4 set; one that is not known reads as a space rather than failing the part.
class HtmlEntities : public QXmlStreamEntityResolver {
  public:
    QString resolveUndeclaredEntity(const QString& name) override {
        struct Entity {
            const char* name;
            char16_t code;
        };
        static const Entity kEntities[] = {
            {"AElig", 0x00C6},   {"Aacute", 0x00C1},   {"Acirc", 0x00C2},   {"Agrave", 0x00C0},
            {"Alpha", 0x0391},   {"Aring", 0x00C5},    {"Atilde", 0x00C3},  {"Auml", 0x00C4},
            {"Beta", 0x0392},    {"Ccedil", 0x00C7},   {"Chi", 0x03A7},     {"Dagger", 0x2021},
            {"Delta", 0x0394},   {"ETH", 0x00D0},      {"Eacute", 0x00C9},  {"Ecirc", 0x00CA},
            {"Egrave", 0x00C8},  {"Epsilon", 0x0395},  {"Eta", 0x0397},     {"Euml", 0x00CB},
            {"Gamma", 0x0393},   {"Iacute", 0x00CD},   {"Icirc", 0x00CE},   {"Igrave", 0x00CC},
            {"Iota", 0x0399},    {"Iuml", 0x00CF},     {"Kappa", 0x039A},   {"Lambda", 0x039B},
            {"Mu", 0x039C},      {"Ntilde", 0x00D1},   {"Nu", 0x039D},      {"OElig", 0x0152},
            {"Oacute", 0x00D3},  {"Ocirc", 0x00D4},    {"Ograve", 0x00D2},  {"Omega", 0x03A9},
            {"Omicron", 0x039F}, {"Oslash", 0x00D8},   {"Otilde", 0x00D5},  {"Ouml", 0x00D6},
            {"Phi", 0x03A6},     {"Pi", 0x03A0},       {"Prime", 0x2033},   {"Psi", 0x03A8},
            {"Rho", 0x03A1},     {"Scaron", 0x0160},   {"Sigma", 0x03A3},   {"THORN", 0x00DE},
            {"Tau", 0x03A4},     {"Theta", 0x0398},    {"Uacute", 0x00DA},  {"Ucirc", 0x00DB},
            {"Ugrave", 0x00D9},  {"Upsilon", 0x03A5},  {"Uuml", 0x00DC},    {"Xi", 0x039E},
            {"Yacute", 0x00DD},  {"Yuml", 0x0178},     {"Zeta", 0x0396},    {"aacute", 0x00E1},
            {"acirc", 0x00E2},   {"acute", 0x00B4},    {"aelig", 0x00E6},   {"agrave", 0x00E0},
            {"alefsym", 0x2135}, {"alpha", 0x03B1},    {"and", 0x2227},     {"ang", 0x2220},
            {"aring", 0x00E5},   {"asymp", 0x2248},    {"atilde", 0x00E3},  {"auml", 0x00E4},
            {"bdquo", 0x201E},   {"beta", 0x03B2},     {"brvbar", 0x00A6},  {"bull", 0x2022},
            {"cap", 0x2229},     {"ccedil", 0x00E7},   {"cedil", 0x00B8},   {"cent", 0x00A2},
            {"chi", 0x03C7},     {"circ", 0x02C6},     {"clubs", 0x2663},   {"cong", 0x2245},
            {"copy", 0x00A9},    {"crarr", 0x21B5},    {"cup", 0x222A},     {"curren", 0x00A4},
            {"dArr", 0x21D3},    {"dagger", 0x2020},   {"darr", 0x2193},    {"deg", 0x00B0},
            {"delta", 0x03B4},   {"diams", 0x2666},    {"divide", 0x00F7},  {"eacute", 0x00E9},
            {"ecirc", 0x00EA},   {"egrave", 0x00E8},   {"empty", 0x2205},   {"emsp", 0x2003},
            {"ensp", 0x2002},    {"epsilon", 0x03B5},  {"equiv", 0x2261},   {"eta", 0x03B7},
            {"eth", 0x00F0},     {"euml", 0x00EB},     {"euro", 0x20AC},    {"exist", 0x2203},
            {"fnof", 0x0192},    {"forall", 0x2200},   {"frac12", 0x00BD},  {"frac14", 0x00BC},
            {"frac34", 0x00BE},  {"frasl", 0x2044},    {"gamma", 0x03B3},   {"ge", 0x2265},
            {"hArr", 0x21D4},    {"harr", 0x2194},     {"hearts", 0x2665},  {"hellip", 0x2026},
            {"iacute", 0x00ED},  {"icirc", 0x00EE},    {"iexcl", 0x00A1},   {"igrave", 0x00EC},
            {"image", 0x2111},   {"infin", 0x221E},    {"int", 0x222B},     {"iota", 0x03B9},
            {"iquest", 0x00BF},  {"isin", 0x2208},     {"iuml", 0x00EF},    {"kappa", 0x03BA},
            {"lArr", 0x21D0},    {"lambda", 0x03BB},   {"lang", 0x2329},    {"laquo", 0x00AB},
            {"larr", 0x2190},    {"lceil", 0x2308},    {"ldquo", 0x201C},   {"le", 0x2264},
            {"lfloor", 0x230A},  {"lowast", 0x2217},   {"loz", 0x25CA},     {"lrm", 0x200E},
            {"lsaquo", 0x2039},  {"lsquo", 0x2018},    {"macr", 0x00AF},    {"mdash", 0x2014},
            {"micro", 0x00B5},   {"middot", 0x00B7},   {"minus", 0x2212},   {"mu", 0x03BC},
            {"nabla", 0x2207},   {"nbsp", 0x00A0},     {"ndash", 0x2013},   {"ne", 0x2260},
            {"ni", 0x220B},      {"not", 0x00AC},      {"notin", 0x2209},   {"nsub", 0x2284},
            {"ntilde", 0x00F1},  {"nu", 0x03BD},       {"oacute", 0x00F3},  {"ocirc", 0x00F4},
            {"oelig", 0x0153},   {"ograve", 0x00F2},   {"oline", 0x203E},   {"omega", 0x03C9},
            {"omicron", 0x03BF}, {"oplus", 0x2295},    {"or", 0x2228},      {"ordf", 0x00AA},
            {"ordm", 0x00BA},    {"oslash", 0x00F8},   {"otilde", 0x00F5},  {"otimes", 0x2297},
            {"ouml", 0x00F6},    {"para", 0x00B6},     {"part", 0x2202},    {"permil", 0x2030},
            {"perp", 0x22A5},    {"phi", 0x03C6},      {"pi", 0x03C0},      {"piv", 0x03D6},
            {"plusmn", 0x00B1},  {"pound", 0x00A3},    {"prime", 0x2032},   {"prod", 0x220F},
            {"prop", 0x221D},    {"psi", 0x03C8},      {"rArr", 0x21D2},    {"radic", 0x221A},
            {"rang", 0x232A},    {"raquo", 0x00BB},    {"rarr", 0x2192},    {"rceil", 0x2309},
            {"rdquo", 0x201D},   {"real", 0x211C},     {"reg", 0x00AE},     {"rfloor", 0x230B},
            {"rho", 0x03C1},     {"rlm", 0x200F},      {"rsaquo", 0x203A},  {"rsquo", 0x2019},
            {"sbquo", 0x201A},   {"scaron", 0x0161},   {"sdot", 0x22C5},    {"sect", 0x00A7},
            {"shy", 0x00AD},     {"sigma", 0x03C3},    {"sigmaf", 0x03C2},  {"sim", 0x223C},
            {"spades", 0x2660},  {"sub", 0x2282},      {"sube", 0x2286},    {"sum", 0x2211},
            {"sup", 0x2283},     {"sup1", 0x00B9},     {"sup2", 0x00B2},    {"sup3", 0x00B3},
            {"supe", 0x2287},    {"szlig", 0x00DF},    {"tau", 0x03C4},     {"there4", 0x2234},
            {"theta", 0x03B8},   {"thetasym", 0x03D1}, {"thinsp", 0x2009},  {"thorn", 0x00FE},
            {"tilde", 0x02DC},   {"times", 0x00D7},    {"trade", 0x2122},   {"uArr", 0x21D1},
            {"uacute", 0x00FA},  {"uarr", 0x2191},     {"ucirc", 0x00FB},   {"ugrave", 0x00F9},
            {"uml", 0x00A8},     {"upsih", 0x03D2},    {"upsilon", 0x03C5}, {"uuml", 0x00FC},
            {"weierp", 0x2118},  {"xi", 0x03BE},       {"yacute", 0x00FD},  {"yen", 0x00A5},
            {"yuml", 0x00FF},    {"zeta", 0x03B6},     {"zwj", 0x200D},     {"zwnj", 0x200C},
        };
        // The table's names are ASCII, so a name outside Latin-1 cannot match one in any case.
        const QByteArray key = name.toLatin1();
        const auto* end = std::end(kEntities);
        // lower_bound needs the table sorted in strcmp byte order, with capitals before small
        // letters ("Aacute" before "aacute"). A new entity must go in that order.
        const auto* at = std::lower_bound(std::begin(kEntities), end, key,
                                          [](const Entity& e, const QByteArray& k) {
                                              return std::strcmp(e.name, k.constData()) < 0;
                                          });
        // lower_bound gives only the first name not less than the key; this equality test confirms
        // an exact match.
        if (at != end && key == at->name) return QString(QChar(at->code));
        return QStringLiteral(" ");
    }
};

// A reader that fetches nothing (QXmlStreamReader never loads external
// entities or DTDs) and caps what internal entities expand to.
class XmlReader : public QXmlStreamReader {
  public:
    explicit XmlReader(const std::string& bytes)
        : QXmlStreamReader(
              QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))) {
        setEntityResolver(&entities_);
        // Caps what internal entities may expand to at 4096 characters.
        setEntityExpansionLimit(4096);
    }
    // Local names are lowercased, so the tests below use lower-case names such as "navpoint" and
    // "ppr", whatever case the source uses.
    QString Name() const { return name().toString().toLower(); }
    // Attributes match by local name, whatever their prefix: epub:type is found as "type". An
    // attribute that is not there gives an empty string.
    QString Attribute(QStringView localName) const {
        for (const QXmlStreamAttribute& a : attributes()) {
            if (a.name() == localName) return a.value().toString();
        }
        return {};
    }
    std::string Error() const {
        return errorString().toStdString() + " (line " + std::to_string(lineNumber()) + ")";
    }

  private:
    HtmlEntities entities_;
};

bool hasToken(const QString& list, QStringView token) {
    // Tokens are separated by spaces and compared without regard to case, so "toc Landmarks" holds
    // "TOC".
    for (const auto& part : QStringView(list).split(u' ', Qt::SkipEmptyParts)) {
        if (part.compare(token, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------- EPUB parts

// The lines of a book as its parts are read.
class Lines {
  public:
    // Text is appended without any separator; spaces come only from the text itself or from the
    // caller.
    void Append(QStringView text) { current_ += text; }
    void Break() {
        // The line is collapsed before it is stored, and an empty one is not stored. Repeated
        // breaks therefore make no blank lines, and Count counts only lines that have words.
        const QString line = collapsed(current_);
        current_.clear();
        if (!line.isEmpty()) lines_.push_back(utf8(line));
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
    // "body" and "html" count as blocks, so each part starts and ends on a fresh line.
    return kBlocks.count(name) > 0;
}

bool isHeading(const QString& name) {
    // Names come in lowercased, so "H2" is a heading too.
    return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
}

// Elements whose words are not the book's: the head, scripts, styles, ruby
// readings, and page-break markers (their page numbers).
bool isSilent(const XmlReader& xml, const QString& name) {
    static const std::set<QString> kSilent = {"head",     "title", "script", "style", "template",
                                              "noscript", "rt",    "rp",     "desc"};
    if (kSilent.count(name) > 0) return true;
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        // epub:type is found by its local name "type", so an element marked as a page break is
        // silent whatever else its type lists.
        if (a.name() == u"type" && hasToken(a.value().toString(), u"pagebreak")) return true;
    }
    return false;
}

// Where a part's words went: its lines, and the line of each id in it.
struct PartPlace {
    // start is the part's first line, and end is one past its last. Each id maps to the line its
    // element's words begin on.
    int start = 0, end = 0;
    std::map<std::string, int> anchors;
};

// Reads one XHTML part onto `lines`; false with `error` set when it is not
// well-formed. A heading is always one line: a break or a block inside it is
// a space.
bool readXhtml(const std::string& bytes, Lines& lines, std::vector<TextHeading>& headings,
               PartPlace& place, std::string& error) {
    XmlReader xml(bytes);
    // depth counts open elements. silent counts the elements open inside a silent one, and pre the
    // nested pre elements. headingDepth is the depth of the open heading, or -1 when none is open.
    int depth = 0, silent = 0, pre = 0;
    int headingDepth = -1, headingLine = 0, headingLevel = 1;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Inside a silent element a start only deepens the count: no words, breaks or ids are
            // taken until it closes.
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
            // A heading inside another heading is not a new heading; its words join the outer
            // one's.
            if (isHeading(name) && !inHeading) {
                // The break comes first so the heading gets a line of its own. Count is then the
                // index that line will take.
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
            // After the break: an id leads to the line its element's words start.
            const QString id = xml.Attribute(u"id");
            // An id maps to the index of the next line to be stored. emplace keeps the first line
            // for an id the part repeats.
            if (!id.isEmpty()) place.anchors.emplace(utf8(id), lines.Count());
            if (name == u"pre") ++pre;
        } else if (token == QXmlStreamReader::EndElement) {
            if (silent > 0) {
                --silent;
                --depth;
                continue;
            }
            const QString name = xml.Name();
            // The heading ends at its own depth, not at a matching name, so only the element that
            // opened it can close it.
            if (depth == headingDepth) {
                lines.Break();
                // A heading without words stores no line and records no heading. Otherwise the
                // line at headingLine is the heading's text.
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
            // The guard keeps a stray closing pre from taking the count below zero.
            if (name == u"pre" && pre > 0) --pre;
            --depth;
        } else if (token == QXmlStreamReader::Characters && silent == 0) {
            const QStringView text = xml.text();
            // Inside pre, each newline breaks the line: "a\nb" gives two lines. Blank lines still
            // vanish, and spaces within a line are still collapsed.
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
    // This break flushes the words after the last block, even when parsing stopped at an error.
    lines.Break();
    // Lines read before an error stay in lines; the caller gives up on the book.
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
                // Only the outermost nav starts a new list; a nav nested inside one adds its links
                // to it.
                if (navDepth++ == 0) {
                    navs.emplace_back();
                    // The first nav whose type lists "toc" is kept, whatever its position among
                    // the navs.
                    if (tocNav < 0 && hasToken(xml.Attribute(u"type"), u"toc"))
                        tocNav = static_cast<int>(navs.size()) - 1;
                }
            } else if (name == u"a" && navDepth > 0 && linkDepth++ == 0) {
                title.clear();
                href = utf8(xml.Attribute(u"href"));
            } else if (name == u"ol" && navDepth > 0) {
                ++listDepth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.Name();
            if (name == u"nav" && navDepth > 0) {
                --navDepth;
            } else if (name == u"a" && linkDepth > 0 && --linkDepth == 0) {
                // The level is how many ol elements are open, at least 1: a link in the top list
                // is 1, and one in a list within it is 2.
                navs.back().push_back({collapsed(title), href, std::max(1, listDepth)});
            } else if (name == u"ol" && listDepth > 0) {
                --listDepth;
            }
        } else if (token == QXmlStreamReader::Characters && linkDepth > 0) {
            title += xml.text();
        }
    }
    if (navs.empty()) return {};
    // With no nav marked "toc", the document's first nav is used.
    return navs[tocNav >= 0 ? tocNav : 0];
}

// The entries of an EPUB 2 NCX's navigation map, in order.
std::vector<TocEntry> ncxEntries(const std::string& bytes) {
    XmlReader xml(bytes);
    std::vector<TocEntry> entries;
    // A stack of labels, one per open navPoint. The innermost label is the one a content element
    // takes.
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
                // An NCX puts navLabel before content, so the label is complete when its entry is
                // made. The level is how deep the navPoints are nested.
                entries.push_back({collapsed(labels.back()), utf8(xml.Attribute(u"src")),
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
    std::string ncxId;  // the spine's toc attribute
};

Package readPackage(const std::string& bytes, std::string& error) {
    XmlReader xml(bytes);
    Package package;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.Name();
        // A later item with an id already seen replaces the earlier one.
        if (name == u"item") {
            package.manifest[utf8(xml.Attribute(u"id"))] = {
                utf8(xml.Attribute(u"href")), LowerAscii(utf8(xml.Attribute(u"media-type"))),
                xml.Attribute(u"properties")};
        } else if (name == u"itemref") {
            package.spine.push_back(utf8(xml.Attribute(u"idref")));
        } else if (name == u"spine") {
            package.ncxId = utf8(xml.Attribute(u"toc"));
        }
    }
    // error is set only when the XML is malformed; items read up to that point are still returned.
    if (xml.hasError()) error = xml.Error();
    return package;
}

bool isXhtml(const ManifestItem& item) {
    static const std::set<std::string> kTypes = {"application/xhtml+xml", "text/html",
                                                 "text/x-oeb1-document"};
    if (kTypes.count(item.mediaType) > 0) return true;
    const std::string ext = extensionOf(item.href.substr(0, item.href.find_first_of("#?")));
    // The extension counts only when the item states no media type. An item typed as something
    // else is never read, whatever its name ends in.
    return item.mediaType.empty() && (ext == ".xhtml" || ext == ".html" || ext == ".htm");
}

// The entries that META-INF/encryption.xml says are encrypted.
std::set<std::string> encryptedEntries(Archive& zip) {
    std::set<std::string> names;
    std::string bytes, why;
    // A book with no encryption.xml has no encrypted entries.
    if (!zip.Read("META-INF/encryption.xml", bytes, why)) return names;
    XmlReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.Name() == u"cipherreference") {
            // URIs here are resolved from the archive's root, in the same form as the names
            // EpubText reads.
            if (auto name = resolveHref("", utf8(xml.Attribute(u"URI")))) names.insert(*name);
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
    // The manifest is a map, so items come in id order. The first item marked nav is taken, and
    // the loop ends there even when that item cannot be read.
    for (const auto& [id, item] : package.manifest) {
        if (!hasToken(item.properties, u"nav")) continue;
        if (auto name = resolveHref(packageFolder, item.href);
            name && zip.Read(*name, bytes, why)) {
            entries = navEntries(bytes);
            tocName = *name;
        }
        break;
    }
    // An NCX is tried when there is no nav or the nav gave no entries: first the spine's toc id,
    // then any item of the NCX media type.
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
        // A table's hrefs are relative to the table's own folder, not the package's.
        const auto name = resolveHref(folderOf(tocName), entry.href);
        if (!name || entry.title.isEmpty()) continue;
        const auto place = places.find(*name);
        if (place == places.end()) continue;
        int line = place->second.start;
        // A link without a fragment, or to an id not seen, leads to the part's first line; empty
        // ids were never stored, so an empty fragment finds none.
        const auto anchor = place->second.anchors.find(fragmentOf(entry.href));
        if (anchor != place->second.anchors.end()) line = anchor->second;
        // A link to a part that gave no lines, or to an id past its part's last line, makes no
        // heading.
        if (line >= place->second.end) continue;
        // An entry that would lead back before the last heading is skipped, keeping reading order.
        // An entry at the same line is kept, so two titles can share a line.
        if (!headings.empty() && line < headings.back().line) continue;
        headings.push_back({line, utf8(entry.title), entry.level});
    }
    return headings;
}

// ---------------------------------------------------------------- PDF lines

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
    // A roman number must be all one case: "iv" and "IV" count, "Iv" does not. Digits have no
    // case, so "12" passes.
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
    // Heights count as similar within a fifth of the taller one: 10 and 8.5 are similar, while 10
    // and 7.9 are not.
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

QString joinWrapped(const QString& line, const QString& next) {
    if (line.isEmpty()) return next;
    if (next.isEmpty()) return line;
    const QChar last = line.back();
    // A soft hyphen at the line's end is dropped and the two parts joined with no space.
    if (last == QChar(0x00AD)) return line.chopped(1) + next;
    const bool hyphen = last == u'-' || last == QChar(0x2010);
    // A hyphen after a letter goes when the next line starts in lower case ("exam-" and "ple" give
    // "example") and stays before a capital ("Anglo-" and "Saxon" give "Anglo-Saxon").
    if (hyphen && line.size() >= 2 && line[line.size() - 2].isLetter())
        return (next.front().isLower() ? line.chopped(1) : line) + next;
    // A dash at the end of a line runs on into the next word without a space.
    if (last == QChar(0x2014) || last == QChar(0x2013)) return line + next;
    return line + u' ' + next;
}

// Poppler's own conversion opens iconv for every word; its UTF-16 is converted here.
std::string utf8Of(const poppler::ustring& text) {
    // poppler::ustring holds 16-bit UTF-16 units, so its data can be read as char16_t.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()),
                              static_cast<qsizetype>(text.size()))
        .toStdString();
}

// A page's words made lines. The words come in poppler's reading order (the
// order of its text flows, so one column's lines before the next column's); a
// word starts a new line when it is not level with the word before it or lies
// to its left. A line's height is its tallest word's, so a raised footnote mark
// does not make it taller.
PdfPage pageLines(const poppler::page& page) {
    PdfPage lines;
    bool spaceAfter = false;
    poppler::rectf previous;
    double tallest = 0;
    for (const poppler::text_box& word : page.text_list()) {
        const std::string text = utf8Of(word.text());
        if (text.empty()) continue;
        const poppler::rectf box = word.bbox();
        const double middle = box.y() + box.height() / 2;
        const double previousMiddle = previous.y() + previous.height() / 2;
        // Words are level when either one's vertical middle lies within the other's box, so a
        // taller or a raised word still joins the line.
        const bool level = (middle >= previous.y() && middle <= previous.bottom()) ||
                           (previousMiddle >= box.y() && previousMiddle <= box.bottom());
        // The first word always starts a line, because lines is empty. A word to the left of the
        // last one starts a new line even at the same height.
        if (!lines.empty() && level && box.x() >= previous.x()) {
            PdfLine& line = lines.back();
            // Whether a space goes in is taken from the word before, as poppler reports it.
            if (spaceAfter) line.text += ' ';
            line.text += text;
            line.left = std::min(line.left, box.x());
            line.right = std::max(line.right, box.right());
            // Only a word taller than any so far moves the line's top and bottom. tallest is reset
            // when each new line starts.
            if (box.height() > tallest) {
                tallest = box.height();
                line.top = box.y();
                line.bottom = box.bottom();
            }
        } else {
            lines.push_back({box.x(), box.y(), box.right(), box.bottom(), text});
            tallest = box.height();
        }
        spaceAfter = word.has_space_after();
        previous = box;
    }
    return lines;
}

// Swallows poppler's messages so they do not reach the program's output.
void quiet(const std::string&, void*) {}

// ---------------------------------------------------------------- word processors

struct WordStyle {
    QString name;
    QString basedOn;
    int outline = -1;  // w:outlineLvl, -1 when the style sets none
};

int outlineLevel(const QString& value) {
    bool ok = false;
    const int level = value.toInt(&ok);
    // A value that is not a number counts as no level at all.
    return ok ? level : -1;
}

// "heading 3" (a style's name) or "Heading3" (its id) -> 2; -1 for any other.
int headingNameLevel(const QString& name) {
    static const QRegularExpression kHeading(QStringLiteral("^heading\\s*([1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto match = kHeading.match(name.trimmed());
    // Levels are counted from 0, as w:outlineLvl counts them: "heading 1" and "Heading1" both give
    // 0.
    return match.hasMatch() ? match.captured(1).toInt() - 1 : -1;
}

// A paragraph style's outline level: its own, else that of a style called
// "heading N", else its base style's; a short chain, so a loop cannot hang it.
int styleLevel(const std::map<QString, WordStyle>& styles, const QString& id) {
    QString current = id;
    // At most 16 steps, so a cycle of base styles ends with -1 instead of looping.
    for (int step = 0; step < 16 && !current.isEmpty(); ++step) {
        const auto style = styles.find(current);
        // An id with no record still counts by its own name when it is the paragraph's own
        // ("Heading2" gives 1). A base style without a record ends the chain with -1.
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
    // A document without styles.xml has no styles; paragraphs are then judged by their own levels
    // and their style ids' names.
    if (!zip.Read("word/styles.xml", bytes, why)) return styles;
    XmlReader xml(bytes);
    WordStyle* style = nullptr;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Checked before the start-only filter below, so a style's end stops later elements from
        // setting its fields.
        if (token == QXmlStreamReader::EndElement && xml.Name() == u"style") style = nullptr;
        if (token != QXmlStreamReader::StartElement) continue;
        const QString name = xml.Name();
        if (name == u"style") {
            // Styles are keyed by styleId; a repeated id updates the same record.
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
        throw unreadable("the document's word/document.xml cannot be read: " + why);
    const std::map<QString, WordStyle> styles = wordStyles(zip);
    struct Paragraph {
        QString style;
        int outline = -1;
        QString text;
    };
    std::vector<Paragraph> open;  // a text box's paragraphs sit inside another's
    std::vector<TextHeading> titles;
    XmlReader xml(bytes);
    int skipped = 0, properties = 0, run = 0;
    bool inText = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.Name();
            // Everything inside mc:Fallback is skipped, its depth counted so its end comes out
            // right.
            if (skipped > 0 || name == u"fallback") {  // mc:Fallback repeats mc:Choice
                ++skipped;
                continue;
            }
            if (name == u"p") {
                // A paragraph inside another, as in a text box, is its own entry, and its words do
                // not join the outer one's.
                open.emplace_back();
            } else if (open.empty()) {
                // Elements outside any paragraph are ignored.
                continue;
            } else if (name == u"ppr") {
                ++properties;
            } else if (name == u"pstyle" && properties > 0) {
                // A style or level counts only inside paragraph properties.
                open.back().style = xml.Attribute(u"val");
            } else if (name == u"outlinelvl" && properties > 0) {
                open.back().outline = outlineLevel(xml.Attribute(u"val"));
            } else if (name == u"r") {
                ++run;
            } else if (name == u"t" && run > 0) {
                // Only w:t inside a run is text, so field codes and other elements add nothing.
                inText = true;
            } else if ((name == u"tab" || name == u"br" || name == u"cr") && run > 0) {
                open.back().text += u' ';
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (skipped > 0) {
                --skipped;
                continue;
            }
            const QString name = xml.Name();
            if (name == u"p" && !open.empty()) {
                const Paragraph paragraph = std::move(open.back());
                open.pop_back();
                // The paragraph's own outline level wins over its style's.
                const int level = paragraph.outline >= 0 ? paragraph.outline
                                                         : styleLevel(styles, paragraph.style);
                const QString title = collapsed(paragraph.text);
                // Levels 0 to 8 become heading levels 1 to 9; anything higher is not a heading.
                if (level >= 0 && level <= 8 && !title.isEmpty())
                    titles.push_back({0, utf8(title), level + 1});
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
    // A parse error anywhere throws, and the titles found so far are dropped.
    if (xml.hasError())
        throw unreadable("the document's word/document.xml cannot be read: " + xml.Error());
    return titles;
}

std::vector<TextHeading> odtHeadings(Archive& zip) {
    std::string bytes, why;
    if (!zip.Read("content.xml", bytes, why))
        throw unreadable("the document's content.xml cannot be read: " + why);
    // Notes, comments, deleted text and list numbers are not the heading's title.
    static const std::set<QString> kSkipped = {"note", "annotation", "tracked-changes", "number"};
    std::vector<TextHeading> titles;
    XmlReader xml(bytes);
    // heading counts nested text:h elements, and only the outermost one sets the title and level.
    // skipped counts depth inside left-out elements.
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
                    // A missing or zero outline-level gives level 1.
                    level = std::max(1, xml.Attribute(u"outline-level").toInt());
                }
            } else if (heading > 0 && (name == u"s" || name == u"tab" || name == u"line-break")) {
                // text:s, text:tab and text:line-break each add one space; collapsing afterwards
                // makes any run one space.
                title += u' ';
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (skipped > 0) {
                --skipped;
            } else if (xml.Name() == u"h" && heading > 0 && --heading == 0) {
                const QString text = collapsed(title);
                if (!text.isEmpty()) titles.push_back({0, utf8(text), level});
            }
        } else if (token == QXmlStreamReader::Characters && heading > 0 && skipped == 0) {
            title += xml.text();
        }
    }
    if (xml.hasError())
        throw unreadable("the document's content.xml cannot be read: " + xml.Error());
    return titles;
}

}  // namespace

// ---------------------------------------------------------------- EPUB

BookText EpubText(const std::string& path) {
    Archive zip(path, "the EPUB");
    std::string bytes, why;
    const std::string containerName = "META-INF/container.xml";
    // Checked apart from reading, so a missing container gets a reason of its own.
    if (!zip.Holds(containerName))
        throw unreadable("the EPUB has no package (META-INF/container.xml)");
    if (!zip.Read(containerName, bytes, why))
        throw unreadable("the EPUB's " + containerName + " cannot be read: " + why);
    std::string packageName;
    {
        XmlReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.Name() != u"rootfile")
                continue;
            const std::string fullPath = utf8(xml.Attribute(u"full-path"));
            const bool package = xml.Attribute(u"media-type") == u"application/oebps-package+xml";
            // The first rootfile with a path is kept until one typed as an OEBPS package is found,
            // which replaces it and ends the search.
            if (!fullPath.empty() && (packageName.empty() || package)) {
                // A path leading out of the archive leaves the name found before, if any.
                if (auto name = resolveHref("", fullPath)) packageName = *name;
                if (package) break;
            }
        }
        // A parse error counts only when no package has been named yet.
        if (xml.hasError() && packageName.empty())
            throw unreadable("the EPUB's " + containerName + " cannot be read: " + xml.Error());
    }
    if (packageName.empty()) throw unreadable("the EPUB's " + containerName + " names no package");
    if (!zip.Read(packageName, bytes, why))
        throw unreadable("the EPUB's package \"" + packageName + "\" cannot be read: " + why);
    std::string error;
    const Package package = readPackage(bytes, error);
    if (!error.empty())
        throw unreadable("the EPUB's package \"" + packageName + "\" cannot be read: " + error);
    if (package.spine.empty())
        throw unreadable("the EPUB's package \"" + packageName + "\" lists no parts to read");

    const std::string packageFolder = folderOf(packageName);
    // The encrypted names are read once, before any part.
    const std::set<std::string> encrypted = encryptedEntries(zip);
    Lines lines;
    std::vector<TextHeading> headings;
    std::map<std::string, PartPlace> places;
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
            throw unreadable("the EPUB's spine names \"" + idref +
                             "\", which its package does not hold");
        // The table of contents is the book's navigation, not its words.
        if (hasToken(item->second.properties, u"nav") || !isXhtml(item->second)) continue;
        const auto name = resolveHref(packageFolder, item->second.href);
        if (!name)
            throw unreadable("the EPUB's part \"" + item->second.href +
                             "\" cannot be read: its name leads out of the book");
        // The same file reached under another id counts as a repeat, like a repeated idref.
        if (places.count(*name) > 0) {  // the same file under another id
            ++repeated;
            continue;
        }
        // Only an encrypted part that would be read fails the book; encrypted fonts or images do
        // not.
        if (encrypted.count(*name) > 0)
            throw unreadable("the EPUB is protected by DRM (its text is encrypted)");
        if (!zip.Read(*name, bytes, why))
            throw unreadable("the EPUB's part \"" + *name + "\" cannot be read: " + why);
        PartPlace place;
        // start is set before the part is read and end after. A part that gave no lines has start
        // equal to end, and tocHeadings skips links to it.
        place.start = lines.Count();
        if (!readXhtml(bytes, lines, headings, place, error))
            throw unreadable("the EPUB's part \"" + *name + "\" cannot be read: " + error);
        place.end = lines.Count();
        places.emplace(*name, std::move(place));
    }
    // The table of contents is used only when no part marked a heading with h1 to h6.
    if (headings.empty()) headings = tocHeadings(zip, packageFolder, package, places);
    BookText book;
    // One "\n" after each line, so a heading's line index counts lines of book.text from 0.
    for (const std::string& line : lines.All()) book.text += line + "\n";
    book.headings = std::move(headings);
    if (repeated > 0) {
        book.notes.push_back("its spine lists " + std::to_string(repeated) +
                             (repeated == 1 ? " part" : " parts") +
                             " again; each part was read once");
    }
    return book;
}

// ---------------------------------------------------------------- PDF

std::vector<PdfPage> WithoutRunningLines(std::vector<PdfPage> pages) {
    // A page's running lines are those in its top band (lines whose middle lies
    // within the height of its topmost line) or its bottom band (likewise for
    // its lowest line). One is dropped when it is only a page number (arabic or
    // roman, perhaps between dashes or brackets), or when its text without
    // digits stands in the same band at about the same height (within its own
    // line's height) on at least 3 pages and on at least half of all pages.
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
    // A set per page, so a line found in both bands on a page with few lines is dropped only once.
    std::vector<std::set<size_t>> dropped(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages[p];
        if (page.empty()) continue;
        const auto byTop = [](const PdfLine& a, const PdfLine& b) { return a.top < b.top; };
        const auto byBottom = [](const PdfLine& a, const PdfLine& b) {
            return a.bottom < b.bottom;
        };
        // The top band lies between the highest line's top and bottom, and the bottom band between
        // the lowest line's.
        const PdfLine& highest = *std::min_element(page.begin(), page.end(), byTop);
        const PdfLine& lowest = *std::max_element(page.begin(), page.end(), byBottom);
        // The smallest step down from a line to the next row.
        std::vector<double> tops;
        for (const PdfLine& line : page) tops.push_back(line.top);
        std::sort(tops.begin(), tops.end());
        double pitch = 0;
        for (size_t k = 1; k < tops.size(); ++k) {
            const double step = tops[k] - tops[k - 1];
            // Steps of half the top line's height or less are words of one row set at slightly
            // different tops. Tops 100, 101, 114, 128 with a height of 12 give steps 1 (ignored),
            // 13 and 14, so the pitch is 13.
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
                // The nearest line more than half this line's height away, looking below for the
                // top band and above for the bottom band.
                if (step > heightOf(line) / 2 && (gap < 0 || step < gap)) gap = step;
            }
            // With no neighbour or no pitch the line is not body. With a pitch of 13, a gap of 19
            // still counts and a gap of 20 does not.
            if (gap < 0 || pitch == 0 || gap > 1.5 * pitch) return false;
            // A line at least 85% as wide as the page's widest line, or one that ends a sentence,
            // reads as body text.
            return line.right - line.left >= 0.85 * widest || endsSentence(qstr(line.text));
        };
        for (size_t k = 0; k < page.size(); ++k) {
            const PdfLine& line = page[k];
            const double middle = (line.top + line.bottom) / 2;
            // A line can lie in both bands on a sparse page, so both are tried.
            for (const bool top : {true, false}) {
                const PdfLine& edge = top ? highest : lowest;
                if (middle < edge.top || middle > edge.bottom) continue;
                const QString text = qstr(line.text);
                // A page number is dropped straight away, however few pages have one.
                if (isPageNumber(text)) {
                    dropped[p].insert(k);
                    continue;
                }
                QString key = text;
                // Digits are taken out, so running heads that differ only in their page numbers
                // share one key. The key also holds the band.
                key.remove(QRegularExpression(QStringLiteral("\\d")));
                key = collapsed(key);
                if (!key.isEmpty()) {
                    byText[{top, key}].push_back(
                        {p, k, top, line.top, heightOf(line), bodyLine(line, top)});
                }
            }
        }
    }
    for (auto& [key, candidates] : byText) {
        // A first filter on the count of lines: at least 3, and at least half as many as there are
        // pages. On 10 pages a key needs 5 lines; the pages are counted below.
        if (candidates.size() < 3 || candidates.size() * 2 < pages.size()) continue;
        // By height on the page, so the lines near one are a run found by halving;
        // a running line stands at one height on every page, so the count of
        // pages near it is found once for all of them.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.y < b.y; });
        std::map<std::pair<double, double>, size_t> pagesNear;
        std::vector<size_t> stamp(pages.size(), SIZE_MAX);
        for (size_t k = 0; k < candidates.size(); ++k) {
            const Candidate& c = candidates[k];
            // A body line is never dropped, but it still counts toward other candidates' pages.
            if (c.body) continue;
            // Candidates at the same height and with the same line height share one count, worked
            // out once.
            auto [at, added] = pagesNear.emplace(std::make_pair(c.y, c.height), 0);
            if (added) {
                // The lines whose heights lie within this line's own height above or below it,
                // found from the sorted order.
                const auto from =
                    std::lower_bound(candidates.begin(), candidates.end(), c.y - c.height,
                                     [](const Candidate& a, double y) { return a.y < y; });
                for (auto other = from; other != candidates.end() && other->y <= c.y + c.height;
                     ++other) {
                    // stamp marks the pages already counted for candidate k, so a page with two
                    // nearby lines counts once.
                    if (stamp[other->page] != k) ++at->second;
                    stamp[other->page] = k;
                }
            }
            const size_t on = at->second;
            // On 10 pages, a line with matches near it on 5 or more pages is dropped.
            if (on >= 3 && on * 2 >= pages.size()) dropped[c.page].insert(c.line);
        }
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        // Erased from the highest index down, so the indexes still to be erased stay valid.
        for (auto k = dropped[p].rbegin(); k != dropped[p].rend(); ++k)
            pages[p].erase(pages[p].begin() + static_cast<long>(*k));
    }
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
    // Heights are rounded to whole units for the key, so 11.6 and 12.4 share the key 12.
    auto heightKey = [](const PdfLine& line) { return std::lround(heightOf(line)); };
    for (const PdfPage& page : pages) {
        for (size_t k = 1; k < page.size(); ++k) {
            const PdfLine &a = page[k - 1], &b = page[k];
            const double step = b.top - a.top;
            // Only consecutive lines of similar height that are more than half a line apart give a
            // pitch; a step back up to a new column is negative and is skipped.
            if (!similarHeight(a, b) || step <= heightOf(a) / 2) continue;
            auto [at, added] = pitch.emplace(heightKey(a), step);
            // The smallest step for each height is kept as that height's usual pitch.
            if (!added) at->second = std::min(at->second, step);
        }
    }
    std::vector<std::string> paragraphs;
    QString paragraph;
    auto finish = [&] {
        const QString text = collapsed(paragraph);
        if (!text.isEmpty()) paragraphs.push_back(utf8(text));
        paragraph.clear();
    };
    const PdfLine* previous = nullptr;
    const PdfPage* previousPage = nullptr;
    QString previousText;
    bool previousShort = false;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page) {
            // Ligatures are expanded before collapsing. A line without words is skipped and leaves
            // the previous line as it was.
            const QString text = collapsed(withoutLigatures(qstr(line.text)));
            if (text.isEmpty()) continue;
            if (previous != nullptr) {
                bool ends = !similarHeight(*previous, line);
                const bool below =
                    previousPage == &page && line.top > previous->top + heightOf(*previous) / 2;
                if (!below) {
                    // At a new page or column the paragraph goes on unless the previous line ended
                    // a sentence or the heights differ.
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
            // Joining mends words broken across lines and puts a space between the rest.
            paragraph = joinWrapped(paragraph, text);
            double columnLeft = line.left, columnRight = line.right;
            // The column is the span of every line on the page of similar height that overlaps
            // this line across.
            for (const PdfLine& other : page) {
                if (other.left < line.right && line.left < other.right &&
                    similarHeight(other, line)) {
                    columnLeft = std::min(columnLeft, other.left);
                    columnRight = std::max(columnRight, other.right);
                }
            }
            // With a column from 0 to 400, a line that stops before 340 is short.
            previousShort = line.right < columnRight - 0.15 * (columnRight - columnLeft);
            // The pointer stays valid, because pages is held by const reference and never changes
            // here.
            previous = &line;
            previousPage = &page;
            previousText = text;
        }
    }
    // The last paragraph has no line after it to end it.
    finish();
    return paragraphs;
}

std::string JoinWrappedLines(const std::string& line, const std::string& next) {
    return utf8(joinWrapped(qstr(line), qstr(next)));
}

std::vector<TextHeading> MatchHeadings(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& titles) {
    std::vector<TextHeading> leveled;
    // Bare titles all get level 1.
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
    std::map<QString, std::vector<size_t>> places;
    for (size_t k = 0; k < lines.size(); ++k) {
        // A line more than twice the longest title's length plus 32 bytes cannot equal any title
        // once collapsed, so it is not indexed. With a longest title of 40 bytes, lines over 112
        // bytes are skipped.
        if (lines[k].size() <= 2 * longest + 32)
            places[collapsed(qstr(lines[k])).toCaseFolded()].push_back(k);
    }
    size_t from = 0;
    for (const TextHeading& title : titles) {
        // Titles and lines are compared collapsed and case-folded, so "CHAPTER  ONE" matches
        // "Chapter One".
        const QString wanted = collapsed(qstr(title.title)).toCaseFolded();
        if (wanted.isEmpty()) continue;
        const auto found = places.find(wanted);
        if (found == places.end()) continue;
        // Each list of places ascends, since lines were indexed in order. lower_bound finds the
        // title's first place at or after from, so the headings stay in order, and a title that
        // appears twice takes two successive places.
        const auto at = std::lower_bound(found->second.begin(), found->second.end(), from);
        // A title not found after the last match is skipped, and from stays where it was.
        if (at == found->second.end()) continue;
        // The heading takes the line's own words, not the title's form of them.
        headings.push_back({static_cast<int>(*at), lines[*at], title.level});
        from = *at + 1;
    }
    return headings;
}

BookText PdfText(const std::string& path) {
    // The PDF's size is capped by kMaxPdfBytes.
    const InputFile file(path, "the PDF", kMaxPdfBytes);
    // This sets poppler's message handler for the whole process, not just this document.
    poppler::set_debug_error_function(quiet, nullptr);
    // Poppler opens the file already open here, whatever is at the path meanwhile.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(file.Path()));
    if (!document) throw unreadable("the PDF cannot be read");
    if (document->is_locked()) throw unreadable("the PDF is protected by a password");
    const int count = document->pages();
    // A document that reports no pages is treated as unreadable.
    if (count <= 0) throw unreadable("the PDF cannot be read");
    std::vector<PdfPage> pages;
    pages.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        std::unique_ptr<poppler::page> page(document->create_page(k));
        // A page poppler cannot make stays as an empty page, so the page count in
        // WithoutRunningLines is not changed.
        pages.push_back(page ? pageLines(*page) : PdfPage{});
    }
    const std::vector<std::string> paragraphs =
        PdfParagraphs(WithoutRunningLines(std::move(pages)));
    // No paragraphs at all means no text was found, as with pages that hold only images.
    if (paragraphs.empty()) throw unreadable("no speakable text (the PDF holds only page images)");
    BookText book;
    // One paragraph per line, so the line indexes MatchHeadings gives are lines of book.text.
    for (const std::string& paragraph : paragraphs) book.text += paragraph + "\n";
    // The outline is read from the same descriptor as the text.
    PdfOutline outline = ReadPdfOutline(file.fd());
    book.headings = MatchHeadings(paragraphs, outline.entries);
    book.notes = std::move(outline.notes);
    return book;
}

// ---------------------------------------------------------------- the rest

std::vector<std::string> WordHeadingTitles(const std::string& path) {
    std::vector<std::string> titles;
    // Keeps only the titles, dropping their levels.
    for (const TextHeading& h : WordHeadings(path)) titles.push_back(h.title);
    return titles;
}

std::vector<TextHeading> WordHeadings(const std::string& path) {
    Archive zip(path, "the document");
    // word/document.xml is looked for first, so an archive holding both files is read as Word.
    if (zip.Holds("word/document.xml")) return docxHeadings(zip);
    if (zip.Holds("content.xml")) return odtHeadings(zip);
    throw unreadable("the document is neither a Word (.docx) nor an OpenDocument (.odt) text");
}

BookKind BookKindOf(const std::string& path) {
    std::string head;
    try {
        head = InputFile(path, "the document", kAnySize).Read(0, 5);
    } catch (const Failure&) {
    }
    if (head == "%PDF-") return BookKind::kPdf;
    if (head.rfind("PK\3\4", 0) == 0) {
        try {
            Archive zip(path, "the file");
            std::string mimetype, why;
            // Here only EPUB is found from the mimetype entry; other ZIP files go on to the
            // extension.
            if (zip.FirstName() == "mimetype" && zip.Read("mimetype", mimetype, why) &&
                collapsed(qstr(mimetype)) == u"application/epub+zip")
                return BookKind::kEpub;
        } catch (const Failure&) {
        }
    }
    const std::string ext = extensionOf(path);
    // The extension is lowercased, so ".MD" counts as Markdown.
    if (ext == ".md" || ext == ".markdown") return BookKind::kMarkdown;
    if (ext == ".epub") return BookKind::kEpub;
    if (ext == ".pdf") return BookKind::kPdf;
    return BookKind::kOther;
}

}  // namespace quillon
