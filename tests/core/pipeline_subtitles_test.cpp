// Subtitles beside the audio follow the real speech: each cue begins when its
// sentence is heard, and shows the sentence as the document writes it.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/converter_run.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

// The audio decoded to 22,050 Hz mono samples.
std::vector<int16_t> decode(const std::string& audio) {
    // ffmpeg writes signed 16-bit little-endian mono at 22050 Hz to standard output, and the wait
    // lasts up to 120 seconds. Halving the byte count drops an odd final byte. The copy takes the
    // bytes in host order.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-i", q(audio), "-f", "s16le", "-ac", "1", "-ar", "22050", "-"});
    ffmpeg.waitForFinished(120 * 1000);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    std::vector<int16_t> samples(static_cast<size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Where speech begins after at least `pause` seconds of silence (and at the
// first sound), in seconds: what a listener hears as a sentence's start.
std::vector<double> speechStarts(const std::vector<int16_t>& samples, double pause) {
    // Each 220-sample window is judged by its root-mean-square level, which must exceed 400 to
    // count as sound. A start is recorded when sound follows at least pause seconds of quiet. Each
    // quiet window adds 220 / 22050 ≈ 0.00998 s, so a 0.25 s pause needs 26 quiet windows, because
    // 25 give only 0.2494 s. A trailing part shorter than a window is ignored.
    constexpr size_t kWindow = 220;  // 10 ms
    std::vector<double> starts;
    double quiet = pause;  // the file's start counts as a pause
    for (size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        double energy = 0;
        for (size_t k = at; k < at + kWindow; ++k) energy += double(samples[k]) * samples[k];
        const bool loud = std::sqrt(energy / kWindow) > 400;
        if (loud && quiet >= pause) starts.push_back(at / 22050.0);
        quiet = loud ? 0 : quiet + kWindow / 22050.0;
    }
    return starts;
}

// A subtitle cue's start in seconds and its single line of text.
struct Cue {
    double start;
    std::string text;
};

std::vector<Cue> readSrt(const std::string& path) {
    std::vector<Cue> cues;
    const std::string text = test::ReadBytes(path);
    // Matches the cue number, the start time, an end time that is skipped, exactly one text line
    // and a blank line. A cue with several text lines or no closing blank line is passed over.
    // 00:01:02,500 gives 62 + 0.5 = 62.5 s.
    const std::regex cue(R"((\d+)\n(\d\d):(\d\d):(\d\d),(\d\d\d) --> [0-9:,]+\n([^\n]*)\n\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), cue);
         it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        cues.push_back({std::stoi(m[2]) * 3600 + std::stoi(m[3]) * 60 + std::stoi(m[4]) +
                            std::stoi(m[5]) / 1000.0,
                        m[6]});
    }
    return cues;
}

// Short sentences, one a paragraph, long enough together for several pieces;
// their words as the document has them, with capitals and marks.
std::vector<std::string> sentences() {
    std::vector<std::string> out;
    const char* subjects[] = {"The river", "Our old boat", "A grey heron", "Captain Moss",
                              "The ferry to Linz"};
    const char* ends[] = {"was quiet.", "moved slowly!", "stood still?", "waited \u2014 again."};
    // 48 sentences cycle through 5 subjects and 4 endings. Because 5 and 4 share no factor, all 20
    // pairs appear before any repeats, and each ending has its own mark.
    for (int k = 0; k < 48; ++k) out.push_back(std::string(subjects[k % 5]) + " " + ends[k % 4]);
    return out;
}

TEST(Subtitles, EveryCueBeginsWithinAQuarterSecondOfItsSentencesSpeech) {
    struct Case {
        std::string voice;  // empty: the first voice (eSpeak NG)
        std::string format;
    };
    // The default voice to MP3, a flite voice to MP3, and the default voice to M4B.
    const std::vector<Case> cases = {{"", "mp3"}, {"flite:cmu_us_slt", "mp3"}, {"", "m4b"}};
    for (const Case& c : cases) {
        test::TempDir dir;
        std::string markdown = "# Upstream\n\n";
        for (const std::string& s : sentences()) markdown += s + "\n\n";
        const std::string doc = dir.write("the river.md", markdown);
        fs::create_directories(dir.file("out"));
        QStringList args = {"--json", "--subtitles",      "srt", "--format", q(c.format),
                            "--out",  q(dir.file("out")), q(doc)};
        if (!c.voice.empty()) args = QStringList{"--voice", q(c.voice)} + args;
        const test::ConverterRun run = test::RunConverter(dir, args);
        ASSERT_EQ(run.code, 0) << c.voice << c.format << run.err;
        const std::string audio = dir.file("out/the river." + c.format);
        const std::string srt = dir.file("out/the river.srt");
        // Standard output must be a single JSON object whose files.subtitles names the SRT path.
        const QJsonObject line =
            QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
        EXPECT_EQ(line["files"].toObject()["subtitles"].toString().toStdString(), srt);

        const std::vector<Cue> cues = readSrt(srt);
        // The heading becomes the first cue, followed by one cue per sentence in order, which
        // makes 49 cues.
        ASSERT_EQ(cues.size(), sentences().size() + 1) << test::ReadBytes(srt);
        EXPECT_EQ(cues[0].text, "Upstream");
        for (size_t k = 0; k < sentences().size(); ++k)
            EXPECT_EQ(cues[k + 1].text, sentences()[k]) << c.voice;
        const std::vector<double> starts = speechStarts(decode(audio), 0.25);
        for (const Cue& cue : cues) {
            // nearest starts far off, so a cue with no detected speech start anywhere fails the
            // 0.25 s check.
            double nearest = 1e9;
            for (double s : starts) nearest = std::min(nearest, std::abs(s - cue.start));
            EXPECT_LE(nearest, 0.25)
                << c.voice << " " << c.format << ": \"" << cue.text << "\" at " << cue.start;
        }
    }
}

TEST(Subtitles, LrcLinesCarryTheBooksTitleAndFollowTheSpeech) {
    test::TempDir dir;
    const std::string doc =
        dir.write("notes.md", "# Field Notes\n\nFirst we walked. Then we rested!\n\nThe end?\n");
    fs::create_directories(dir.file("out"));
    const test::ConverterRun run =
        test::RunConverter(dir, {"--subtitles", "lrc", "--out", q(dir.file("out")), q(doc)});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string lrc = test::ReadBytes(dir.file("out/notes.lrc"));
    // The title tag carries the heading. The heading's line falls within the first second and the
    // first sentence's within the first ten. A final empty line with a time closes the file.
    const std::regex lines(
        R"(\[ti:Field Notes\]\n\[00:00\.\d\d\]Field Notes\n\[00:0\d\.\d\d\]First we walked\.\n)"
        R"(\[00:0\d\.\d\d\]Then we rested!\n\[00:\d\d\.\d\d\]The end\?\n\[00:\d\d\.\d\d\]\n)");
    EXPECT_TRUE(std::regex_match(lrc, lines)) << lrc;
}

TEST(Subtitles, AnMp3UpToDateWithoutItsSubtitlesIsSpokenAgainWhenTheyAreAskedFor) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string doc = dir.write("tale.md", "Once upon a time. The end.\n");
    auto convert = [&](QStringList extra) {
        return test::RunConverter(
            dir, QStringList{"--json", "--skip-existing", "--out", q(dir.file("out"))} + extra +
                     QStringList{q(doc)});
    };
    auto status = [](const test::ConverterRun& run) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out))
            .object()["status"]
            .toString()
            .toStdString();
    };
    // With --skip-existing the second run skips. Asking for SRT subtitles then forces a new
    // conversion, because the subtitles are missing, and the run after that skips again.
    EXPECT_EQ(status(convert({})), "converted");
    EXPECT_EQ(status(convert({})), "skipped");
    EXPECT_EQ(status(convert({"--subtitles", "srt"})), "converted");
    EXPECT_TRUE(fs::exists(dir.file("out/tale.srt")));
    EXPECT_EQ(status(convert({"--subtitles", "srt"})), "skipped");
}

TEST(Subtitles, AFailedDocumentLeavesNoSubtitleFile) {
    for (const std::string format : {"mp3", "m4b"}) {
        test::TempDir dir;
        fs::create_directories(dir.file("out"));
        // Its audio cannot take its name: a folder stands there.
        fs::create_directories(dir.file("out/blocked." + format + "/inside"));
        const std::string doc =
            dir.write("blocked.md", "Words that are spoken. And more of them.\n");
        const test::ConverterRun run = test::RunConverter(
            dir,
            {"--subtitles", "srt", "--format", q(format), "--out", q(dir.file("out")), q(doc)});
        EXPECT_EQ(run.code, 1) << run.err;
        const std::string said = format == "mp3" ? "no MP3 for " : "no M4B for ";
        EXPECT_NE(run.err.find(said + doc), std::string::npos) << run.err;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.file("out")))
            names.push_back(entry.path().filename().string());
        // Only the blocking folder remains: no subtitle file and no hidden partial file.
        EXPECT_EQ(names, (std::vector<std::string>{"blocked." + format})) << run.err;
    }
}

TEST(Subtitles, SubtitlesThatCannotTakeTheirNameLeaveTheEarlierAudioAsItWas) {
    test::TempDir dir;
    // A folder stands at the subtitle's name, so the subtitles fail while an earlier MP3 already
    // exists.
    fs::create_directories(dir.file("out/talk.srt/inside"));
    dir.write("out/talk.mp3", "THE EARLIER MP3");
    const std::string doc = dir.write("talk.md", "Words that are spoken. And more of them.\n");
    const test::ConverterRun run =
        test::RunConverter(dir, {"--subtitles", "srt", "--out", q(dir.file("out")), q(doc)});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("a folder has that name"), std::string::npos) << run.err;
    // The earlier MP3 must keep its bytes unchanged.
    EXPECT_EQ(test::ReadBytes(dir.file("out/talk.mp3")), "THE EARLIER MP3");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.file("out")))
        names.push_back(entry.path().filename().string());
    // Sorted, since directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"talk.mp3", "talk.srt"}));
}

}  // namespace
}  // namespace quillon
