// Festival's voices from the system's festvox packages: listed from their own
// files, spoken by the worker through the Festival module, resampled to
// 22,050 Hz, each rate position its own speed, marked by sentence.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <string>
#include <vector>

#include "speech/festival_engine.h"
#include "speech/speech_worker.h"
#include "speech/wav_file.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

TEST(FestivalVoices, AreReadFromTheirOwnFilesWithTheirLanguage) {
    test::TempDir dir;
    // Writes a voice's festvox .scm file under voices/<folder>/<name>/festvox/, defining the voice
    // and proclaiming the given properties.
    auto voice = [&](const std::string& folder, const std::string& name,
                     const std::string& proclaim) {
        dir.write("voices/" + folder + "/" + name + "/festvox/" + name + ".scm",
                  "(define (voice_" + name + ") t)\n(proclaim_voice '" + name + " '(" + proclaim +
                      "))\n");
    };
    voice("czech", "czech_dita", "(language czech) (gender female)");
    voice("english", "rab_diphone", "(language english) (dialect british)");
    // There is no language clause, yet this voice is expected as en-US, and the HTS synthesis
    // setting marks it hts.
    voice("us", "awb_hts", "(gender male)\n(Parameter.set 'Synth_Method 'HTS)");
    voice("spanish", "el_diphone", "(language spanish)");
    // Neither a folder without a festvox file nor a voice name with a hyphen is expected in the
    // result.
    dir.write("voices/english/no_voice/README", "not a voice");
    dir.write("voices/english/bad-name/festvox/bad-name.scm", "(proclaim_voice 'x '())");
    const std::vector<FestivalVoiceFiles> voices = FestivalVoicesIn(dir.file("voices"));
    std::vector<std::string> found;
    for (const auto& v : voices) found.push_back(v.name + " " + v.language + (v.hts ? " hts" : ""));
    // Expected in name order, not the order the voices were written.
    EXPECT_EQ(found, (std::vector<std::string>{"awb_hts en-US hts", "czech_dita cs",
                                               "el_diphone es", "rab_diphone en-GB"}));
}

// Reads the voices installed on the machine, so it needs those two festvox packages present.
TEST(FestivalVoices, TheSetUpsVoicesAreListedWithTheirKind) {
    std::vector<std::string> found;
    for (const auto& v : FestivalVoicesIn("/usr/share/festival/voices"))
        found.push_back(v.name + " " + v.language + (v.hts ? " hts" : ""));
    EXPECT_NE(std::find(found.begin(), found.end(), "cmu_us_slt_arctic_hts en-US hts"),
              found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "kal_diphone en-US"), found.end());
}

// The worker speaking `text` with `voice` at `rate`: its WAV's samples and
// rate, and its marks.
struct Spoken {
    int code = -1;
    std::vector<int16_t> samples;
    int rate = 0;
    std::vector<SpeechMark> marks;
    std::string err;
};

// Starts the speech worker with the voice, the rate and a marks file, and feeds the text on stdin.
// It waits up to two minutes, then parses the WAV from stdout and the marks from the file.
Spoken speak(const test::TempDir& dir, const std::string& voice, int rate,
             const std::string& text) {
    QProcess worker;
    // Named by rate, so the runs at -5, 0 and 5 keep separate marks files in the same folder.
    const std::string marks = dir.file("marks-" + std::to_string(rate) + ".txt");
    worker.start(q(SpeechWorkerProgram()),
                 {"--voice", q(voice), "--rate", QString::number(rate), "--marks", q(marks)});
    worker.write(QByteArray::fromStdString(text));
    // Closing stdin marks the end of the text for the worker.
    worker.closeWriteChannel();
    worker.waitForFinished(120 * 1000);
    Spoken spoken;
    spoken.code = worker.exitCode();
    spoken.err = worker.readAllStandardError().toStdString();
    ParseWav(worker.readAllStandardOutput().toStdString(), spoken.samples, spoken.rate);
    spoken.marks = ReadSpeechMarks(marks);
    return spoken;
}

TEST(FestivalVoices, SpeakAt22050HzEachRateItsOwnSpeedAndMarkEachSentence) {
    test::TempDir dir;
    const std::string text = "The river is long. It runs to the sea.";
    for (const char* voice : {"festival:cmu_us_slt_arctic_hts", "festival:kal_diphone"}) {
        SCOPED_TRACE(voice);
        std::vector<size_t> lengths;
        for (int rate : {-5, 0, 5}) {
            const Spoken spoken = speak(dir, voice, rate, text);
            ASSERT_EQ(spoken.code, 0) << spoken.err;
            EXPECT_EQ(spoken.rate, 22050);
            lengths.push_back(spoken.samples.size());
            // Each sentence marked at its first byte, the second later in the speech.
            ASSERT_EQ(spoken.marks.size(), 2u);
            EXPECT_EQ(spoken.marks[0].byte, 0u);
            EXPECT_EQ(spoken.marks[1].byte, text.find("It"));
            // The second sentence begins at least half a second (11,025 samples at 22,050 Hz)
            // after the first.
            EXPECT_GT(spoken.marks[1].sample, spoken.marks[0].sample + 22050 / 2);
        }
        // A slower rate gives more samples: -5 is longer than 0, and 0 is longer than 5.
        EXPECT_GT(lengths[0], lengths[1]);
        EXPECT_GT(lengths[1], lengths[2]);
        // A fresh engine each time: the same speech for the same text.
        EXPECT_TRUE(speak(dir, voice, 0, text).samples == speak(dir, voice, 0, text).samples);
    }
    const Spoken missing = speak(dir, "festival:no_such_voice", 0, text);
    // An unknown voice ends with kWorkerFailed and names the voice on stderr.
    EXPECT_EQ(missing.code, kWorkerFailed);
    EXPECT_NE(missing.err.find("the Festival voice no_such_voice could not be loaded"),
              std::string::npos)
        << missing.err;
}

// Seconds of a WAV file.
double wavSeconds(const std::string& path) {
    // Returns -1 when the file does not parse or has no rate, so the check that follows fails
    // instead of dividing by zero.
    std::vector<int16_t> samples;
    int rate = 0;
    return ParseWav(test::ReadBytes(path), samples, rate) && rate > 0
               ? static_cast<double>(samples.size()) / rate
               : -1;
}

TEST(FestivalVoices, ADocumentConvertsAsLongAsFestivalSpeaksItsText) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string text =
        "The village lies beside a wide river. Its people work in the fields all day. In the "
        "evening they sing old songs.\n";
    const std::string doc = dir.write("village.md", text);
    const test::ConverterRun run =
        test::RunConverter(dir, {"--voice", "festival:cmu_us_slt_arctic_hts", "--rate", "0",
                                 "--json", "--out", q(dir.file("out")), q(doc)});
    ASSERT_EQ(run.code, 0) << run.err;
    // Reads the number after the "seconds": key in the JSON output; the 10 is that key's length
    // with its quotes and colon.
    const double converted = std::stod(run.out.substr(run.out.find("\"seconds\":") + 10));
    // Festival's own program, on the same text.
    QProcess text2wave;
    // Festival's own program, with -eval selecting the same voice, gives the reference duration.
    text2wave.start("text2wave", {"-eval", "(voice_cmu_us_slt_arctic_hts)", q(doc), "-o",
                                  q(dir.file("own.wav"))});
    ASSERT_TRUE(text2wave.waitForFinished(120 * 1000));
    const double own = wavSeconds(dir.file("own.wav"));
    ASSERT_GT(own, 3);
    // The converted audio must be within 15% of Festival's own length; for example, 10 seconds
    // allows 8.5 to 11.5.
    EXPECT_NEAR(converted, own, own * 0.15);
}

}  // namespace
}  // namespace quillon
