// How much of each document a listener hears, and how much that is not the
// document's: the words the speech would be given (the word processor and the
// book reader, then the cleaning for speech) against pandoc's plain text of the
// same document, as recall and precision of words and signs. Where pandoc
// itself reads a document wrongly (it speaks hidden text and drops text boxes)
// its text is mended by the fixture's own words, and the line says so. The
// PDF, which pandoc cannot read, is measured against the body its maker wrote.
#include <unistd.h>

#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "build_tree.h"
#include "conversion/chunking.h"
#include "core/stop.h"
#include "documents/libreoffice_word.h"
#include "support/feature_documents.h"
#include "system/posix_process.h"
#include "system/programs.h"
#include "system/temp_folders.h"

namespace fs = std::filesystem;
using namespace quillon;
using namespace quillon::test::documents;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool isSign(QChar c) {
    return QStringLiteral("%$&+=€£¥¢°§−×÷±‰").contains(c);
}

// Words (letters and digits) and signs, lower case.
std::map<QString, int> tokens(const std::string& text) {
    QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
    all.replace(QChar(0x00AD), QString());
    // A product's dot is the times sign the speech says.
    all.replace(QChar(0x22C5), QChar(0x00D7)).replace(QChar(0x00B7), QChar(0x00D7));
    std::vector<QString> list;
    QString word;
    auto flush = [&] {
        if (!word.isEmpty()) list.push_back(word);
        word.clear();
    };
    for (qsizetype k = 0; k < all.size(); ++k) {
        const QChar c = all[k];
        const bool minus = c == u'-' && k + 1 < all.size() && all[k + 1].isDigit() &&
                           (k == 0 || !all[k - 1].isLetterOrNumber());
        if (c.isLetterOrNumber() || c.isMark()) {
            word += c;
        } else if (isSign(c) || minus) {
            flush();
            list.push_back(minus ? QStringLiteral("−") : QString(c));
        } else {
            flush();
        }
    }
    flush();
    std::map<QString, int> counts;
    for (const QString& token : list) ++counts[token];
    return counts;
}

std::string withoutNoteMarkers(std::string text) {
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at)) {
        const size_t end = text.find(']', at);
        if (end != std::string::npos && end - at <= 4 &&
            text.find_first_not_of("0123456789", at + 1) == end) {
            text.erase(at, end - at + 1);
        } else {
            ++at;
        }
    }
    return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// What the speech is given for a document, as one text, without the words that
// introduce notes and pictures ("Footnote 1.", "Picture:"): they are not the
// document's, as pandoc's note markers ("[1]") are not.
std::string spoken(WordApplication& app, const std::string& document, const RunFolder& run,
                   const StopSignal& stop, const fs::path& work) {
    const fs::path out = work / "out.txt";
    fs::remove(out);
    try {
        app.Open(document, {run, stop})->SaveAs(out.string(), 2);
    } catch (const std::exception& failure) {
        std::printf("  %s: %s\n", document.c_str(), failure.what());
        return "";
    }
    std::istringstream lines(readFile(out));
    std::string said, line;
    static const QRegularExpression kIntroduction(
        QStringLiteral("^(Footnote [^ ]+\\.|Endnote [^ ]+\\.|Picture,) "));
    while (std::getline(lines, line)) {
        QString cleaned = QString::fromStdString(CleanText(line));
        cleaned.remove(kIntroduction);
        said += cleaned.toStdString() + "\n";
    }
    return said;
}

std::string pandocText(ProcessRunner& runner, const std::string& document, const fs::path& work) {
    const fs::path out = work / "pandoc.txt";
    auto process =
        runner.Start(Invocation{"pandoc",
                                {"--track-changes=accept", "-t", "plain", "--wrap=none", document},
                                out.string()});
    while (!process->WaitFinished(1000)) {
    }
    return readFile(out);
}

}  // namespace

int main() {
    UseBuildTreePrograms();
    if (FindProgram("pandoc").empty()) {
        std::printf("reading aloud: pandoc is not installed; not measured\n");
        return 0;
    }
    std::string pattern = (fs::temp_directory_path() / "quillon-reading-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path work = pattern;
    struct Feature {
        std::string name, document, mend;  // what was mended of pandoc's reading
        std::string reference;             // when pandoc cannot read it
    };
    const int pages = 12;
    std::vector<Feature> features = {
        {"footnotes and endnotes", (work / "notes.docx").string(), "", ""},
        {"a picture's description and a text box", (work / "pictures.docx").string(),
         "pandoc drops the text box: its words added", ""},
        {"tracked changes and hidden text", (work / "changes.docx").string(),
         "pandoc speaks hidden text: those words taken out", ""},
        {"an RTF table, hidden text and headings", (work / "table.rtf").string(), "", ""},
        {"a formula", (work / "formula.odt").string(), "", ""},
        {"signs", (work / "signs.docx").string(), "", ""},
        {"alternating running heads (PDF)", (work / "running.pdf").string(),
         "against the body its maker wrote", ""},
    };
    bool made =
        WriteNotesDocument(features[0].document) && WritePicturesDocument(features[1].document) &&
        WriteChangesDocument(features[2].document) && WriteTableDocument(features[3].document) &&
        WriteOdtWithFormula(features[4].document) && WriteSignsDocument(features[5].document) &&
        WriteRunningHeadPdf(features[6].document, pages);
    if (!made) {
        std::printf("reading aloud: the documents could not be made in %s\n", pattern.c_str());
        return 1;
    }
    for (const std::string& line : RunningHeadBodyLines(pages))
        features[6].reference += line + "\n";

    PosixProcessRunner runner;
    LibreOfficeWordProcessor word(runner);
    const RunFolder run;
    const StopSignal stop;
    auto app = word.CreateApplication();
    std::printf("reading aloud (words and signs the speech is given, against pandoc's text):\n");
    for (const Feature& feature : features) {
        std::string reference = feature.reference;
        if (reference.empty()) {
            reference = withoutNoteMarkers(pandocText(runner, feature.document, work));
            if (feature.name.rfind("a picture", 0) == 0)
                reference += "Words inside the text box.\n";
            if (feature.name.rfind("tracked", 0) == 0)
                reference = replaced(reference, "and secret hidden words", "");
        }
        const std::map<QString, int> theirs = tokens(reference);
        const std::map<QString, int> ours = tokens(spoken(*app, feature.document, run, stop, work));
        int common = 0, theirCount = 0, ourCount = 0;
        for (const auto& [token, n] : theirs) {
            theirCount += n;
            const auto found = ours.find(token);
            if (found != ours.end()) common += std::min(n, found->second);
        }
        for (const auto& [token, n] : ours) ourCount += n;
        const double recall = theirCount > 0 ? 100.0 * common / theirCount : 0;
        const double precision = ourCount > 0 ? 100.0 * common / ourCount : 0;
        std::printf("  %-42s recall %5.1f%%  precision %5.1f%%  (%d of %d words; %d spoken)%s%s\n",
                    feature.name.c_str(), recall, precision, common, theirCount, ourCount,
                    feature.mend.empty() ? "" : "; ", feature.mend.c_str());
    }
    std::printf("  target: recall >= 98%%, precision >= 99%% on each\n");
    app->Quit();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
