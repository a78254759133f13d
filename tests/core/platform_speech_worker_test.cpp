/*
 * Checks the speech worker from two sides: how its argument parser accepts or refuses options, and
 * how the built program behaves when run as a child process. speak feeds text to the worker on
 * standard input and collects three things: the exit code, the WAV bytes from standard output and
 * the reason from standard error. le32 reads header fields out of those bytes. The program tests
 * compare the sound of different voices, check the WAV header, read the marks file the worker
 * writes, and require each failure to carry its own exit code and message.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <string>
#include <vector>

#include "app/real_platform.h"
#include "speech/speech_engine.h"
#include "speech/speech_worker.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

using test::q;

TEST(SpeechWorkerArguments, TakeAVoiceAVolumeARateAndPlayAndRefuseAnythingElse) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // "" when they are taken
    };
    // The cases cover both ends of each range (volume 0 and 100, rate -10 and 10) and one step
    // past them. They also cover a rate that is not a whole number, an option missing its value,
    // --marks taking a path, and an unknown option.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"--voice", "espeak-ng:gmw/en", "--volume", "0", "--rate", "-10", "--play"}, ""},
        {{"--volume", "100", "--rate", "10"}, ""},
        {{"--volume", "101"}, "--volume takes a whole number from 0 to 100, not 101"},
        {{"--rate", "-11"}, "--rate takes a whole number from -10 to 10, not -11"},
        {{"--rate", "1.5"}, "--rate takes a whole number from -10 to 10, not 1.5"},
        {{"--voice"}, "--voice needs a value"},
        {{"--marks", "/run/x/marks.txt", "--rate", "2"}, ""},
        {{"--marks"}, "--marks needs a value"},
        {{"--speed", "3"}, "unknown argument: --speed"},
    };
    // Both parts are checked for every case: an empty expected error means a request must come
    // back and the error must stay empty.
    for (const Case& c : cases) {
        std::string error;
        const auto request = ParseSpeechWorkerArguments(c.args, error);
        EXPECT_EQ(request.has_value(), c.error.empty()) << c.error;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // A round trip: the arguments SpeechWorkerCommand builds from a key, volume 40, rate -3 and
    // play on must parse back to the same four values.
    const auto request = ParseSpeechWorkerArguments(
        SpeechWorkerCommand({"flite:cmu_us_slt", 40, -3, true}).args, error);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->voiceKey, "flite:cmu_us_slt");
    EXPECT_EQ(request->volume, 40);
    EXPECT_EQ(request->rate, -3);
    EXPECT_TRUE(request->play);
}

// One run of the worker: its exit code, the bytes of standard output (the WAV) and the text of
// standard error.
struct Spoken {
    int code;
    std::string wav;
    std::string err;
};

// The built worker speaking `text` into a pipe, as a user could run it, with
// the environment given over the test's own.
Spoken speak(const QStringList& args, const std::string& text,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess worker;
    worker.setProcessEnvironment(environment);
    worker.start(q(SpeechWorkerProgram()), args);
    worker.write(QByteArray::fromStdString(text));
    // Closing the write side ends the worker's input. waitForFinished(-1) has no timeout, so the
    // call returns only when the worker exits.
    worker.closeWriteChannel();
    worker.waitForFinished(-1);
    return {worker.exitCode(), worker.readAllStandardOutput().toStdString(),
            worker.readAllStandardError().toStdString()};
}

// Reads a 32-bit little-endian value starting at byte at, beginning with the highest byte and
// shifting each lower one in. For example, the bytes 22 56 00 00 (hex) give 0x5622 = 22050. The
// caller must make sure at + 3 lies inside bytes.
uint32_t le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(SpeechWorkerProgram, SpeaksWithTheVoiceItsKeyNamesIntoAWholeWavEvenThroughAPipe) {
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    // The test needs a German voice, so it stops here if the index is negative.
    const int german = engine->VoiceForLanguage("de");
    ASSERT_GE(german, 0);
    const std::string text = "Guten Morgen. Wie geht es dir heute?";
    std::vector<std::string> wavs;
    // Three voices: espeak-ng's German voice, a flite voice and voice 0. wavs[0] is always the
    // German one.
    for (const std::string& key :
         {engine->VoiceKey(german), std::string("flite:cmu_us_slt"), engine->VoiceKey(0)}) {
        const Spoken spoken = speak({"--voice", q(key)}, text);
        ASSERT_EQ(spoken.code, 0) << key << ": " << spoken.err;
        // The output must be larger than the 44-byte canonical header plus 22050 data bytes. At
        // 22050 samples per second and two bytes per sample, that is more than half a second of
        // speech.
        ASSERT_GT(spoken.wav.size(), 44u + 22050u) << key;
        EXPECT_EQ(spoken.wav.substr(0, 4), "RIFF");
        // In a canonical WAV header, offset 24 holds the sample rate and offset 40 the data size.
        // A data size equal to everything after the 44-byte header shows that the header was
        // filled in even though the output went into a pipe.
        EXPECT_EQ(le32(spoken.wav, 24), 22050u) << key;
        EXPECT_EQ(le32(spoken.wav, 40), spoken.wav.size() - 44) << key;
        wavs.push_back(spoken.wav);
    }
    // German must sound different both from flite and from voice 0, so the key really chooses the
    // voice.
    EXPECT_NE(wavs[0], wavs[1]);
    EXPECT_NE(wavs[0], wavs[2]);
    // The same request speaks the same bytes.
    EXPECT_EQ(speak({"--voice", q(engine->VoiceKey(german))}, text).wav, wavs[0]);
}

TEST(SpeechWorkerProgram, MarksWhereEachWordOrSentenceBeginsByItsByteInTheText) {
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    const int german = engine->VoiceForLanguage("de");
    ASSERT_GE(german, 0);
    // Letters of two bytes before the words, so a count of characters would miss them.
    const std::string text = "Über Straßen gehen wir. Möwen fliegen.\nÄhnlich ist es hier.";
    struct Case {
        std::string voice;
        std::vector<size_t> bytes;  // where the marks must be
    };
    // The expected marks are byte offsets, because std::string::find counts bytes. The German
    // espeak-ng voice marks every word; the flite voice marks only the three sentence starts.
    const std::vector<Case> cases = {
        {engine->VoiceKey(german),
         {0, text.find("Straßen"), text.find("gehen"), text.find("wir"), text.find("Möwen"),
          text.find("fliegen"), text.find("Ähnlich"), text.find("ist"), text.find("es"),
          text.find("hier")}},
        // Flite marks sentences: each of its utterances.
        {"flite:cmu_us_slt", {0, text.find("Möwen"), text.find("Ähnlich")}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so one voice's marks file can never pass the other
        // voice's check.
        test::TempDir dir;
        const Spoken spoken =
            speak({"--voice", q(c.voice), "--marks", q(dir.file("marks.txt"))}, text);
        ASSERT_EQ(spoken.code, 0) << spoken.err;
        const std::vector<SpeechMark> marks = ReadSpeechMarks(dir.file("marks.txt"));
        std::vector<size_t> bytes;
        for (const SpeechMark& mark : marks) bytes.push_back(mark.byte);
        EXPECT_EQ(bytes, c.bytes) << c.voice;
        // In order through the speech, and within it.
        const int64_t samples = (static_cast<int64_t>(spoken.wav.size()) - 44) / 2;
        for (size_t k = 0; k < marks.size(); ++k) {
            EXPECT_LT(marks[k].sample, samples) << c.voice;
            if (k > 0) EXPECT_GT(marks[k].sample, marks[k - 1].sample) << c.voice;
        }
    }
}

// Runs both engines with a bare environment whose HOME and TMPDIR are new, empty folders.
// Afterwards both folders must still be empty, and espeak-ng must have written nothing to standard
// error.
TEST(SpeechWorkerProgram, SpeakingIntoAFileLooksForNoSoundServerAndLeavesNothingBehind) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("home"));
    std::filesystem::create_directories(dir.file("tmp"));
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", q(dir.file("home")));
    environment.insert("TMPDIR", q(dir.file("tmp")));
    // With no arguments the worker uses its default voice; together with the flite run that
    // follows, both engines are covered.
    const Spoken espeak = speak({}, "Nothing but a file.", environment);
    ASSERT_EQ(espeak.code, 0) << espeak.err;
    const Spoken flite = speak({"--voice", "flite:cmu_us_slt"}, "Nor here.", environment);
    ASSERT_EQ(flite.code, 0) << flite.err;
    // An audio library that looked for a server would have left its state here.
    EXPECT_EQ(test::NamesIn(dir.file("home")), std::vector<std::string>{});
    EXPECT_EQ(test::NamesIn(dir.file("tmp")), std::vector<std::string>{});
    EXPECT_EQ(espeak.err, "");
}

// The two failures have separate exit codes. A key that parses but names no installed voice gives
// kWorkerFailed and no WAV. A bad argument gives kWorkerUsage, with the parser's message prefixed
// by the program name and ending in a newline.
TEST(SpeechWorkerProgram, AVoiceThatIsNotInstalledOrAWrongArgumentFailsWithItsReason) {
    const Spoken missing = speak({"--voice", "flite:no_such_voice"}, "words");
    EXPECT_EQ(missing.code, kWorkerFailed);
    EXPECT_EQ(missing.err, "the voice flite:no_such_voice is not installed\n");
    EXPECT_TRUE(missing.wav.empty());
    const Spoken wrong = speak({"--volume", "loud"}, "words");
    EXPECT_EQ(wrong.code, kWorkerUsage);
    EXPECT_EQ(wrong.err, "quillon-speak: --volume takes a whole number from 0 to 100, not loud\n");
}

}  // namespace
}  // namespace quillon
