#include <gtest/gtest.h>

#include <QProcess>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "core/document_kinds.h"
#include "doclist/walk.h"

namespace quillon {
namespace {

const std::string kEntry = std::string(QUILLON_SOURCE_DIR) + "/data/quillon.desktop";

std::set<std::string> EntryMimeTypes() {
    std::ifstream in(kEntry);
    std::set<std::string> types;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("MimeType=", 0) != 0) continue;
        std::istringstream list(line.substr(9));
        for (std::string type; std::getline(list, type, ';');)
            if (!type.empty()) types.insert(type);
    }
    return types;
}

// The type the desktop's shared MIME database gives a name with this
// extension: its first glob, which carries the highest weight.
std::string MimeTypeOfExtension(const std::string& extension) {
    std::ifstream globs("/usr/share/mime/globs2");
    for (std::string line; std::getline(globs, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const size_t end = line.find(':', second + 1);
        if (line.substr(second + 1, end - second - 1) == "*." + extension)
            return line.substr(first + 1, second - first - 1);
    }
    return "";
}

TEST(DesktopEntry, OffersTheProgramForEveryKindOfDocumentItReads) {
    if (!std::ifstream("/usr/share/mime/globs2")) GTEST_SKIP() << "no shared MIME database";
    const std::set<std::string> offered = EntryMimeTypes();
    ASSERT_FALSE(offered.empty());
    // Every extension the open dialog's first filter names, the word
    // processor's other kinds, and the books.
    for (const char* extension : {"docx", "docm", "dotx", "doc", "odt", "ott", "rtf", "txt", "htm",
                                  "html", "epub", "pdf", "md", "markdown"}) {
        const std::string type = MimeTypeOfExtension(extension);
        ASSERT_FALSE(type.empty()) << extension;
        EXPECT_EQ(offered.count(type), 1u) << "." << extension << " is " << type;
    }
    for (const char* pattern : {"*.txt", "*.md", "*.markdown", "*.epub", "*.pdf"})
        EXPECT_NE(DocumentsFilter().find(pattern), std::string::npos) << pattern;
}

TEST(DesktopEntry, IsValid) {
    QProcess validate;
    validate.start("desktop-file-validate", {QString::fromStdString(kEntry)});
    if (!validate.waitForStarted()) GTEST_SKIP() << "desktop-file-validate is not installed";
    validate.waitForFinished(30000);
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_EQ(validate.readAllStandardOutput().toStdString(), "");
}

const std::string kMetainfo =
    std::string(QUILLON_SOURCE_DIR) + "/data/com.tarnwell.quillon.metainfo.xml";

TEST(AppStreamMetainfo, IsValidAndListsTheDesktopEntryAndEveryTypeItOpens) {
    QProcess validate;
    validate.start("appstreamcli", {"validate", "--no-net", QString::fromStdString(kMetainfo)});
    ASSERT_TRUE(validate.waitForStarted()) << "appstreamcli is not installed";
    ASSERT_TRUE(validate.waitForFinished(60000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    std::ifstream in(kMetainfo);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">quillon.desktop</launchable>"),
              std::string::npos);
    std::set<std::string> listed;
    for (size_t at = xml.find("<mediatype>"); at != std::string::npos;
         at = xml.find("<mediatype>", at + 1)) {
        const size_t from = at + 11;
        listed.insert(xml.substr(from, xml.find('<', from) - from));
    }
    EXPECT_EQ(listed, EntryMimeTypes());
}

}  // namespace
}  // namespace quillon
