#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "support/converter_run.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::q;

// Each line of standard output as a JSON object; a line that is not one fails.
std::vector<QJsonObject> jsonLines(const std::string& out) {
    std::vector<QJsonObject> lines;
    for (const std::string& line : SplitAt(out, '\n')) {
        if (line.empty()) continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(q(line).toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(document.isObject()) << line;
        lines.push_back(document.object());
    }
    return lines;
}

TEST(ConverterJsonLines, GivesOneObjectPerDocumentWithItsStatusMp3ReasonAndLength) {
    test::TempDir dir;
    const std::string spoken = dir.write("docs/spoken.txt", "This document is spoken aloud.\n");
    const std::string symbols = dir.write("docs/symbols.txt", " . , ;\n");
    const std::string missing = dir.file("docs/missing.docx");
    const test::ConverterRun run = test::RunConverter(
        dir, {"--json", "--out", q(dir.file("out")), q(spoken), q(symbols), q(missing)});
    fs::create_directories(dir.path() / "out");
    const test::ConverterRun again = test::RunConverter(
        dir, {"--json", "--out", q(dir.file("out")), q(spoken), q(symbols), q(missing)});

    // The first run had no output folder: every document failed with the refusal.
    EXPECT_EQ(run.code, 1);
    for (const QJsonObject& line : jsonLines(run.out)) {
        EXPECT_EQ(line["status"].toString(), "failed");
        EXPECT_EQ(line["reason"].toString(),
                  "Folder does not exist. Please select another folder.");
    }
    EXPECT_EQ(jsonLines(run.out).size(), 3u);

    EXPECT_EQ(again.code, 1) << again.err;
    const std::vector<QJsonObject> lines = jsonLines(again.out);
    ASSERT_EQ(lines.size(), 3u) << again.out;
    EXPECT_EQ(lines[0]["document"].toString().toStdString(), spoken);
    EXPECT_EQ(lines[0]["status"].toString(), "converted");
    EXPECT_EQ(lines[0]["mp3"].toString().toStdString(), dir.file("out/spoken.mp3"));
    EXPECT_TRUE(lines[0]["reason"].isNull());
    EXPECT_GT(lines[0]["seconds"].toDouble(), 1.0);
    EXPECT_LT(lines[0]["seconds"].toDouble(), 10.0);
    EXPECT_EQ(lines[0]["chapters"].toInt(-1), 0);
    EXPECT_GT(fs::file_size(dir.file("out/spoken.mp3")), 1000u);

    EXPECT_EQ(lines[1]["document"].toString().toStdString(), symbols);
    EXPECT_EQ(lines[1]["status"].toString(), "failed");
    EXPECT_EQ(lines[1]["reason"].toString(), "no speakable text");
    EXPECT_TRUE(lines[1]["mp3"].isNull());
    EXPECT_TRUE(lines[1]["seconds"].isNull());
    EXPECT_TRUE(lines[1]["chapters"].isNull());

    EXPECT_EQ(lines[2]["document"].toString().toStdString(), missing);
    EXPECT_EQ(lines[2]["status"].toString(), "failed");
    EXPECT_FALSE(lines[2]["reason"].toString().isEmpty());
    // The reasons still go to standard error, for a person reading along.
    EXPECT_NE(again.err.find("no MP3 for " + symbols + ": no speakable text"), std::string::npos)
        << again.err;
}

TEST(ConverterJsonLines, SaysSkippedForADocumentWhoseMp3IsUpToDate) {
    test::TempDir dir;
    const std::string done = dir.write("docs/done.txt", "Converted before.\n");
    const std::string fresh = dir.write("docs/fresh.txt", "Converted now.\n");
    const std::string doneMp3 = dir.write("out/done.mp3", "an MP3 made before");
    fs::last_write_time(doneMp3, fs::last_write_time(done) + std::chrono::seconds(10));

    const test::ConverterRun run = test::RunConverter(
        dir, {"--json", "--skip-existing", "-q", "--out", q(dir.file("out")), q(done), q(fresh)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<QJsonObject> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0]["document"].toString().toStdString(), done);
    EXPECT_EQ(lines[0]["status"].toString(), "skipped");
    EXPECT_EQ(lines[0]["mp3"].toString().toStdString(), doneMp3);
    EXPECT_EQ(lines[0]["reason"].toString(), "its MP3 is up to date");
    EXPECT_EQ(lines[1]["status"].toString(), "converted");
    EXPECT_EQ(lines[1]["mp3"].toString().toStdString(), dir.file("out/fresh.mp3"));
    EXPECT_EQ(test::ReadBytes(doneMp3), "an MP3 made before");
}

TEST(QuillonConvertLines, EveryLineWritesControlCharactersOut) {
    test::TempDir dir;
    // A name that would retitle the terminal, on a text too short to tell its language.
    const std::string odd = dir.write("docs/odd\x1b]0;owned\x07.txt", "zzz qqq\n");
    fs::create_directories(dir.file("out"));
    const test::ConverterRun run =
        test::RunConverter(dir, {"--voice", "auto", "--out", q(dir.file("out")), q(odd)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("odd\\x1b]0;owned\\x07.txt: its language could not be told"),
              std::string::npos)
        << run.err;
    const test::ConverterRun wrong = test::RunConverter(dir, {"--rate", "\x1b]0;owned\x07"});
    EXPECT_EQ(wrong.code, 2);
    for (const std::string& said : {run.out, run.err, wrong.err}) {
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
        EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    }
}

TEST(ConverterJsonLines, NamesThatAreNotUtf8AreGivenByteForByteAndNumberedByTheirOwnBytes) {
    test::TempDir dir;
    // Latin-1 names, as old archives and FAT sticks bring them; two alike in two folders.
    const std::vector<std::string> docs = {
        dir.write("docs/caf\xe9.txt", "The first text, about coffee and cake.\n"),
        dir.write("docs/caf\xe8.txt", "The second text is a little longer than the first one.\n"),
        dir.write("docs/caf\xff.txt", "Third.\n"),
        dir.write("more/caf\xe9.txt", "The fourth text shares the first one's name.\n")};
    std::string list;
    for (const std::string& doc : docs) list += doc + '\0';
    const std::string listFile = dir.write("list", list);
    fs::create_directories(dir.path() / "out");
    const test::ConverterRun again =
        test::RunConverter(dir, {"--json", "-q", "--subtitles", "srt", "--out", q(dir.file("out")),
                                 "--files-from", q(listFile), "-0"});
    EXPECT_EQ(again.code, 0) << again.err;

    const std::vector<QJsonObject> lines = jsonLines(again.out);
    ASSERT_EQ(lines.size(), docs.size()) << again.out;
    auto bytes = [](const QJsonValue& base64) {
        return QByteArray::fromBase64(base64.toString().toLatin1()).toStdString();
    };
    const std::string out = dir.file("out") + "/";
    const std::vector<std::string> mp3s = {out + "caf\xe9.mp3", out + "caf\xe8.mp3",
                                           out + "caf\xff.mp3", out + "caf\xe9 (2).mp3"};
    std::vector<std::uintmax_t> sizes;
    for (size_t k = 0; k < docs.size(); ++k) {
        EXPECT_EQ(lines[k]["status"].toString(), "converted")
            << lines[k]["reason"].toString().toStdString();
        EXPECT_EQ(bytes(lines[k]["document_base64"]), docs[k]);
        EXPECT_EQ(bytes(lines[k]["mp3_base64"]), mp3s[k]);
        const QJsonObject files = lines[k]["files"].toObject();
        EXPECT_EQ(bytes(files["audio_base64"]), mp3s[k]);
        const std::string srt = mp3s[k].substr(0, mp3s[k].size() - 4) + ".srt";
        EXPECT_EQ(bytes(files["subtitles_base64"]), srt);
        EXPECT_TRUE(fs::is_regular_file(srt)) << k;
        EXPECT_TRUE(fs::is_regular_file(mp3s[k])) << k;
        sizes.push_back(fs::file_size(mp3s[k]));
    }
    // Each its own words: the lengths differ as the texts do.
    EXPECT_LT(sizes[2], sizes[0]);
    EXPECT_LT(sizes[0], sizes[1]);
    // A UTF-8 name carries no such field.
    const std::string plain = dir.write("docs/plain.txt", "A plain name.\n");
    const test::ConverterRun named =
        test::RunConverter(dir, {"--json", "-q", "--out", q(dir.file("out")), q(plain)});
    ASSERT_EQ(jsonLines(named.out).size(), 1u);
    EXPECT_FALSE(jsonLines(named.out)[0].contains("document_base64"));
    EXPECT_FALSE(jsonLines(named.out)[0].contains("mp3_base64"));
    EXPECT_FALSE(jsonLines(named.out)[0]["files"].toObject().contains("audio_base64"));
}

}  // namespace
}  // namespace quillon
