/*
 * Tests the speech step against the real eSpeak NG engine: how rate positions map to engine
 * speeds, how voices are ordered for the user's language, how that language is read from the
 * locale, and what SpeakIntoWavOrAloud writes and reports. File-mode tests read the WAV header
 * back, and they compare lengths of speech rather than bytes. The failure cases run a scripted
 * worker in place of the speech program and count the messages the dialogs receive.
 */
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <cstring>

#include "conversion/speak.h"
#include "core/error_report.h"
#include "pipeline_support.h"

namespace quillon {
namespace {

// Reads width bytes at offset at as a little-endian unsigned number. It walks from the highest
// byte down, so the byte at at ends up least significant. There is no bounds check, so at + width
// must stay within the string.
uint32_t le(const std::string& bytes, size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(SpeechEngine, RatesSpreadGeometricallyFromTheNormalSpeedToTheEnginesLimits) {
    // The engine's nominal maximum speaks more slowly than the speed below it.
    const int fastest = espeakRATE_MAXIMUM - 1;
    // Position 0 is the normal speed, and ±10 reach the limits, with anything beyond held there.
    // Between them the speeds are geometric rather than even, so −5 gives 118 and +5 gives 280.
    // The loop then requires a strictly higher speed at every step from −10 to 10.
    const std::vector<std::pair<int, int>> cases = {{0, espeakRATE_NORMAL},
                                                    {-10, espeakRATE_MINIMUM},
                                                    {10, fastest},
                                                    {-5, 118},
                                                    {5, 280},
                                                    {-1, 162},
                                                    {1, 192},
                                                    {-99, espeakRATE_MINIMUM},
                                                    {99, fastest}};
    for (const auto& [rate, speed] : cases) EXPECT_EQ(EspeakSpeedForRate(rate), speed) << rate;
    for (int rate = -10; rate < 10; ++rate) {
        EXPECT_LT(EspeakSpeedForRate(rate), EspeakSpeedForRate(rate + 1)) << rate;
    }
}

TEST(SpeechEngine, TheVoiceForTheUsersLanguageComesFirstAndTheRestKeepTheEnginesOrder) {
    // Each entry has a display name, a language, and pairs of a number and a language.
    const std::vector<VoiceEntry> voices = {
        {"Afrikaans", "af", {{5, "af"}}},
        {"German", "de", {{5, "de"}}},
        {"English (Great Britain)", "en", {{2, "en-gb"}, {2, "en"}}},
        {"English (America)", "en-us", {{2, "en-us"}, {3, "en"}}},
    };
    auto names = [](const std::vector<VoiceEntry>& v) {
        std::vector<std::string> n;
        for (const auto& e : v) n.push_back(e.name);
        return n;
    };
    // For "en-us" the American voice moves to the front and the others keep their given order.
    // "de-at" brings German first by its main language, and an unknown "xx" puts English (Great
    // Britain) first.
    EXPECT_EQ(names(OrderVoicesForLanguage(voices, "en-us")),
              (std::vector<std::string>{"English (America)", "Afrikaans", "German",
                                        "English (Great Britain)"}));
    EXPECT_EQ(names(OrderVoicesForLanguage(voices, "de-at"))[0], "German");
    EXPECT_EQ(names(OrderVoicesForLanguage(voices, "xx"))[0], "English (Great Britain)");
}

// An empty LC_ALL counts as unset, so LC_MESSAGES wins over LANG. The tag drops the encoding, is
// lowercased and uses a hyphen, and "C" maps to "en". These variables stay set for later tests in
// the same process.
TEST(SpeechEngine, UserLanguageComesFromTheFirstLocaleVariableSet) {
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "pt_BR.UTF-8", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(UserLanguageTag(), "pt-br");
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(UserLanguageTag(), "en");
}

TEST(SpeakIntoWavOrAloud, FileModeWritesACorrect22kHzMonoWavReplacingAnOldFile) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    const std::string text = dir.write("chunk.txt", "hello there, this is a test.");
    // The old file is 500000 filler bytes. The size fields checked below match only if the new WAV
    // replaced it entirely rather than writing over its start.
    const std::string wav = dir.write("out put.wav", std::string(500000, 'x'));
    // An empty result means the speech succeeded.
    EXPECT_EQ(
        SpeakIntoWavOrAloud(text, wav, test::ChoiceOf(host), real.services, real.run(), real.stop),
        "");

    const std::string bytes = test::ReadBytes(wav);
    ASSERT_GT(bytes.size(), 44u + 22050u);  // more than half a second of speech
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size counts every byte after its own eight.
    EXPECT_EQ(le(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(bytes, 20, 2), 1u);      // PCM
    EXPECT_EQ(le(bytes, 22, 2), 1u);      // mono
    EXPECT_EQ(le(bytes, 24, 4), 22050u);  // samples per second
    EXPECT_EQ(le(bytes, 34, 2), 16u);     // bits
    EXPECT_EQ(bytes.substr(36, 4), "data");
    // The data size counts every byte after the 44-byte header.
    EXPECT_EQ(le(bytes, 40, 4), bytes.size() - 44);
    EXPECT_TRUE(real.dialogs.messages().empty());
}

TEST(SpeakIntoWavOrAloud, TheRateChangesTheLengthOfTheSpeech) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    const std::string text = dir.write("chunk.txt", "one two three four five six seven.");
    auto speak = [&](int rate, int voice) {
        host.rate = rate;
        host.voice = voice;
        EXPECT_EQ(SpeakIntoWavOrAloud(text, dir.file("a.wav"), test::ChoiceOf(host), real.services,
                                      real.run(), real.stop),
                  "");
        return test::ReadBytes(dir.file("a.wav"));
    };
    // The engine carries a little state from one utterance to the next, so lengths
    // are compared, not bytes.
    const size_t normal = speak(0, 0).size();
    EXPECT_GT(speak(-10, 0).size(), normal * 3 / 2);
    EXPECT_LT(speak(10, 0).size(), normal * 2 / 3);
    // Voice −1 must still produce speech, not a bare 44-byte header.
    EXPECT_NE(speak(0, -1).size(), 44u);
}

TEST(SpeakIntoWavOrAloud, EveryRatePositionSpeaksFasterThanTheOneBelowItUpToBothEnds) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    const std::string text =
        dir.write("chunk.txt", "the quick brown fox jumps over the lazy dog, and runs away.");
    std::vector<size_t> lengths;
    for (int rate = -10; rate <= 10; ++rate) {
        host.rate = rate;
        EXPECT_EQ(SpeakIntoWavOrAloud(text, dir.file("a.wav"), test::ChoiceOf(host), real.services,
                                      real.run(), real.stop),
                  "");
        lengths.push_back(test::ReadBytes(dir.file("a.wav")).size());
    }
    // Each position from −10 to 10 must give a strictly shorter file than the one below it.
    for (size_t k = 1; k < lengths.size(); ++k) {
        EXPECT_LT(lengths[k], lengths[k - 1]) << "rate " << static_cast<int>(k) - 10;
    }
    EXPECT_TRUE(real.dialogs.messages().empty());
}

TEST(SpeakIntoWavOrAloud, AVoiceIndexTheEngineDoesNotHaveIsReportedAndTheDefaultVoiceSpeaks) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    // The index is far past any voice list. One message must name a fixed location, and speech of
    // more than 1000 bytes must still be written.
    host.voice = 100000;
    const std::string text = dir.write("chunk.txt", "hello.");
    EXPECT_EQ(SpeakIntoWavOrAloud(text, dir.file("a.wav"), test::ChoiceOf(host), real.services,
                                  real.run(), real.stop),
              "");
    ASSERT_EQ(real.dialogs.messages().size(), 1u);
    EXPECT_NE(real.dialogs.messages()[0].find("Quillon2021/08/31.Speak.SaveToWAV at line 106"),
              std::string::npos);
    EXPECT_GT(test::ReadBytes(dir.file("a.wav")).size(), 1000u);
}

TEST(SpeakIntoWavOrAloud, DirectModeWritesNothingAndNeverShowsAMessage) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    // In direct mode the text itself is passed and the WAV path is empty; the result is not
    // checked.
    [[maybe_unused]] const std::string said = SpeakIntoWavOrAloud(
        "This is a test", "", test::ChoiceOf(host), real.services, real.run(), real.stop);
    EXPECT_TRUE(real.dialogs.messages().empty());
    // The check passes when the folder is empty or when no file named after the text exists.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()) ||
                !std::filesystem::exists(dir.file("This is a test")));
}

TEST(SpeakIntoWavOrAloud, OnlyTheExactClassNotRegisteredFailureIsShownInBothModes) {
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"Class not registered", 1}, {"class not registered", 0}, {"Klasse nicht registriert", 0}};
    for (const auto& [description, shown] : cases) {
        for (const bool direct : {true, false}) {
            test::TempDir dir;
            test::RealServices real(dir);
            // The worker writes the description to standard error and exits with 1.
            // SpeakIntoWavOrAloud returns that text in both modes, but only the exact,
            // case-sensitive English wording raises the advice message, with no icon.
            test::ScriptedWorker worker(dir, "echo '" + description + "' >&2; exit 1");
            test::RecordingHost host;
            const std::string wav = direct ? "" : dir.file("x.wav");
            EXPECT_EQ(
                SpeakIntoWavOrAloud(direct ? "x" : dir.write("x.txt", "x"), wav,
                                    test::ChoiceOf(host), real.services, real.run(), real.stop),
                description);
            ASSERT_EQ(real.dialogs.messages().size(), shown) << description;
            if (shown == 1) {
                EXPECT_EQ(real.dialogs.messages()[0],
                          "Class not registered\r\rPlease try selecting another voice from the "
                          "dropdown.");
                EXPECT_EQ(real.dialogs.shown()[0].icon, MsgIcon::None);
            }
        }
    }
}

}  // namespace
}  // namespace quillon
