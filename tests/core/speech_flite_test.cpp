/*
 * Tests the Flite voices and their place in the combined voice list: eSpeak NG voices keep their
 * indices, the four Flite voices follow, then Festival's. Helpers speak text through an engine
 * into a WAV, check its header field by field, measure peaks and find the first Flite index by key
 * prefix. Other tests drive CombinedEngine with fake engines and check the shared engine order,
 * identity string and --list-voices output. Further tests cover volume scaling, the
 * rate-to-duration mapping, the 16 kHz to 22,050 Hz resampler, the no-audio message, and an MP3
 * conversion timed against the flite program.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/real_platform.h"
#include "audio/frames.h"
#include "conversion/chunking.h"
#include "conversion/services.h"
#include "core/text.h"
#include "pipeline_support.h"
#include "speech/combined_engine.h"
#include "speech/engines.h"
#include "speech/espeak_engine.h"
#include "speech/flite_engine.h"
#include "speech/resampler.h"
#include "support/converter_run.h"
#include "support/fake_platform.h"
#include "support/no_audio.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"
#include "ui/speech_controls.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// The four Flite descriptions in list order, each ending with an em dash and "Flite".
const std::vector<std::string> kFliteVoices = {
    "English (US) slt \u2014 Flite", "English (US) rms \u2014 Flite",
    "English (Scotland) awb \u2014 Flite", "English (US) kal16 \u2014 Flite"};

// The samples of a 16-bit mono WAV after checking that its header says so and
// that its sizes match the file.
std::vector<int16_t> readWav(const std::string& path, int expectedRate = 22050) {
    const std::string bytes = test::ReadBytes(path);
    // Little-endian: bytes at+3 down to at are shifted in, so the bytes 01 00 00 00 read as 1.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    EXPECT_GE(bytes.size(), 44u);
    // A short file is already reported above; returning early keeps the fixed offsets below from
    // reading past the end.
    if (bytes.size() < 44) return {};
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size counts everything after the first 8 bytes, and the data size counts everything
    // after the 44-byte header. For a 1,044-byte file they must be 1,036 and 1,000.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), static_cast<uint32_t>(expectedRate));
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32(40), bytes.size() - 44);
    // Two bytes per sample after the header; an odd trailing byte is dropped by the division.
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<int16_t>(u16(44 + 2 * k));
    return samples;
}

int peak(const std::vector<int16_t>& samples) {
    int most = 0;
    // Widened to int before abs, so -32768 gives 32768 instead of overflowing int16_t.
    for (const int16_t s : samples) most = std::max(most, std::abs(static_cast<int>(s)));
    return most;
}

// Makes a fresh voice and sets the voice, volume and rate before opening the stream. The file is
// named by index, volume and rate, so calls with different settings do not overwrite each other's
// WAV. The stream is closed before the file is read back.
std::vector<int16_t> speak(SpeechEngine& engine, int index, int volume, int rate,
                           const std::string& text, const test::TempDir& dir) {
    const std::string wav = dir.file("speech" + std::to_string(index) + "-" +
                                     std::to_string(volume) + "-" + std::to_string(rate) + ".wav");
    auto voice = engine.CreateVoice();
    voice->SelectVoice(index);
    voice->SetVolume(volume);
    voice->SetRate(rate);
    voice->OpenWavStream(wav);
    voice->SpeakText(text);
    voice->CloseStream();
    return readWav(wav);
}

// Where Flite's voices begin in the list: after eSpeak NG's.
int fliteIndex(SpeechEngine& engine) {
    // Scans the keys for the "flite:" prefix; -1 when no voice carries it.
    for (int k = 0; k < engine.VoiceCount(); ++k)
        if (engine.VoiceKey(k).rfind("flite:", 0) == 0) return k;
    return -1;
}

TEST(SpeechVoiceList, KeepsEveryEspeakVoiceAtItsIndexAndAddsTheFliteVoicesAfter) {
    EspeakEngine espeak;
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    const int espeakCount = espeak.VoiceCount();
    ASSERT_GT(espeakCount, 0);
    // Festival's voices of the set-up follow Flite's.
    ASSERT_GT(engine->VoiceCount(), espeakCount + static_cast<int>(kFliteVoices.size()));
    EXPECT_EQ(engine->VoiceKey(espeakCount + static_cast<int>(kFliteVoices.size())).rfind(
                  "festival:", 0),
              0u);
    for (int i = 0; i < espeakCount; ++i) {
        // Every eSpeak index gives the same description in the combined list as in the standalone
        // engine.
        EXPECT_EQ(engine->VoiceDescription(i), espeak.VoiceDescription(i)) << i;
    }
    for (size_t k = 0; k < kFliteVoices.size(); ++k) {
        EXPECT_EQ(engine->VoiceDescription(espeakCount + static_cast<int>(k)), kFliteVoices[k]);
    }
    // One past the end throws Failure, both when describing a voice and when selecting one.
    EXPECT_THROW(engine->VoiceDescription(engine->VoiceCount()), Failure);
    auto voice = engine->CreateVoice();
    EXPECT_THROW(voice->SelectVoice(engine->VoiceCount()), Failure);
}

// Fills the vector by a fold over push_back, because the unique_ptrs can only be moved and an
// initializer list's elements cannot be moved from.
template <class... Engines>
std::vector<std::unique_ptr<SpeechEngine>> engines(Engines... each) {
    std::vector<std::unique_ptr<SpeechEngine>> list;
    (list.push_back(std::move(each)), ...);
    return list;
}

// Indices 0-1 belong to the first engine and 2-3 to the second. The rate is set before voice 3 is
// chosen, yet the second engine receives 4. After switching back to 0, the first engine's last
// rate is 4 as well, so the combined voice keeps the rate and passes it on.
TEST(CombinedEngine, SpeaksWithTheEngineOfTheChosenVoiceAndCarriesTheRateSetBefore) {
    auto first = std::make_unique<test::FakeSpeechEngine>();
    auto second = std::make_unique<test::FakeSpeechEngine>();
    first->voices = {"a", "b"};
    second->voices = {"x", "y"};
    test::FakeSpeechEngine& one = *first;
    test::FakeSpeechEngine& two = *second;
    CombinedEngine engine(engines(std::move(first), std::move(second)));
    ASSERT_EQ(engine.VoiceCount(), 4);
    EXPECT_EQ(engine.VoiceDescription(1), "b");
    EXPECT_EQ(engine.VoiceDescription(2), "x");

    auto voice = engine.CreateVoice();
    voice->SetRate(4);
    voice->SelectVoice(3);
    voice->SpeakText("second engine");
    EXPECT_EQ(two.spoken, std::vector<std::string>{"second engine"});
    EXPECT_EQ(two.rates, std::vector<int>{4});
    EXPECT_TRUE(one.spoken.empty());

    voice->SelectVoice(0);
    voice->SpeakText("first engine");
    EXPECT_EQ(one.spoken, std::vector<std::string>{"first engine"});
    EXPECT_EQ(one.rates.back(), 4);
    // Four voices in all, so index 4 is past the end and throws.
    EXPECT_THROW(engine.VoiceDescription(4), std::exception);
}

// The unreachable engine adds no voices, so "z" moves to index 2 and still speaks through the
// third engine.
TEST(CombinedEngine, KeepsTheOtherEnginesVoicesWhenOneCannotBeReached) {
    auto first = std::make_unique<test::FakeSpeechEngine>();
    auto second = std::make_unique<test::FakeSpeechEngine>();
    auto third = std::make_unique<test::FakeSpeechEngine>();
    first->voices = {"a", "b"};
    second->unreachable = true;
    third->voices = {"z"};
    test::FakeSpeechEngine& last = *third;
    CombinedEngine engine(engines(std::move(first), std::move(second), std::move(third)));
    EXPECT_EQ(engine.VoiceCount(), 3);
    EXPECT_EQ(engine.VoiceDescription(1), "b");
    EXPECT_EQ(engine.VoiceDescription(2), "z");
    auto voice = engine.CreateVoice();
    voice->SelectVoice(2);
    voice->SpeakText("third engine");
    EXPECT_EQ(last.spoken, std::vector<std::string>{"third engine"});
}

TEST(SpeechEngines, TheWindowTheCommandLineAndTheWorkerShareOneListInOneOrder) {
    std::vector<std::string> names;
    for (const SpeechEngineEntry& entry : SpeechEngines()) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"espeak-ng", "flite", "festival", "piper"}));
    // The cache's key names each engine with its version, in that order.
    const std::string identity = SpeechEnginesIdentity();
    // The identity string begins with "espeak-ng " and includes a " | flite " part, matching the
    // engine order above.
    EXPECT_EQ(identity.rfind("espeak-ng ", 0), 0u) << identity;
    EXPECT_NE(identity.find(" | flite "), std::string::npos) << identity;
    // The first engine's voices come first, and keep their indices.
    EspeakEngine espeak;
    const auto all = MakeSpeechEngines();
    ASSERT_GT(all->VoiceCount(), espeak.VoiceCount());
    EXPECT_EQ(all->VoiceKey(0), espeak.VoiceKey(0));
    EXPECT_EQ(all->VoiceKey(espeak.VoiceCount()).rfind("flite:", 0), 0u);
}

TEST(SpeechVoiceList, ListVoicesPrintsTheFliteVoicesWithTheirNumbers) {
    test::TempDir dir;
    EspeakEngine espeak;
    const int first = espeak.VoiceCount();
    const test::ConverterRun run = test::RunConverter(dir, {"--list-voices"});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto lines = SplitAt(run.out, '\n');
    // Each output line is index, description, key, engine name and language, joined by tabs.
    ASSERT_GE(lines.size(), static_cast<size_t>(first) + kFliteVoices.size());
    // Each voice with its engine and its language.
    EXPECT_EQ(lines[0], "0\t" + espeak.VoiceDescription(0) + "\t" + espeak.VoiceKey(0) +
                            "\tespeak-ng\t" + espeak.VoiceLanguage(0));
    const std::vector<std::string> keys = {"flite:cmu_us_slt", "flite:cmu_us_rms",
                                           "flite:cmu_us_awb", "flite:cmu_us_kal16"};
    const std::vector<std::string> languages = {"en-US", "en-US", "en-GB", "en-US"};
    for (size_t k = 0; k < kFliteVoices.size(); ++k) {
        // Flite lines follow straight after eSpeak's, numbered from the first Flite index.
        EXPECT_EQ(lines[static_cast<size_t>(first) + k],
                  std::to_string(first + static_cast<int>(k)) + "\t" + kFliteVoices[k] + "\t" +
                      keys[k] + "\tflite\t" + languages[k]);
    }
    EXPECT_NE(run.out.find("\tfestival:cmu_us_slt_arctic_hts\tfestival\ten-US\n"),
              std::string::npos)
        << run.out;
}

TEST(FliteVoices, EachWritesA22050HzMonoWavWithCorrectSizes) {
    test::TempDir dir;
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    const int first = fliteIndex(*engine);
    for (int k = 0; k < static_cast<int>(kFliteVoices.size()); ++k) {
        const auto samples = speak(*engine, first + k, 100, 0, "Hello from Flite.", dir);
        // About a second of speech, and sound rather than silence.
        EXPECT_GT(samples.size(), 22050u / 2) << kFliteVoices[k];
        EXPECT_LT(samples.size(), 22050u * 4) << kFliteVoices[k];
        EXPECT_GT(peak(samples), 1000) << kFliteVoices[k];
    }
}

TEST(FliteVoices, HonourTheVolumeByScalingTheSamples) {
    test::TempDir dir;
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    const int slt = fliteIndex(*engine);
    const auto full = speak(*engine, slt, 100, 0, "The volume test.", dir);
    const auto half = speak(*engine, slt, 50, 0, "The volume test.", dir);
    const auto none = speak(*engine, slt, 0, 0, "The volume test.", dir);
    // Volume must not change the length, only the amplitude: half volume peaks within 5% of half
    // the full peak, and zero volume is all zeros.
    ASSERT_EQ(full.size(), half.size());
    EXPECT_NEAR(peak(half), peak(full) / 2.0, peak(full) * 0.05);
    EXPECT_EQ(peak(none), 0);
}

// The rate positions mean the espeak-ng speeds: 175 words a minute at 0, 80 at
// -10 and 449 at +10, so lengths follow those ratios.
TEST(FliteVoices, FollowTheSameRateMappingAsTheEspeakVoices) {
    // The stretch is 1 at rate 0, 175/80 (about 2.19) at -10 and 175/449 (about 0.39) at +10, and
    // it falls strictly with every step up.
    EXPECT_DOUBLE_EQ(FliteDurationStretch(0), 1.0);
    EXPECT_NEAR(FliteDurationStretch(-10), 175.0 / 80.0, 1e-9);
    EXPECT_NEAR(FliteDurationStretch(10), 175.0 / 449.0, 1e-9);
    for (int rate = -10; rate < 10; ++rate) {
        EXPECT_GT(FliteDurationStretch(rate), FliteDurationStretch(rate + 1)) << rate;
    }

    test::TempDir dir;
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    // The second Flite voice in list order, rms.
    const int rms = fliteIndex(*engine) + 1;
    const std::string text = "A sentence long enough that its length follows the rate closely.";
    const double normal = static_cast<double>(speak(*engine, rms, 100, 0, text, dir).size());
    const double slow = static_cast<double>(speak(*engine, rms, 100, -10, text, dir).size());
    const double fast = static_cast<double>(speak(*engine, rms, 100, 10, text, dir).size());
    // Spoken lengths must follow the same ratios within 15%.
    EXPECT_NEAR(slow / normal, 175.0 / 80.0, 175.0 / 80.0 * 0.15);
    EXPECT_NEAR(fast / normal, 175.0 / 449.0, 175.0 / 449.0 * 0.15);
}

TEST(Resampler, TurnsSixteenKilohertzIntoTwentyTwoWithTheSamePitch) {
    // Two seconds of a 1 kHz tone, fed in uneven blocks.
    std::vector<int16_t> tone(32000);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 1000 * k / 16000.0));
    // 32,000 samples at 16 kHz is two seconds. 777 does not divide 32,000, so the last block holds
    // only 143 samples.
    Resampler resampler(16000, 22050);
    std::vector<int16_t> out;
    for (size_t at = 0; at < tone.size(); at += 777) {
        const auto part =
            resampler.process(tone.data() + at, std::min<size_t>(777, tone.size() - at));
        out.insert(out.end(), part.begin(), part.end());
    }
    // flush returns the samples the resampler still holds after the last block.
    const auto rest = resampler.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    // Two seconds at 22,050 Hz is 44,100 samples, give or take 20.
    EXPECT_NEAR(static_cast<double>(out.size()), 44100.0, 20.0);
    // Rising zero crossings over the middle second: 1000 of them.
    int crossings = 0;
    // Samples 11,025 to 33,075 are the middle second at 22,050 Hz, away from both edges; a 1 kHz
    // tone crosses upward about 1000 times there.
    for (size_t k = 11025; k < 33075; ++k) crossings += out[k - 1] < 0 && out[k] >= 0;
    EXPECT_NEAR(crossings, 1000, 2);
    // The amplitude of 10,000 must survive within 300.
    EXPECT_NEAR(peak({out.begin() + 11025, out.begin() + 33075}), 10000, 300);
}

TEST(FliteVoices, TestSpeedWithAFliteVoiceAndNoAudioDeviceSaysSoOnce) {
    test::TempDir dir;
    test::PretendNoAudioDevice(dir);

    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    test::FakeServices fakes;
    PosixProcessRunner processes;  // the real worker plays
    Services services{fakes.dialogs, fakes.settings, *engine, fakes.word, processes};
    test::FakeHost host;
    // The last voice in the list, spoken by the real worker with no audio device.
    host.voice = engine->VoiceCount() - 1;
    TestSpeech(host, services);
    EXPECT_EQ(fakes.dialogs.messages(), std::vector<std::string>{texts::kNoAudioDevice});
    EXPECT_FALSE(host.running);
}

// The first MPEG audio frame header after an ID3v2 tag.
std::pair<int, bool> mp3RateAndMono(const std::string& path) {
    const std::string bytes = test::ReadBytes(path);
    size_t at = 0;
    if (bytes.rfind("ID3", 0) == 0 && bytes.size() > 10) {
        // The ID3v2 size is syncsafe, 7 bits from each of bytes 6-9, plus the 10-byte tag header.
        // For example, size bytes 00 00 02 01 give 257 + 10 = 267.
        at = 10 + ((static_cast<size_t>(bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) |
                   ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f));
    }
    // Too short for a frame header after the tag: rate 0 and not mono.
    if (at + 4 > bytes.size()) return {0, false};
    const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
    const auto b2 = static_cast<unsigned char>(bytes[at + 2]);
    const auto b3 = static_cast<unsigned char>(bytes[at + 3]);
    const int version = (b1 >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int index = (b2 >> 2) & 3;
    const int base[] = {44100, 48000, 32000};
    // Sample-rate index 3 is reserved, and the first header byte must be 0xFF for frame sync.
    if (index == 3 || static_cast<unsigned char>(bytes[at]) != 0xff) return {0, false};
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rates, so index 0 under MPEG-2 gives 22,050.
    const int rate = version == 3 ? base[index] : version == 2 ? base[index] / 2 : base[index] / 4;
    // Channel mode 3, in the top two bits of the fourth byte, is single channel.
    return {rate, ((b3 >> 6) & 3) == 3};
}

TEST(FliteVoices, ConvertADocumentToAnMp3AsLongAsFliteSpeaksTheSameText) {
    test::TempDir dir;
    const std::string text =
        "Quillon Converter reads documents aloud. This paragraph is spoken by the slt voice of "
        "Flite, resampled to the rate of the other voices.\nA second paragraph, with numbers "
        "such as 42 and a question? Yes!\n";
    const std::string doc = dir.write("docs/flite voice.txt", text);
    fs::create_directories(dir.path() / "out");
    const test::ConverterRun run = test::RunConverter(
        dir, {"-q", "--rate", "0", "--voice", QString::fromStdString(kFliteVoices[0]), "--out",
              QString::fromStdString(dir.file("out")), QString::fromStdString(doc)});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string mp3 = dir.file("out/flite voice.mp3");
    // The only output is the MP3's path, named after the document and placed in the out folder.
    ASSERT_EQ(run.out, mp3 + "\n");
    EXPECT_EQ(mp3RateAndMono(mp3), std::make_pair(22050, true));
    const AudioFrames frames = WalkMp3Frames(mp3);
    EXPECT_EQ(frames.problem, "");

    // The cleaned text the converter speaks, spoken by the flite program.
    test::RealServices real(dir);
    test::RecordingHost host;
    fs::create_directories(dir.path() / "clean");
    const std::string cleaned = dir.write("clean/output.txt", text);
    // The converter's own chunking of the text yields one chunk, output001.txt, which the flite
    // program then speaks with the slt voice.
    ASSERT_EQ(CutIntoChunks(cleaned, host.rate, host.pronunciationList, "", real.dialogs), 1);
    ASSERT_EQ(QProcess::execute("flite", {"-voice", "slt", "-f",
                                          QString::fromStdString(dir.file("clean/output001.txt")),
                                          "-o", QString::fromStdString(dir.file("flite.wav"))}),
              0);
    const double reference = WavSeconds(dir.file("flite.wav"));
    ASSERT_GT(reference, 1.0);
    // The MP3's length from its frames must be within 10% of the flite program's WAV.
    EXPECT_NEAR(frames.seconds, reference, reference * 0.10);
}

}  // namespace
}  // namespace quillon
