// Piper voices a user installed: listed when its program is on PATH, spoken by
// that program as the worker's child, in a stand-in the test makes that
// follows Piper's documented command line.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "speech/piper_engine.h"
#include "support/converter_run.h"
#include "support/piper_stand_in.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

TEST(PiperOptions, AreReadFromTheProgramsOwnHelpInEitherSpelling) {
    struct Case {
        const char* what;
        std::string help;
        PiperOptions options;
    };
    // Covers the underscore spelling with a short alias before it, the dashed spelling with no
    // JSON-input option, an option that merely begins with --length_scale and must not count, and
    // help text with none of them, where every field stays empty.
    const std::vector<Case> cases = {
        {"the C++ program's",
         "   -f FILE  --output_file FILE   path\n   --length_scale NUM  phoneme length\n"
         "   --json-input   stdin input is lines of JSON\n",
         {"--output_file", "--length_scale", "--json-input"}},
        {"dashes",
         "  --output-file OUTPUT_FILE\n  --length-scale LENGTH_SCALE\n",
         {"--output-file", "--length-scale", ""}},
        {"no length scale, and an option that only begins like one",
         "  --output_file F\n  --length_scale_w NUM\n",
         {"--output_file", "", ""}},
        {"nothing", "usage: something else\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        const PiperOptions got = PiperOptionsFromHelp(c.help);
        EXPECT_EQ(got.outputFile, c.options.outputFile) << c.what;
        EXPECT_EQ(got.lengthScale, c.options.lengthScale) << c.what;
        EXPECT_EQ(got.jsonInput, c.options.jsonInput) << c.what;
    }
}

TEST(PiperVoices, AreEachNameOnceWithTheirLanguageAndRateAndABrokenConfigIsLeftOut) {
    test::TempDir dir;
    test::WritePiperVoice(dir.file("mine"), "en_US-lessac-medium", 22050, "en_US");
    test::WritePiperVoice(dir.file("mine"), "de_DE-thorsten-low", 16000, "de_DE");
    test::WritePiperVoice(dir.file("shared"), "en_US-lessac-medium", 16000, "en_US");
    dir.write("mine/broken.onnx", "model");
    dir.write("mine/broken.onnx.json", "{not json");
    dir.write("mine/alone.onnx", "model");  // no config beside it
    // The missing "none" folder is skipped without error. The lessac voice lies in two folders but
    // appears once, with the first folder's 22050 rate. The broken config and the model with no
    // config give no entry. de_DE comes first although it was written second.
    const auto voices = PiperVoicesIn({dir.file("mine"), dir.file("shared"), dir.file("none")});
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].name, "de_DE-thorsten-low");
    // The config's en_US comes back hyphenated as en-US.
    EXPECT_EQ(voices[0].language, "de-DE");
    EXPECT_EQ(voices[1].name, "en_US-lessac-medium");
    EXPECT_EQ(voices[1].sampleRate, 22050) << "the first folder's";
    EXPECT_EQ(voices[1].languageName, "English (US)");
}

// A document, a voices folder where a user keeps them, and the stand-in.
struct PiperSetUp {
    // Declared first because bin and voices are built from it in their initializers, and members
    // are initialized in declaration order.
    test::TempDir dir;
    std::string bin = test::WritePiperStandIn(dir);
    // Mirrors the ~/.local/share/piper/voices layout under the temporary folder.
    std::string voices = dir.file(".local/share/piper/voices");
    PiperSetUp() {
        test::WritePiperVoice(voices, "en_US-test-medium", 16000, "en_US");
        fs::create_directories(dir.file("out"));
    }
    test::ConverterRun convert(const QStringList& args, const std::string& pathFirst) {
        // The shell line execs its first argument with the rest. pathFirst is what goes first on
        // PATH: passing bin makes the piper program findable, and the listing test's run without
        // it finds no Piper voice.
        return test::RunConverterUnder(dir, "exec \"$0\" \"$@\"", args, pathFirst);
    }
};

// Keeps only the listing lines whose key column starts with piper:, found by the tab that comes
// before that key.
std::vector<std::string> piperLines(const std::string& list) {
    std::vector<std::string> lines;
    for (const std::string& line : SplitAt(list, '\n'))
        if (line.find("\tpiper:") != std::string::npos) lines.push_back(line);
    return lines;
}

TEST(PiperVoices, AreListedWhenThePiperProgramIsOnPathAndNotOtherwise) {
    PiperSetUp set;
    const test::ConverterRun with = set.convert({"--list-voices"}, set.bin);
    ASSERT_EQ(with.code, 0) << with.err;
    const std::vector<std::string> lines = piperLines(with.out);
    ASSERT_EQ(lines.size(), 1u) << with.out;
    // The line is tab-separated: a display label naming language, voice and engine, then the key,
    // the engine and the hyphenated language.
    EXPECT_NE(
        lines[0].find(
            "\tEnglish (US) en_US-test-medium \u2014 Piper\tpiper:en_US-test-medium\tpiper\ten-US"),
        std::string::npos)
        << lines[0];
    EXPECT_TRUE(piperLines(set.convert({"--list-voices"}, "").out).empty());
    // A folder of the user's own, named on the command line.
    test::WritePiperVoice(set.dir.file("elsewhere"), "en_GB-other-low", 22050, "en_GB");
    const test::ConverterRun named =
        set.convert({"--voices-dir", q(set.dir.file("elsewhere")), "--list-voices"}, set.bin);
    // Two lines, because the named folder adds its voice while the default voices folder is still
    // searched.
    EXPECT_EQ(piperLines(named.out).size(), 2u) << named.out;
}

// What ffprobe says of an MP3: its sample rate and length.
std::pair<int, double> probeAudio(const std::string& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", q(path)});
    ffprobe.waitForFinished(60 * 1000);
    // Takes the first stream of ffprobe's JSON. If ffprobe fails or prints nothing, the chain ends
    // in an empty object and both values come out as 0.
    const QJsonObject stream = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                                   .object()["streams"]
                                   .toArray()
                                   .first()
                                   .toObject();
    return {stream["sample_rate"].toString().toInt(), stream["duration"].toString().toDouble()};
}

TEST(PiperVoices, SpeakADocumentAsLongAsTheProgramsOwnSpeechWithSubtitlesBySentence) {
    PiperSetUp set;
    const std::string text = "The first sentence is here. A second one follows it.\n";
    const std::string doc = set.dir.write("talk.md", text);
    const test::ConverterRun run =
        set.convert({"--voice", "piper:en_US-test-medium", "--rate", "0", "--subtitles", "srt",
                     "--out", q(set.dir.file("out")), q(doc)},
                    set.bin);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto [rate, seconds] = probeAudio(set.dir.file("out/talk.mp3"));
    // 22050, although the voice's config was written with 16000.
    EXPECT_EQ(rate, 22050);
    // The stand-in speaks 0.06 s a character and 0.1 s of silence a sentence.
    const double own = 0.06 * 27 + 0.1 + 0.1 + 0.06 * 25 + 0.1 + 0.1;
    // Expected length is 1.62 + 0.2 + 1.5 + 0.2 = 3.52 s, allowed to be off by 15%, which is about
    // 0.53 s.
    EXPECT_NEAR(seconds, own, own * 0.15);
    // Each sentence a WAV of its own, so each cue starts with its tone: the
    // first after its 0.1 s of silence, the second after all of the first.
    const std::string srt = test::ReadBytes(set.dir.file("out/talk.srt"));
    std::vector<double> starts;
    for (const std::string& line : SplitAt(srt, '\n')) {
        if (line.find(" --> ") == std::string::npos) continue;
        // An SRT time reads HH:MM:SS,mmm, so offsets 3, 6 and 9 take minutes, seconds and
        // milliseconds; hours are dropped, which only matters past an hour.
        starts.push_back(std::stoi(line.substr(3, 2)) * 60 + std::stoi(line.substr(6, 2)) +
                         std::stoi(line.substr(9, 3)) / 1000.0);
    }
    ASSERT_EQ(starts.size(), 2u) << srt;
    EXPECT_NEAR(starts[0], 0.1, 0.05) << srt;
    // The second cue is expected at 0.1 + 1.62 + 0.1 + 0.1 = 1.92 s, within 0.2 s.
    EXPECT_NEAR(starts[1], 0.1 + 0.06 * 27 + 0.1 + 0.1, 0.2) << srt;
}

TEST(PiperVoices, ABrokenModelFailsItsDocumentWithTheVoicesName) {
    PiperSetUp set;
    // The trailing "broken" argument gives a voice that the error text below expects to fail with
    // "cannot load model".
    test::WritePiperVoice(set.voices, "en_US-broken-low", 16000, "en_US", "broken");
    const std::string doc = set.dir.write("note.md", "A few words.\n");
    const test::ConverterRun run = set.convert(
        {"--voice", "piper:en_US-broken-low", "--out", q(set.dir.file("out")), q(doc)}, set.bin);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("the Piper voice en_US-broken-low exited with status 1: cannot load "
                           "model"),
              std::string::npos)
        << run.err;
    // A failed document leaves no partial MP3 behind.
    EXPECT_FALSE(fs::exists(set.dir.file("out/note.mp3")));
}

TEST(PiperVoices, AutomaticPicksTheNeuralVoiceForItsLanguage) {
    PiperSetUp set;
    const std::string doc =
        set.dir.write("story.md",
                      "Once upon a time there was a small village by the river, where the people "
                      "worked in the fields and sang in the evening.\n");
    const test::ConverterRun run = set.convert(
        {"--voice", "auto", "--json", "--out", q(set.dir.file("out")), q(doc)}, set.bin);
    ASSERT_EQ(run.code, 0) << run.err;
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    // With --json the output parses as one JSON object, whose status must be converted.
    EXPECT_EQ(line["status"].toString(), "converted");
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags=comment", "-of",
                              "default=nw=1:nk=1", q(set.dir.file("out/story.mp3"))});
    ffprobe.waitForFinished(60 * 1000);
    // The voice that spoke is read back from the MP3's comment tag; the only Piper voice installed
    // here is the en_US one.
    EXPECT_NE(ffprobe.readAllStandardOutput().toStdString().find("en_US-test-medium"),
              std::string::npos);
}

}  // namespace
}  // namespace quillon
