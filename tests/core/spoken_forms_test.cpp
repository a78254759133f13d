// Numbers, money, units, dates, addresses, numerals and abbreviations given to
// the engine as a person says them, checked against what eSpeak NG says for
// the words a person would use.
#include "conversion/spoken_forms.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

#include "conversion/chunking.h"
#include "conversion/plain_forms.h"

namespace quillon {
namespace {

// eSpeak NG's phonemes for `text` in `language`.
std::string phonemesOf(const std::string& text, const std::string& language) {
    QProcess espeak;
    // -q keeps eSpeak NG from speaking and -x prints phonemes instead, which makes pronunciation
    // comparable as text.
    espeak.start("espeak-ng", {"-q", "-x", "-v", QString::fromStdString(language),
                               QString::fromStdString(text)});
    if (!espeak.waitForFinished(30000)) {
        espeak.kill();
        espeak.waitForFinished();
        // On a 30-second timeout the process is killed and reaped before a marker is returned in
        // place of phonemes.
        return "(eSpeak NG did not finish)";
    }
    // simplified() collapses whitespace and line breaks, so the two sides compare by their sounds
    // only.
    return espeak.readAllStandardOutput().simplified().toStdString();
}

// What the engine is given for a written line.
std::string given(const std::string& written, const std::string& language) {
    // Strips the line to plain text for speech, rewrites it into spoken forms for the language,
    // then cleans it.
    return CleanText(SpokenForms(PlainLineForSpeech(written), language));
}

struct Case {
    const char* language;
    const char* written;
    const char* said;  // as a person reads it aloud
};

TEST(SpokenForms, AreWhatAPersonSaysInEachLanguage) {
    // Expectations keep 2026, 2.5 and 555-1234 as digits because both sides are compared as eSpeak
    // NG phonemes rather than as text, so the expected text only has to sound right.
    const std::vector<Case> cases = {
        {"en", "It costs $30 today.", "It costs thirty dollars today."},
        {"en", "Only $1 left.", "Only one dollar left."},
        {"en-GB", "It costs \u20AC12.50 now.", "It costs twelve euros fifty now."},
        {"en", "We drove at 5 km/h in 20\u00B0C.",
         "We drove at five kilometres per hour in twenty degrees Celsius."},
        {"en", "It weighs 5 kg, a 1 kg bag and 50 m\u00B2.",
         "It weighs five kilograms, a one kilogram bag and fifty square metres."},
        {"en", "Salt: 2\u2030 of it.", "Salt, two per mille of it."},
        {"en", "Add 1/2 cup and 3/4 spoon.", "Add one half cup and three quarters spoon."},
        {"en", "On 2026-12-14 at 9:05 we met.",
         "On December fourteenth, 2026 at nine oh five we met."},
        {"en", "See pages 10\u201320 and 1990-1995.", "See pages ten to twenty and 1990 to 1995."},
        {"en", "Write to a.b@example.com or https://example.com/path now.",
         "Write to a dot b at example dot com or example dot com slash path now."},
        {"en", "Chapter IV begins. Henry VIII and World War II.",
         "Chapter four begins. Henry the eighth and World War two."},
        {"en", "Fruits, e.g. apples, i.e. food, etc.",
         "Fruits, for example apples, that is food, et cetera."},
        {"en", "Dr. Smith lives on St. James Street.", "Doctor Smith lives on Saint James Street."},
        {"en", "She lives at 5 Elm St. Today it rains.",
         "She lives at five Elm Street. Today it rains."},
        {"en", "It raised $2.5 million.", "It raised 2.5 million dollars."},
        // a hyphen between numbers that do not rise is no range
        {"en", "Call 555-1234. It ended 3-2.", "Call 555-1234. It ended 3-2."},
        {"de", "Es kostet 12,50 \u20AC heute.", "Es kostet zw\u00F6lf Euro f\u00FCnfzig heute."},
        {"de", "Am 2026-12-14 um 9:05 Uhr.", "Am vierzehnten Dezember 2026 um neun Uhr f\u00FCnf."},
        {"de", "Seit dem 14. Dezember.", "Seit dem vierzehnten Dezember."},
        {"de", "Obst, z. B. \u00C4pfel, Birnen usw. von Dr. M\u00FCller.",
         "Obst, zum Beispiel \u00C4pfel, Birnen und so weiter von Doktor M\u00FCller."},
        {"de", "Kapitel IV beginnt. Heinrich VIII. kam.",
         "Kapitel vier beginnt. Heinrich der Achte kam."},
        {"de", "Wir fuhren 5 km/h bei 20 \u00B0C.",
         "Wir fuhren f\u00FCnf Kilometer pro Stunde bei zwanzig Grad Celsius."},
        {"fr", "Il co\u00FBte 12,50 \u20AC le 2026-01-01 \u00E0 9:05.",
         "Il co\u00FBte douze euros cinquante le premier janvier 2026 \u00E0 neuf heures cinq."},
        {"fr", "Voyez p. ex. M. Dupont.", "Voyez par exemple Monsieur Dupont."},
        {"fr", "Chapitre IV. Louis XIV r\u00E9gna. Henri Ier.",
         "Chapitre quatre. Louis quatorze r\u00E9gna. Henri premier."},
        {"fr", "Le 2e \u00E9tage date du XIXe si\u00E8cle.",
         "Le deuxi\u00E8me \u00E9tage date du dix-neuvi\u00E8me si\u00E8cle."},
        {"es", "Cuesta 12,50 \u20AC el 2026-12-14 a las 9:05.",
         "Cuesta doce euros cincuenta el catorce de diciembre de 2026 a las nueve y cinco."},
        {"es", "Vino p. ej. el Sr. Garc\u00EDa.", "Vino por ejemplo el se\u00F1or Garc\u00EDa."},
        {"es", "Cap\u00EDtulo IV. Felipe II rein\u00F3.",
         "Cap\u00EDtulo cuatro. Felipe segundo rein\u00F3."},
    };
    for (const Case& c : cases) {
        const std::string language = c.language;
        // eSpeak NG gets the two-letter language, so en-GB is spoken with en, while SpokenForms
        // still receives the full en-GB.
        const std::string engine = language.substr(0, 2);
        const std::string text = given(c.written, language);
        // CleanText runs on the expected side too, so cleaning alone never makes the two sides
        // differ.
        EXPECT_EQ(phonemesOf(text, engine), phonemesOf(CleanText(c.said), engine))
            << c.written << "\n  given: " << text << "\n  said:  " << c.said;
    }
}

TEST(SpokenForms, KeepTheCapitalsThatTellAnAcronymFromAWord) {
    const std::string line = "The US army met the IT department.";
    // Lowercased, US and IT read as the words us and it, so the spoken forms must keep the
    // capitals for the phonemes to differ.
    EXPECT_NE(phonemesOf(given(line, "en"), "en"),
              phonemesOf("the us army met the it department.", "en"));
}

TEST(SpokenForms, LeaveOtherLanguagesAndPlainTextAsTheyAre) {
    // Italian, Japanese and an empty language get no rewriting, and neither do a line with nothing
    // to rewrite or an empty line.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"it", "Costa $30 il 2026-12-14."},
        {"ja", "\u4F1A\u8B70\u306F9:05\u304B\u3089\u3002"},
        {"", "Chapter IV costs $30."},
        {"en", "Nothing to change here, at all."},
        {"en", ""},
    };
    // Called directly, without PlainLineForSpeech or CleanText, so the output must equal the input
    // byte for byte.
    for (const auto& [language, line] : cases) EXPECT_EQ(SpokenForms(line, language), line) << line;
}

TEST(SpokenWords, SayATwoWordPatternOnItsFirstWordAndKeepEveryWordInPlace) {
    const std::vector<SpokenWord> words = SpokenWordsOf("Chapter IV costs 12,50 \u20AC", "de");
    // Five written words: Chapter, IV, costs, 12,50 and the euro sign.
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0].written, "Chapter");
    EXPECT_EQ(words[1].written, "IV");
    // The amount and the currency sign form one pattern, said entirely on its first word 12,50 as
    // "12 Euro 50".
    EXPECT_EQ(words[3].said, "12 Euro 50");
    EXPECT_EQ(words[4].written, "\u20AC");
    // The pattern's second word keeps its written place but says nothing.
    EXPECT_EQ(words[4].said, "");
}

}  // namespace
}  // namespace quillon
