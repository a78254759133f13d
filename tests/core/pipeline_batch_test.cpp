/*
 * Drives whole conversions end to end with real outside programs: the word processor makes the
 * test documents, and mpg123 and espeak-ng measure what comes out. Helpers build documents from
 * text, count decoded samples and read the first MPEG frame header. The tests then run
 * StartConversion with a RecordingHost and real services, or start the quillon-convert program.
 * They judge the audio by its frame header and by its length in samples, within a tolerance,
 * rather than byte for byte. The one exception is the chunk test, which compares the joined chunk
 * MP3s exactly.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/start_conversion.h"
#include "conversion/chunking.h"
#include "conversion/speak.h"
#include "core/path_names.h"
#include "pipeline_support.h"
#include "support/id3_fields.h"
#include "system/file_helpers.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Blocks until the started program has finished, polling every 20 ms. Its exit code is not looked
// at; callers judge by the files it left.
void runToEnd(ProcessRunner& runner, const Invocation& invocation) {
    auto process = runner.Start(invocation);
    while (!process->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Documents of one format made by the word processor itself from text files,
// in one call.
void MakeDocuments(const test::TempDir& dir,
                   const std::vector<std::pair<std::string, std::string>>& nameAndText) {
    // Element 4 is a slot for the target format that the loop fills in. Because every name
    // overwrites it, the last document's extension is the format for the whole call. The
    // UserInstallation option gives the headless word processor its own profile under the test
    // directory.
    std::vector<std::string> args = {"--headless",
                                     "--norestore",
                                     "-env:UserInstallation=file://" + dir.str() + "/make-profile",
                                     "--convert-to",
                                     "",
                                     "--outdir",
                                     dir.str() + "/docs"};
    for (const auto& [name, text] : nameAndText) {
        // The format is whatever follows the last dot, so "second $doc.odt" gives "odt". The
        // source is written as src/<stem>.txt, which a later test reads back to feed espeak-ng.
        args[4] = name.substr(name.rfind('.') + 1);
        args.push_back(dir.write("src/" + RemoveExtension(name) + ".txt", text));
    }
    PosixProcessRunner runner;
    runToEnd(runner, Invocation{"soffice", args, ""});
}

std::string MakeDocument(const test::TempDir& dir, const std::string& name,
                         const std::string& text) {
    MakeDocuments(dir, {{name, text}});
    // Assumes the word processor names its output after the source's stem, so src/first doc.txt
    // becomes docs/first doc.docx.
    return dir.str() + "/docs/" + name;
}

// Samples of a decoded MP3, via mpg123; -1 when it does not decode.
long DecodedSamples(const test::TempDir& dir, const std::string& mp3) {
    PosixProcessRunner runner;
    const std::string wav = dir.file("decoded.wav");
    // Removed first, so that a WAV left by an earlier call is never measured when mpg123 fails.
    fs::remove(wav);
    runToEnd(runner, Invocation{"mpg123", {"-q", "-w", wav, "--", mp3}, ""});
    const std::string bytes = test::ReadBytes(wav);
    if (bytes.size() < 44) return -1;
    // Treats the first 44 bytes as the header and every two bytes after them as one sample. For
    // example, 44,144 bytes give 22,050 samples.
    return static_cast<long>(bytes.size() - 44) / 2;
}

// The first MPEG frame header: true for MPEG-2 layer III, 22,050 Hz, mono.
bool IsMpeg22kMono(const std::string& bytes) {
    size_t at = 0;
    // An ID3v2 tag in front is skipped: its 10-byte header plus its size, which takes 7 bits from
    // each of bytes 6 to 9. For example, size bytes 00 00 02 01 give 2·128+1 = 257, so the frame
    // header is at 267.
    if (bytes.rfind("ID3", 0) == 0 && bytes.size() > 10) {
        at = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 |
                   (bytes[9] & 0x7f));
    }
    // Also catches a tag size that points past the end of the data.
    if (bytes.size() < at + 4) return false;
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const bool sync = b(0) == 0xff && (b(1) & 0xe0) == 0xe0;
    const int version = (b(1) >> 3) & 3;  // 2 = MPEG-2
    const int layer = (b(1) >> 1) & 3;    // 1 = layer III
    const int rate = (b(2) >> 2) & 3;     // 0 = 22,050 Hz in MPEG-2
    const int mode = (b(3) >> 6) & 3;     // 3 = mono
    return sync && version == 2 && layer == 1 && rate == 0 && mode == 3;
}

// What the engine makes for the cleaned text, in samples.
long EngineSamples(const test::TempDir& dir, test::RealServices& real, const std::string& cleaned) {
    test::RecordingHost host;
    const std::string text = dir.write("cleaned.txt", cleaned);
    EXPECT_EQ(SpeakIntoWavOrAloud(text, dir.file("engine.wav"), test::ChoiceOf(host), real.services,
                                  real.run(), real.stop),
              "");
    return static_cast<long>(test::ReadBytes(dir.file("engine.wav")).size() - 44) / 2;
}

// Three rows with the broken one in the middle. It is reported and skipped, and the other two are
// still converted. Spaces and a dollar sign in the document names and the output folder must pass
// through to the output names unchanged.
TEST(Batch, ConvertsADocxAndAnOdtAndSkipsADocumentTheWordProcessorCannotOpen) {
    test::TempDir dir;
    const std::string textA =
        "The quick brown fox jumps over the lazy dog.\nIt's 5:30 - time to go home now.\n";
    const std::string textB =
        "A second document, written in the open format.\nIt has two short paragraphs!\n";
    const std::string docx = MakeDocument(dir, "first doc.docx", textA);
    const std::string odt = MakeDocument(dir, "second $doc.odt", textB);
    // Built by hand instead of by the word processor, so that the word processor fails on it
    // during the conversion itself.
    const std::string broken =
        // A ZIP package from end to end, so it passes the input check, but no document.
        dir.write("docs/broken.docx", std::string("PK\x03\x04", 4) + "nonsense" +
                                          std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    fs::create_directories(dir.file("out put"));

    test::RealServices real(dir);
    test::RecordingHost host;
    host.rows = {docx, broken, odt};
    host.place = OutputPlace::IntoFolder;
    host.folder = dir.file("out put") + "/";
    StartConversion(host, real.services);

    const auto messages = real.dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);  // the broken document's one report, then "Done."
    EXPECT_NE(messages[0].find("Word1.ReturnDocumentString at line 106"), std::string::npos);
    EXPECT_EQ(messages[1], DoneMessage({{broken,
                                         "The word processor could not read the document (it said: "
                                         "Error: source file could not be loaded)"}},
                                       3));
    // After the batch, the host's progress display is back at rest: not running, default pointer,
    // value zero and its idle label.
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.pointerValue, pointer::kDefault);
    EXPECT_EQ(host.value, 0);
    EXPECT_EQ(host.text, "Progress Bar");
    EXPECT_FALSE(fs::exists(dir.file("out put/broken.mp3")));

    const std::vector<std::pair<std::string, std::string>> made = {
        {dir.file("out put/first doc.mp3"), textA}, {dir.file("out put/second $doc.mp3"), textB}};
    for (const auto& [mp3, text] : made) {
        const std::string bytes = test::ReadBytes(mp3);
        ASSERT_FALSE(bytes.empty()) << mp3;
        EXPECT_TRUE(IsMpeg22kMono(bytes)) << mp3;
        std::string joined;
        // The expected length speaks the text as one line, lowercased and cleaned. The 3%
        // tolerance at the end means an expected 100,000 samples accepts 97,000 to 103,000.
        for (char c : text) joined += c == '\n' ? ' ' : c;
        std::string lowered = joined;
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const long expected = EngineSamples(dir, real, CleanText(lowered));
        const long decoded = DecodedSamples(dir, mp3);
        ASSERT_GT(decoded, 0) << mp3;
        EXPECT_NEAR(static_cast<double>(decoded), static_cast<double>(expected), expected * 0.03)
            << mp3;
    }
}

// Passes every program to the real runner, keeping a copy of the join's inputs.
class KeepingRunner : public ProcessRunner {
  public:
    explicit KeepingRunner(std::string keepFolder) : keep_(std::move(keepFolder)) {}
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        if (invocation.program == "cat") {
            for (size_t k = 1; k < invocation.args.size(); ++k) {
                kept.push_back(test::ReadBytes(invocation.args[k]));
            }
        }
        return real_.Start(invocation);
    }
    std::vector<std::string> kept;

  private:
    std::string keep_;
    PosixProcessRunner real_;
};

// The bytes after an ID3v2 tag at the front (all of them when there is none).
std::string AudioAfterId3v2(const std::string& mp3) {
    // Fewer than 10 bytes, or no "ID3" at the front, means there is no tag to strip.
    if (mp3.size() < 10 || mp3.compare(0, 3, "ID3") != 0) return mp3;
    size_t size = 0;
    for (int k = 6; k < 10; ++k) size = size << 7 | (static_cast<unsigned char>(mp3[k]) & 0x7f);
    const bool footer = (static_cast<unsigned char>(mp3[5]) & 0x10) != 0;
    // The size is synchsafe, 7 bits per byte. The footer flag in byte 5 adds another 10 bytes.
    // std::min turns a size larger than the data into an empty result instead of an out-of-range
    // substr.
    return mp3.substr(std::min(mp3.size(), 10 + size + (footer ? 10 : 0)));
}

TEST(Batch, TheWindowsAudioFormatAndSubtitlesChooseWhatIsWritten) {
    test::TempDir dir;
    const std::string docx =
        MakeDocument(dir, "tale.docx", "Once upon a time there was a river.\nThe end.\n");
    fs::create_directories(dir.file("out"));
    test::RealServices real(dir);
    test::RecordingHost host;
    // The host picks m4b audio and lrc subtitles. Only the audio is reported in host.outputs, yet
    // both files must be in the folder and nothing else.
    host.ConvertInto(docx, dir.file("out"));
    host.audioFormat = "m4b";
    host.subtitles = "lrc";
    StartConversion(host, real.services);
    EXPECT_EQ(real.dialogs.messages(), (std::vector<std::string>{"Done."}));
    EXPECT_EQ(host.outputs, (std::vector<std::string>{dir.file("out/tale.m4b")}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.file("out")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tale.lrc", "tale.m4b"}));
    EXPECT_NE(
        test::ReadBytes(dir.file("out/tale.lrc")).find("]Once upon a time there was a river.\n"),
        std::string::npos);
}

TEST(Batch, ADocumentOfSeveralChunksIsItsChunkMp3sEndToEndAndLeavesNothingBehind) {
    test::TempDir dir;
    std::string text;
    // With 101 lines at rate -10 the document splits into three chunks, so three chunk MP3s reach
    // cat.
    for (int k = 0; k < 101; ++k) text += "word.\n";  // 49 + 49 + 3 lines at the slowest rate
    const std::string doc = dir.write("docs/long.txt", text);
    test::RealServices real(dir);
    KeepingRunner runner(dir.file("kept"));
    // Same services as the real ones, except that programs go through the keeping runner.
    Services services{real.dialogs, real.settings, real.speech, real.word, runner};
    test::RecordingHost host;
    host.rows = {doc};
    host.rate = -10;
    StartConversion(host, services);

    EXPECT_EQ(real.dialogs.messages(), (std::vector<std::string>{"Done."}));
    ASSERT_EQ(runner.kept.size(), 3u);
    std::string joined;
    for (const auto& part : runner.kept) {
        EXPECT_TRUE(IsMpeg22kMono(part));
        joined += part;
    }
    const std::string mp3 = test::ReadBytes(dir.file("docs/long.mp3"));
    // Behind the tag, the audio frames are the chunks' MP3s end to end.
    EXPECT_TRUE(AudioAfterId3v2(mp3) == joined);
    const test::Id3Fields tag = test::ReadId3(dir.file("docs/long.mp3"));
    EXPECT_EQ(tag.title, "long");
    EXPECT_EQ(tag.voice, real.speech.VoiceDescription(0));
    EXPECT_GT(DecodedSamples(dir, dir.file("docs/long.mp3")), 0);
    // After the batch, the temporary folder holds no chunk WAVs or MP3s and no join script.
    for (const auto& entry : fs::directory_iterator(TempFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(entry.path().extension(), ".wav") << name;
        EXPECT_NE(entry.path().extension(), ".mp3") << name;
        EXPECT_NE(name, "JoinMP3.bat");
    }
    // The batch's own folder went with it.
    for (const auto& entry : fs::directory_iterator(TempFolder())) {
        // A name starting with "run-" would be a batch folder that outlived its batch.
        EXPECT_NE(entry.path().filename().string().rfind("run-", 0), 0u) << entry.path();
    }
}

// Samples of what espeak-ng says for a text file, spoken whole at its normal speed.
long EspeakSamples(const test::TempDir& dir, const std::string& voice, const std::string& text) {
    PosixProcessRunner runner;
    const std::string wav = dir.file("espeak.wav");
    fs::remove(wav);
    runToEnd(runner,
             Invocation{"espeak-ng", {"-v", voice, "-s", "175", "-w", wav, "-f", text}, ""});
    const std::string bytes = test::ReadBytes(wav);
    return bytes.size() < 44 ? -1 : static_cast<long>(bytes.size() - 44) / 2;
}

// Index of the voice whose description matches the name exactly, or -1 when none does; the caller
// asserts it was found.
int VoiceNamed(SpeechEngine& speech, const std::string& name) {
    for (int i = 0; i < speech.VoiceCount(); ++i) {
        if (speech.VoiceDescription(i) == name) return i;
    }
    return -1;
}

TEST(Batch, SpeaksFrenchGermanGreekAndRussianDocumentsAboutAsLongAsTheEngineSpeaksTheirText) {
    test::TempDir dir;
    struct Language {
        std::string voice, code, stem, text;
    };
    const std::vector<Language> languages = {
        {"French (France)", "fr", "français",
         "Bonjour à tous. Aujourd’hui, l’été est très chaud ; n’est-ce pas ?\n"
         "Les enfants jouent dans le jardin, près de la forêt.\n"},
        {"German", "de", "deutsch",
         "Guten Morgen! Die Straße ist heute sehr ruhig, und die Kinder spielen draußen.\n"
         "Über die Brücke fährt ein großer Lastwagen.\n"},
        {"Greek", "el", "ελληνικά",
         "Καλημέρα σε όλους. Σήμερα ο καιρός είναι πολύ ζεστός, και τα παιδιά παίζουν στον "
         "κήπο.\nΗ θάλασσα είναι ήρεμη.\n"},
        {"Russian", "ru", "русский",
         "Доброе утро! Сегодня погода очень тёплая, и дети играют в саду.\n"
         "Река спокойна, а лес шумит.\n"},
    };
    std::vector<std::pair<std::string, std::string>> documents;
    for (const auto& language : languages)
        documents.emplace_back(language.stem + ".docx", language.text);
    // All four documents are docx, so a single call can make them with one shared format.
    MakeDocuments(dir, documents);

    test::RealServices real(dir);
    for (const auto& language : languages) {
        test::RecordingHost host;
        host.rows = {dir.file("docs/" + language.stem + ".docx")};
        host.voice = VoiceNamed(real.speech, language.voice);
        ASSERT_GE(host.voice, 0) << language.voice;
        host.rate = 0;
        StartConversion(host, real.services);
        const long spoken = DecodedSamples(dir, dir.file("docs/" + language.stem + ".mp3"));
        const long plain =
            EspeakSamples(dir, language.code, dir.file("src/" + language.stem + ".txt"));
        // The reference must be longer than 22,050 samples, so the 15% tolerance is never applied
        // to a near-empty output.
        ASSERT_GT(plain, 22050) << language.voice;
        EXPECT_NEAR(static_cast<double>(spoken), static_cast<double>(plain), plain * 0.15)
            << language.voice;
    }
    // The messages collect across all four conversions in the shared dialogs, one "Done." each.
    EXPECT_EQ(real.dialogs.messages(), std::vector<std::string>(languages.size(), "Done."));
}

TEST(QuillonConvert, ConvertsTwoDocumentsIntoAFolderAndPrintsTheirPaths) {
    test::TempDir dir;
    const std::string docx = MakeDocument(dir, "a.docx", "Hello from the first document.\n");
    const std::string odt = MakeDocument(dir, "b.odt", "Hello from the second document.\n");
    fs::create_directories(dir.file("out"));
    test::RealServices real(dir);  // TEMP for the program too
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);

    char exe[4096] = {0};
    // readlink writes no terminating zero. The buffer starts zeroed and gets at most size-1 bytes,
    // so the path stays terminated.
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string program =
        (fs::path(exe).parent_path().parent_path() / "src/quillon-convert").string();
    PosixProcessRunner runner;
    auto process = runner.Start(
        Invocation{program, {"--out", dir.file("out"), docx, odt}, dir.file("stdout.txt")});
    while (!process->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(process->ExitCode(), 0);
    EXPECT_EQ(test::ReadBytes(dir.file("stdout.txt")),
              dir.file("out") + "/a.mp3\n" + dir.file("out") + "/b.mp3\n");
    EXPECT_TRUE(IsMpeg22kMono(test::ReadBytes(dir.file("out/a.mp3"))));
    EXPECT_EQ(test::ReadId3(dir.file("out/a.mp3")).title, "a");
    EXPECT_FALSE(test::ReadId3(dir.file("out/b.mp3")).voice.empty());
    // XDG_CONFIG_HOME was pointed into the test directory above, so this looks at a place only
    // this run could have written.
    EXPECT_FALSE(fs::exists(dir.file("config/Tarnwell")));  // the front end never writes settings
}

}  // namespace
}  // namespace quillon
