/*
 * Checks choosing a voice by the language of the text. It covers DetectTextLanguage on sample
 * paragraphs, BestVoiceForLanguage on a small voice table, and full converter runs that speak a
 * batch with the automatic voice or with a stored voice. EspeakDataCopy copies the installed
 * espeak-ng data into the temporary folder, and convertWithVoices points the converter at that
 * copy through ESPEAK_DATA_PATH, so a test can add and remove voices. Results are judged by the
 * voice named in the output's ID3 tags, by the JSON line for each document and by standard error.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/real_platform.h"
#include "audio/frames.h"
#include "core/text.h"
#include "documents/language.h"
#include "speech/espeak_engine.h"
#include "support/converter_run.h"
#include "support/fake_platform.h"
#include "support/id3_fields.h"
#include "ui/speech_controls.h"

namespace quillon {
namespace {

using test::q;

// A few sentences in each language, as a document would hold them.
const std::map<std::string, std::string> kTexts = {
    {"fr",
     "Bonjour à tous. Aujourd'hui nous allons parler de la cuisine française et de ses "
     "traditions régionales. Le pain est cuit chaque matin dans la boulangerie du village.\n"},
    {"de",
     "Guten Tag zusammen. Heute sprechen wir über die deutsche Küche und ihre regionalen "
     "Traditionen. Das Brot wird jeden Morgen in der Bäckerei des Dorfes gebacken.\n"},
    {"el",
     "Καλημέρα σε όλους. Σήμερα θα μιλήσουμε για την ελληνική κουζίνα και τις τοπικές "
     "παραδόσεις της. Το ψωμί ψήνεται κάθε πρωί στον φούρνο του χωριού.\n"},
    {"ru",
     "Добрый день всем. Сегодня мы поговорим о русской кухне и её региональных традициях. "
     "Хлеб выпекают каждое утро в пекарне деревни.\n"},
    {"en",
     "Good morning everyone. Today we will talk about English cooking and its regional "
     "traditions. The bread is baked every morning in the village bakery.\n"},
};
// Tagalog: told surely, and no espeak-ng voice speaks it.
const std::string kTagalog =
    "Ang mga bata ay naglalaro sa parke tuwing hapon pagkatapos ng klase at masaya silang "
    "lahat dahil maganda ang panahon.\n";

// Short nonsense and empty text give an empty tag rather than a guess.
TEST(DetectTextLanguage, TellsEachLanguageAndNothingForTooLittleText) {
    for (const auto& [language, text] : kTexts) EXPECT_EQ(DetectTextLanguage(text), language);
    EXPECT_EQ(DetectTextLanguage(kTagalog), "tl");
    EXPECT_EQ(DetectTextLanguage("zzz qqq"), "");
    EXPECT_EQ(DetectTextLanguage(""), "");
}

// Each entry holds a name, a tag and (priority, language) pairs. "pt-br" and "pt" match tags
// exactly. "pt-pt" has no voice of its own, so its main language pt picks index 2, which lists pt
// at 5 against the Brazilian voice's 6. "EN" matches regardless of case, "af-za" falls back to
// "af", and unknown or empty tags give -1.
TEST(BestVoiceForLanguage, TakesTheExactTagThenItsMainLanguageByPriorityElseNone) {
    const std::vector<VoiceEntry> voices = {
        {"Afrikaans", "af", {{5, "af"}}},
        {"Portuguese (Brazil)", "pt-br", {{5, "pt-br"}, {6, "pt"}}},
        {"Portuguese", "pt", {{5, "pt"}}},
        {"English (America)", "en-us", {{2, "en-us"}, {3, "en"}}},
    };
    const std::vector<std::pair<std::string, int>> cases = {
        {"pt-br", 1}, {"pt", 2}, {"pt-pt", 2}, {"EN", 3}, {"af-za", 0}, {"tl", -1}, {"", -1}};
    for (const auto& [tag, index] : cases)
        EXPECT_EQ(BestVoiceForLanguage(voices, tag), index) << tag;
}

// Seconds of the speech espeak-ng gives the text in that language by itself.
double espeakSeconds(const test::TempDir& dir, const std::string& language,
                     const std::string& doc) {
    // Names espeak-ng's voice by the language code, writes the WAV beside the documents and
    // returns its length.
    const std::string wav = dir.file(language + ".wav");
    QProcess speak;
    speak.start("espeak-ng", {"-v", q(language), "-w", q(wav), "-f", q(doc)});
    speak.waitForFinished(-1);
    return WavSeconds(wav);
}

TEST(AutomaticVoice, EachDocumentOfABatchIsSpokenByAVoiceOfItsOwnLanguage) {
    test::TempDir dir;
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    // The rate is set to 0 so the converter's timing can be compared with espeak-ng run without
    // any rate option.
    QStringList args = {"--voice", "auto", "--rate", "0", "--json", "--out", q(dir.file("out"))};
    std::map<std::string, std::string> docs;
    for (const auto& [language, text] : kTexts) {
        docs[language] = dir.write("docs/" + language + ".txt", text);
        args << q(docs[language]);
    }
    const std::string tagalog = dir.write("docs/tl.txt", kTagalog);
    args << q(tagalog);
    std::filesystem::create_directories(dir.path() / "out");
    const test::ConverterRun run = test::RunConverter(dir, args);
    ASSERT_EQ(run.code, 0) << run.err;

    std::map<std::string, QJsonObject> outcomes;
    std::istringstream lines(run.out);
    // Standard output holds one JSON object per line. Each is keyed by its "document" path, so
    // outcomes can be looked up by the written paths.
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        outcomes[o["document"].toString().toStdString()] = o;
    }
    for (const auto& [language, doc] : docs) {
        const QJsonObject& outcome = outcomes[doc];
        ASSERT_EQ(outcome["status"].toString(), "converted") << language;
        const std::string voice = test::ReadId3(outcome["mp3"].toString().toStdString()).voice;
        // The voice named in the ID3 tags must be the engine's voice for that document's language.
        EXPECT_EQ(voice, engine->VoiceDescription(engine->VoiceForLanguage(language))) << language;
        EXPECT_TRUE(outcome["note"].isNull()) << language;
        // As long as the engine reading the text in that language: another
        // language's voice spells out or skips what it cannot read.
        const double own = espeakSeconds(dir, language, doc);
        // The length must be within 15% of espeak-ng's own: a 10-second reference allows 8.5 to
        // 11.5 seconds.
        EXPECT_NEAR(outcome["seconds"].toDouble(), own, own * 0.15) << language;
    }
    // A language without a voice: the first voice speaks, and it is said once.
    const QJsonObject& other = outcomes[tagalog];
    EXPECT_EQ(other["status"].toString(), "converted");
    EXPECT_EQ(test::ReadId3(other["mp3"].toString().toStdString()).voice,
              engine->VoiceDescription(0));
    // The note names the detected tag and the fallback voice. Standard error repeats it after the
    // program name and the document path.
    const std::string note =
        "no voice speaks its language (tl); spoken by " + engine->VoiceDescription(0);
    EXPECT_EQ(other["note"].toString().toStdString(), note);
    EXPECT_NE(run.err.find("quillon-convert: " + tagalog + ": " + note + "\n"), std::string::npos)
        << run.err;
}

TEST(AutomaticVoice, TestSpeedSpeaksWithTheVoiceOfTheUsersLanguage) {
    test::FakeServices fakes;
    fakes.speech.voices = {"English", "German"};
    test::FakeHost host;
    host.voice = 2;  // the automatic entry, after the two voices
    // The automatic entry still starts exactly one speech process, with a concrete voice name as
    // its --voice, and shows no dialog.
    TestSpeech(host, fakes.services);
    ASSERT_EQ(fakes.processes.started.size(), 1u);
    EXPECT_EQ(fakes.processes.argument(0, "--voice"), "English");
    EXPECT_TRUE(fakes.dialogs.shown().empty());
}

// A copy of espeak-ng's data a test can add voices to and take them from.
class EspeakDataCopy {
  public:
    explicit EspeakDataCopy(const test::TempDir& dir) : path_(dir.file("espeak-ng-data")) {
        QProcess data;  // the installed data folder, wherever the engine finds it
        // ls lists whichever of the two usual locations exist, and head keeps the first. If
        // neither exists, the path is empty and the recursive copy throws.
        data.start("sh", {"-c",
                          "ls -d /usr/lib/*/espeak-ng-data /usr/share/espeak-ng-data "
                          "2>/dev/null | head -1"});
        data.waitForFinished(-1);
        const std::string from = data.readAllStandardOutput().trimmed().toStdString();
        std::filesystem::copy(from, path_, std::filesystem::copy_options::recursive);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The converter with the copy's voices: `ESPEAK_DATA_PATH` and the arguments.
test::ConverterRun convertWithVoices(const test::TempDir& dir, const EspeakDataCopy& voices,
                                     const QStringList& args) {
    // The shell line sets ESPEAK_DATA_PATH to the copy, then exec replaces the shell with the
    // program passed as $0 and its arguments "$@".
    return test::RunConverterUnder(
        dir, "ESPEAK_DATA_PATH='" + voices.path() + "' exec \"$0\" \"$@\"", args);
}

TEST(StoredVoice, StaysTheVoiceChosenWhenVoicesAreInstalledOrRemovedAndSaysWhenItIsGone) {
    test::TempDir dir;
    const EspeakDataCopy voices(dir);
    const std::string doc = dir.write("docs/brot.txt", kTexts.at("de"));
    // The window stored German by its place and its key, and once the automatic entry.
    const test::ConverterRun listed = convertWithVoices(dir, voices, {"--list-voices"});
    // --list-voices prints tab-separated lines: field 0 is the list position and field 2 the voice
    // key, or "auto" for the automatic entry.
    int german = -1, automatic = -1;
    for (const std::string& line : SplitAt(listed.out, '\n')) {
        const std::vector<std::string> fields = SplitAt(line, '\t');
        if (fields.size() >= 3 && fields[2] == "espeak-ng:gmw/de") german = std::stoi(fields[0]);
        if (fields.size() >= 3 && fields[2] == "auto") automatic = std::stoi(fields[0]);
    }
    ASSERT_GE(german, 0) << listed.out;
    // Writes the settings file with Combo holding a list position and Voice a key, along with the
    // output folder in Text1.
    auto store = [&](int combo, const std::string& key) {
        dir.write("config/Tarnwell/Quillon Converter Software.ini",
                  "[Quillon Converter Software]\nCombo=" + std::to_string(combo) + "\nVoice=" +
                      key + "\nOption1=True\nOption2=False\nText1=" + dir.file("out") + "\n");
    };
    std::filesystem::create_directories(dir.file("out"));
    auto spokenBy = [&](const std::string& why) {
        const test::ConverterRun run = convertWithVoices(dir, voices, {q(doc)});
        EXPECT_EQ(run.code, 0) << why << "\n" << run.err;
        return std::make_pair(test::ReadId3(dir.file("out/brot.mp3")).voice, run.err);
    };

    // A voice installed that comes before German in the list.
    dir.write("espeak-ng-data/lang/gmw/aa", "name Aardvark Test\nlanguage aa\n");
    store(german, "espeak-ng:gmw/de");
    EXPECT_EQ(spokenBy("a voice added").first, "German");
    store(automatic, "auto");
    EXPECT_EQ(spokenBy("a voice added, the automatic entry").first, "German");

    // German itself removed: the first voice, and a word on it.
    std::filesystem::remove(dir.file("espeak-ng-data/lang/gmw/de"));
    store(german, "espeak-ng:gmw/de");
    const auto [voice, err] = spokenBy("German removed");
    // With the stored key gone, the converter falls back to the first voice in the list and says
    // so on standard error.
    EXPECT_EQ(voice, "English (Great Britain)");
    EXPECT_NE(err.find("quillon-convert: The voice chosen before (espeak-ng:gmw/de) is not "
                       "installed any more, so English (Great Britain) speaks instead.\n"),
              std::string::npos)
        << err;
    // --voice takes a key too.
    const test::ConverterRun byKey =
        convertWithVoices(dir, voices, {"--voice", "espeak-ng:gmw/nl", q(doc)});
    EXPECT_EQ(byKey.code, 0) << byKey.err;
    EXPECT_EQ(test::ReadId3(dir.file("out/brot.mp3")).voice, "Dutch");
}

}  // namespace
}  // namespace quillon
