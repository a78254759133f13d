#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/pdf_writer.h"
#include "support/temp_dir.h"

namespace quillon::test {

// The three-chapter book's lines: each chapter's title, then its two paragraphs.
inline const std::vector<std::string>& BookLines() {
    static const std::vector<std::string> lines = {
        "Chapter One",
        "The morning was cold and the river ran fast under the old stone bridge. Anna walked to "
        "the market with a basket of apples and a loaf of bread, and she stopped to watch the "
        "boats go by on the water.",
        "She met her brother near the shop of the baker. They talked about the long winter and "
        "the price of bread in the town, and then they walked home together along the road.",
        "Chapter Two",
        "In the afternoon the wind turned and clouds came in from the sea. The fishermen pulled "
        "their boats high onto the sand and tied them to the posts before the rain began.",
        "Anna sat by the window and read a letter from her aunt. The letter spoke of a journey "
        "to the mountains in the spring, of snow on the high roads and of a house by a lake.",
        "Chapter Three",
        "At night the storm broke over the valley. Rain beat on the roof and the lamps flickered "
        "in every house along the street, and nobody in the town slept until the early hours.",
        "By morning the sky was clear again. The children ran outside to look at the fallen "
        "branches and the swollen river, and the old men sat in the sun and talked of storms.",
    };
    return lines;
}

inline std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The paragraphs of the PDF with a running header: long enough to wrap over
// several lines and to fill at least three small pages, one sentence each.
inline std::vector<std::string> RunningParagraphs() {
    std::vector<std::string> paragraphs;
    for (int k = 1; k <= 24; ++k) {
        paragraphs.push_back("Paragraph " + std::to_string(k) +
                             " goes on, with commas and plain words, past the fields and the "
                             "farms, through the town and over the hills, until it comes at last "
                             "to its own quiet end.");
    }
    return paragraphs;
}

inline std::vector<std::string> ColumnParagraphs() {
    std::vector<std::string> paragraphs;
    for (int k = 1; k <= 60; ++k) {
        paragraphs.push_back("Paragraph " + std::to_string(k) +
                             " says a few words about the weather and the sea and the town.");
    }
    return paragraphs;
}

// Paragraphs in Arabic and in Hebrew (one with a number and a Latin word in
// it), right to left, and an English one with Arabic words: a sentence each.
inline std::vector<std::string> RightToLeftParagraphs() {
    return {
        "مرحبا بالعالم "
        "الجميل.",
        "שלום עולם יפה 2026 "
        "מאוד Quillon טוב.",
        "He said \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 to us."};
}

// A 24-bit BMP of a black box on white, for a page that is only a picture.
inline std::string BoxBitmap(int width, int height) {
    const int row = (width * 3 + 3) & ~3;
    std::string bmp;
    auto le = [&bmp](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) bmp += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    bmp += "BM";
    le(54 + row * height, 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(width, 4);
    le(height, 4);
    le(1, 2);
    le(24, 2);
    le(0, 4);
    le(row * height, 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool box =
                x > width / 8 && x < width * 7 / 8 && y > height / 8 && y < height * 7 / 8;
            bmp.append(3, box ? '\0' : '\xff');
        }
        bmp.append(static_cast<size_t>(row - width * 3), '\0');
    }
    return bmp;
}

// A flat OpenDocument text: `pageLayout` completes its page's properties,
// `master` goes in its master page (a header, a footer), `body` in its text.
inline std::string FlatOdt(const std::string& pageLayout, const std::string& master,
                           const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.3cm"/></style:style>
<style:style style:name="RightToLeft" style:family="paragraph"><style:paragraph-properties style:writing-mode="rl-tb" fo:text-align="end"/></style:style>
<style:page-layout style:name="Page"><style:page-layout-properties )" +
           pageLayout + R"(</style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="Page">)" +
           master + R"(</style:master-page></office:master-styles>
<office:body><office:text>)" +
           body + "</office:text></office:body></office:document>\n";
}

inline void RunOffice(const std::string& profile, const QStringList& args) {
    QProcess office;
    office.start("soffice",
                 QStringList{"--headless", "--norestore",
                             QString::fromStdString("-env:UserInstallation=file://" + profile)} +
                     args);
    office.waitForFinished(-1);
}

// Writes the sources and has the word processor make the documents from them.
inline void MakeBookFixtures(const std::filesystem::path& folder,
                             const std::vector<std::pair<std::string, std::string>>& sources) {
    for (const auto& [name, bytes] : sources) std::ofstream(folder / "src" / name) << bytes;
    const std::string profile = (folder / "profile").string();
    const auto out = QString::fromStdString(folder.string());
    const auto src = [&](const std::string& name) {
        return QString::fromStdString((folder / "src" / name).string());
    };
    // Writer reads HTML as a text document (not a web page) with this filter,
    // so its EPUB, Word and PDF filters all apply.
    const QString html = "--infilter=HTML (StarWriter)";
    for (const char* format : {"odt", "epub", "docx"})
        RunOffice(profile, {html, "--convert-to", format, "--outdir", out, src("book.html")});
    RunOffice(profile,
              {"--convert-to", "pdf", "--outdir", out, out + "/book.odt", src("running.fodt"),
               src("columns.fodt"), src("images.fodt"), src("rtl.fodt")});
    RunOffice(profile, {"--convert-to",
                        "pdf:writer_pdf_Export:{\"EncryptFile\":{\"type\":\"boolean\",\"value\":"
                        "\"true\"},\"DocumentOpenPassword\":{\"type\":\"string\",\"value\":"
                        "\"secret\"}}",
                        "--outdir", out, src("secret.fodt")});
    std::filesystem::remove_all(profile);
}

// Documents the word processor made from files written here: book.epub,
// book.pdf, book.docx and book.odt of the three-chapter book; running.pdf (a
// running header and page numbers), columns.pdf (two columns), images.pdf (a
// picture alone), rtl.pdf (Arabic and Hebrew) and secret.pdf (a password). Made once per build tree
// and kept until their sources change, since every test runs in a process of its own and a
// conversion takes seconds; a lock keeps tests run side by side from making them twice.
inline std::string BookFixture(const std::string& name) {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        std::string book =
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
            "<title>A Small Book</title></head><body>\n";
        for (const std::string& line : BookLines()) {
            const char* tag = line.rfind("Chapter ", 0) == 0 ? "h1" : "p";
            book += std::string("<") + tag + ">" + line + "</" + tag + ">\n";
        }
        book += "</body></html>\n";
        std::string running, columns;
        for (const std::string& p : RunningParagraphs())
            running += "<text:p text:style-name=\"Body\">" + p + "</text:p>\n";
        for (const std::string& p : ColumnParagraphs()) columns += "<text:p>" + p + "</text:p>\n";
        std::string rtl;
        // Paragraphs that begin with a Hebrew or Arabic letter run right to left.
        for (const std::string& p : RightToLeftParagraphs()) {
            const bool hebrewOrArabic = static_cast<unsigned char>(p[0]) >= 0xD6;
            rtl += (hebrewOrArabic ? "<text:p text:style-name=\"RightToLeft\">" : "<text:p>") + p +
                   "</text:p>\n";
        }
        const std::string a5 =
            R"(fo:page-width="14.8cm" fo:page-height="21cm" fo:margin-top="1.5cm" )"
            R"(fo:margin-bottom="1.5cm" fo:margin-left="2cm" fo:margin-right="2cm"/>)";
        const std::string a4Columns =
            R"(fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" )"
            R"(fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm">)"
            R"(<style:columns fo:column-count="2" fo:column-gap="1cm"/></style:page-layout-properties>)";
        const std::string picture =
            QByteArray::fromStdString(BoxBitmap(240, 160)).toBase64().toStdString();
        const std::vector<std::pair<std::string, std::string>> sources = {
            {"book.html", book},
            {"running.fodt",
             FlatOdt(a5,
                     "<style:header><text:p>My Book</text:p></style:header><style:footer><text:p>"
                     "<text:page-number text:select-page=\"current\">1</text:page-number>"
                     "</text:p></style:footer>",
                     running)},
            {"columns.fodt", FlatOdt(a4Columns, "", columns)},
            {"images.fodt",
             FlatOdt(a5, "",
                     "<text:p><draw:frame draw:name=\"Box\" text:anchor-type=\"as-char\" "
                     "svg:width=\"8cm\" svg:height=\"5cm\"><draw:image><office:binary-data>" +
                         picture + "</office:binary-data></draw:image></draw:frame></text:p>")},
            {"secret.fodt", FlatOdt(a5, "", "<text:p>A secret page.</text:p>")},
            {"rtl.fodt", FlatOdt(a5, "", rtl)},
        };
        std::string all;
        for (const auto& [file, bytes] : sources) all += file + '\0' + bytes + '\0';
        const fs::path root = fs::read_symlink("/proc/self/exe").parent_path() / "book-fixtures";
        const fs::path made = root / std::to_string(std::hash<std::string>{}(all));
        fs::create_directories(root);
        const int lock = ::open((root / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ::flock(lock, LOCK_EX);
        if (!fs::exists(made / "complete")) {
            for (const auto& old : fs::directory_iterator(root)) {
                if (old.is_directory()) fs::remove_all(old.path());
            }
            fs::create_directories(made / "src");
            MakeBookFixtures(made, sources);
            bool complete = true;
            for (const char* file :
                 {"book.epub", "book.pdf", "book.docx", "book.odt", "running.pdf", "columns.pdf",
                  "images.pdf", "secret.pdf", "rtl.pdf"})
                complete = complete && fs::exists(made / file);
            if (complete) std::ofstream(made / "complete") << "made by soffice\n";
        }
        ::flock(lock, LOCK_UN);
        ::close(lock);
        return made;
    }();
    const fs::path file = folder / name;
    EXPECT_TRUE(fs::exists(file)) << "soffice did not make " << file;
    return file.string();
}

// A ZIP of the entries in order, the first stored as an EPUB's mimetype must be.
inline void WriteZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr) << path;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        // Deflated at the fastest level: a test's 64 MB bomb packs in a moment.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 index == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    ASSERT_EQ(zip_close(zip), 0) << path;
}

inline std::vector<std::pair<std::string, std::string>> ReadZip(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> entries;
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) return entries;
    for (zip_int64_t k = 0; k < zip_get_num_entries(zip, 0); ++k) {
        zip_stat_t st;
        zip_stat_index(zip, k, 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, k, 0);
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        entries.emplace_back(st.name, bytes);
    }
    zip_discard(zip);
    return entries;
}

// The smallest .docx Word and LibreOffice open: a paragraph a line (one that
// begins with "<" is put in as it is, a piece of the body's XML).
inline void WriteDocx(const std::string& path, const std::vector<std::string>& paragraphs) {
    std::string body;
    for (const std::string& p : paragraphs)
        body += p.rfind('<', 0) == 0 ? p : "<w:p><w:r><w:t>" + p + "</w:t></w:r></w:p>";
    WriteZip(
        path,
        {{"[Content_Types].xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"},
         {"_rels/.rels",
          R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
         {"word/document.xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
              body + "</w:body></w:document>"}});
}

// The smallest OpenDocument text: a paragraph a line (one that begins with "<"
// is put in as it is).
inline void WriteOdt(const std::string& path, const std::vector<std::string>& paragraphs) {
    std::string body;
    for (const std::string& p : paragraphs)
        body += p.rfind('<', 0) == 0 ? p : "<text:p>" + p + "</text:p>";
    WriteZip(
        path,
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"META-INF/manifest.xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
          R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
          R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"},
         {"content.xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
          R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body><office:text>)" +
              body + "</office:text></office:body></office:document-content>"}});
}

// A one-page PDF of short lines (a line each, in Helvetica, 24 points apart; an
// empty one leaves a gap)
// whose outline is a chain: each entry the only child of the one before, the
// first `titles.size()` named by them and the rest "Deeper N", `depth` in all.
inline std::string OutlinedPdf(const std::vector<std::string>& lines,
                               const std::vector<std::string>& titles, int depth) {
    std::vector<std::string> objects;  // object k + 1
    objects.push_back("<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    objects.push_back(depth > 0 ? "<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count " +
                                      std::to_string(depth) + " >>"
                                : "<< /Type /Outlines /Count 0 >>");
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
        "/Resources << /Font << /F1 6 0 R >> >> >>");
    std::string content = "BT /F1 12 Tf 72 740 Td";
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) content += " 0 -24 Td";
        if (!lines[k].empty()) content += " (" + lines[k] + ") Tj";  // an empty one: a gap
    }
    content += " ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int k = 0; k < depth; ++k) {
        const int self = 7 + k;
        const std::string title =
            k < static_cast<int>(titles.size()) ? titles[k] : "Deeper " + std::to_string(k + 1);
        std::string item = "<< /Title (" + title + ") /Parent " +
                           std::to_string(k == 0 ? 3 : self - 1) + " 0 R /Dest [4 0 R /Fit]";
        if (k + 1 < depth) {
            item += " /First " + std::to_string(self + 1) + " 0 R /Last " +
                    std::to_string(self + 1) + " 0 R /Count " + std::to_string(depth - k - 1);
        }
        objects.push_back(item + " >>");
    }
    return PdfOfObjects(objects);
}

// Parts of hand-made EPUBs.
inline std::string Xhtml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\">"
           "<head><title>Not spoken</title><style>p { margin: 0 }</style></head><body>" +
           body + "</body></html>\n";
}

inline std::string Container(const std::string& package) {
    return "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
           "<rootfile full-path=\"" +
           package + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n";
}

// A package of manifest items and spine itemrefs (written as XML).
inline std::string Package(const std::string& manifest, const std::string& spine,
                           const std::string& spineAttributes = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
           "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<dc:identifier id=\"id\">book</dc:identifier><dc:title>Made</dc:title>"
           "</metadata><manifest>" +
           manifest + "</manifest><spine" + spineAttributes + ">" + spine + "</spine></package>\n";
}

inline std::string Item(const std::string& id, const std::string& href,
                        const std::string& extra = "") {
    return "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"application/xhtml+xml\"" +
           extra + "/>";
}

inline std::string Itemref(const std::string& id) {
    return "<itemref idref=\"" + id + "\"/>";
}

// An EPUB of a package at OPS/package.opf and the other entries given.
inline std::string MakeEpub(const TempDir& dir, const std::string& name, const std::string& package,
                            const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::pair<std::string, std::string>> entries = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", Container("OPS/package.opf")},
        {"OPS/package.opf", package}};
    entries.insert(entries.end(), files.begin(), files.end());
    const std::string path = dir.file(name);
    WriteZip(path, entries);
    return path;
}

}  // namespace quillon::test
