// Subtitle cues: the document's own sentences, timed by the speech's marks and
// placed by each piece's offset in the joined audio.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <string>
#include <vector>

#include "conversion/chunking.h"
#include "conversion/plain_forms.h"
#include "conversion/sentence_marks.h"
#include "conversion/spoken_forms.h"
#include "conversion/subtitle_track.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

// The words' texts, for reading a WordsOf result.
std::vector<std::string> wordTexts(const std::string& text) {
    // Cuts each span [begin, end) out of the text, so a test compares words as strings rather than
    // as byte offsets.
    std::vector<std::string> out;
    for (const WordSpan& w : WordsOf(text)) out.push_back(text.substr(w.begin, w.end - w.begin));
    return out;
}

// Each case lists the words the test expects: the apostrophe in "It's", the colon in "5:30" and
// the lone dash all split or drop out, while a soft hyphen or a combining accent stays inside its
// word, a CJK full stop ends a word, and an empty text gives no words.
TEST(SubtitleWords, CountAsTheCleanedTextCountsThem) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"It's 5:30 - done.", {"It", "s", "5", "30", "done"}},
        {"in\u00ADcluding", {"in\u00ADcluding"}},  // a soft hyphen inside a word
        {"Cafe\u0301 \u00ABBonjour\u00BB", {"Cafe\u0301", "Bonjour"}},  // a combining accent
        {"\u4F60\u597D\u3002\u6211\u662F", {"\u4F60\u597D", "\u6211\u662F"}},
        {"", {}},
    };
    // The case's text follows a failure, so the failing input is named in the output.
    for (const Case& c : cases) EXPECT_EQ(wordTexts(c.text), c.words) << c.text;
}

// ShownWords takes a half-open range of word indices and returns the words with the punctuation
// that opens and closes them, not just the letters.
TEST(SubtitleWords, ShowTheirOpeningAndClosingMarks) {
    const std::string line = "He said: \u00ABCome in.\u00BB (Then he left!) Fine.";
    const auto words = WordsOf(line);
    // The eight words are He, said, Come, in, Then, he, left and Fine; the guillemets,
    // parentheses, colon and stops are not words of their own.
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(ShownWords(line, words, 0, 2), "He said:");
    EXPECT_EQ(ShownWords(line, words, 2, 4), "\u00ABCome in.\u00BB");
    EXPECT_EQ(ShownWords(line, words, 4, 7), "(Then he left!)");
    EXPECT_EQ(ShownWords(line, words, 7, 8), "Fine.");
    // An end index past the last word gives an empty string rather than an error.
    EXPECT_EQ(ShownWords(line, words, 7, 9), "");  // past the line's words
}

// The line has no spaces, so word boundaries come only from its punctuation.
TEST(SubtitleWords, StartAfterTheMarkThatEndedTheWordsBeforeInScriptsWithoutSpaces) {
    // 今日は晴れです。「明日は？」と聞いた。
    const std::string line =
        "今日は晴れです。「明日は？」"
        "と聞いた。";
    const auto words = WordsOf(line);
    // Three words, each ending at a full stop or a closing bracket; the second begins at the
    // opening corner bracket, after the first word's full stop.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(ShownWords(line, words, 0, 1), "今日は晴れです。");
    EXPECT_EQ(ShownWords(line, words, 1, 2), "「明日は？」");
    EXPECT_EQ(ShownWords(line, words, 2, 3), "と聞いた。");
}

// The text a piece of `lines` gives the speech engine, as the batch makes it
// for a voice of `language`.
std::string spokenOf(const std::string& lines, const std::string& language = "") {
    // Each line is made plain, turned into spoken forms and cleaned on its own, and the newline
    // between lines is put back.
    std::string cleaned;
    size_t at = 0;
    // A trailing newline ends the loop at `at == size()`, so no empty last line is cleaned.
    while (at < lines.size()) {
        // On a last line without a newline, `find` gives npos, `substr` takes the rest, and the
        // break below stops before a newline is added.
        const size_t end = lines.find('\n', at);
        cleaned += CleanText(SpokenForms(PlainLineForSpeech(lines.substr(at, end - at)), language));
        if (end == std::string::npos) break;
        cleaned += "\n";
        at = end + 1;
    }
    // Sentences are marked over all the joined lines at once, after each line is cleaned.
    return MarkSentences(cleaned);
}

// Marks as eSpeak NG gives them: one per word, `perWord` seconds apart from `start`.
std::vector<SpeechMark> wordMarks(const std::string& spoken, double start, double perWord) {
    std::vector<SpeechMark> marks;
    double t = start;
    for (const WordSpan& w : WordsOf(spoken)) {
        // Each mark pairs a word's byte offset in `spoken` with a sample count at 22,050 per
        // second: start 0.5 and perWord 0.25 give 11025, 16537 (0.75 s truncated), 22050 and so
        // on.
        marks.push_back({w.begin, static_cast<int64_t>(t * 22050)});
        t += perWord;
    }
    return marks;
}

// Keeps only the texts, so a mismatch prints every cue's words side by side.
std::vector<std::string> textsOf(const std::vector<SubtitleCue>& cues) {
    std::vector<std::string> texts;
    for (const SubtitleCue& cue : cues) texts.push_back(cue.text);
    return texts;
}

TEST(SubtitleTrack, GivesEachSentenceTheDocumentsWordsAndTheTimeItsFirstWordIsSpoken) {
    test::TempDir dir;
    const std::string lines =
        "Before the first heading, a few words.\n"
        "Chapter One\n"
        "\u201CWhere are we?\u201D she asked. Nobody knew!\n";
    // The shown file starts with a UTF-8 byte order mark, which the expected first cue does not
    // contain.
    SubtitleTrack track(dir.write("shown.txt", "\xEF\xBB\xBF" + lines), "");
    // Two pieces: the first two lines, then the third, 10 s into the audio.
    const std::string first = spokenOf("Before the first heading, a few words.\nChapter One\n");
    const std::string second = spokenOf("\u201CWhere are we?\u201D she asked. Nobody knew!\n");
    // The first argument is the index of the shown line the piece begins at, here 0 and then 2 for
    // the third line; the last two are the piece's offset and length in seconds.
    track.Add(0, first, wordMarks(first, 0.5, 0.25), 0, 10);
    track.Add(2, second, wordMarks(second, 0.2, 0.3), 10, 4);
    const auto cues = track.Cues();
    EXPECT_EQ(textsOf(cues), (std::vector<std::string>{"Before the first heading, a few words.",
                                                       "Chapter One", "\u201CWhere are we?\u201D",
                                                       "she asked.", "Nobody knew!"}));
    ASSERT_EQ(cues.size(), 5u);
    EXPECT_NEAR(cues[0].start, 0.5, 0.001);
    // The first line has seven words, so the cue starts at 0.5 + 1.75 = 2.25 s.
    EXPECT_NEAR(cues[1].start, 0.5 + 7 * 0.25, 0.001);  // its first word is the 8th
    // The second piece's first mark is at 0.2 s, placed 10 s into the audio.
    EXPECT_NEAR(cues[2].start, 10.2, 0.001);
    // "Where", "are" and "we" come before "she": 10.2 + 0.9 = 11.1 s.
    EXPECT_NEAR(cues[3].start, 10.2 + 3 * 0.3, 0.001);
    // Five words come before "Nobody": 10.2 + 1.5 = 11.7 s.
    EXPECT_NEAR(cues[4].start, 10.2 + 5 * 0.3, 0.001);
    // Each cue lasts until the next one begins, across the pieces as well, so the track has no
    // gaps.
    for (size_t k = 0; k + 1 < cues.size(); ++k) EXPECT_EQ(cues[k].end, cues[k + 1].start);
    // 10 s offset plus 4 s length of the last piece.
    EXPECT_EQ(cues.back().end, 14.0);  // the audio's end
}

TEST(SubtitleTrack, FollowsAPieceThatBeginsInsideALineAndLinesNoPieceSpoke) {
    test::TempDir dir;
    // The middle line has nothing to say, so no piece covers it and it gives no cue.
    SubtitleTrack track(dir.write("shown.txt", "One. Two three.\n* * *\nFour, five.\n"), "");
    const std::string first = spokenOf("One. ");
    const std::string second = spokenOf("Two three.\n");
    const std::string third = spokenOf("Four, five.\n");
    track.Add(0, first, wordMarks(first, 0, 0.5), 0, 1);
    track.Add(0, second, wordMarks(second, 0, 0.5), 1, 1);
    track.Add(2, third, wordMarks(third, 0, 0.5), 2, 1);  // line 1 had nothing to say
    EXPECT_EQ(textsOf(track.Cues()),
              (std::vector<std::string>{"One.", "Two three.", "Four, five."}));
}

TEST(SubtitleTrack, SplitsALongSentenceIntoCuesOfAboutTwentyWords) {
    test::TempDir dir;
    std::string sentence;
    // Builds "Word1 word2 … word45": one sentence of 45 words.
    for (int k = 1; k <= 45; ++k) sentence += (k > 1 ? " word" : "Word") + std::to_string(k);
    sentence += ".";
    SubtitleTrack track(dir.write("shown.txt", sentence + "\n"), "");
    const std::string spoken = spokenOf(sentence + "\n");
    track.Add(0, spoken, wordMarks(spoken, 0, 0.4), 0, 20);
    const auto cues = track.Cues();
    // The 45 words make three cues of 15 each, so the later cues start at the 16th and 31st words'
    // marks.
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0].text.substr(0, 6), "Word1 ");
    EXPECT_EQ(cues[0].text.substr(cues[0].text.size() - 6), "word15");
    // Only the last cue carries the sentence's full stop.
    EXPECT_EQ(cues[2].text.substr(cues[2].text.size() - 7), "word45.");
    EXPECT_NEAR(cues[1].start, 15 * 0.4, 0.001);
    EXPECT_NEAR(cues[2].start, 30 * 0.4, 0.001);
}

TEST(SubtitleTrack, TimesSentencesBetweenSentenceMarksAsFliteGivesThem) {
    test::TempDir dir;
    SubtitleTrack track(dir.write("shown.txt", "A cat sat. It purred loudly all night long.\n"), "");
    const std::string spoken = spokenOf("A cat sat. It purred loudly all night long.\n");
    const size_t secondStart = spoken.find("It");
    // Flite marks each sentence's start only.
    const std::vector<SpeechMark> marks = {{0, 2205}, {secondStart, 2 * 22050}};
    track.Add(0, spoken, marks, 30, 6);
    const auto cues = track.Cues();
    ASSERT_EQ(cues.size(), 2u);
    // 0.1 s plus the piece's 30 s offset.
    EXPECT_NEAR(cues[0].start, 30.1, 0.001);
    EXPECT_NEAR(cues[1].start, 32.0, 0.001);
    // The last cue ends at 30 + 6, the piece's end.
    EXPECT_EQ(cues[1].end, 36.0);
}

TEST(SubtitleTrack, ShowsTheSpokenWordsWhereAPronunciationChangedTheirCount) {
    test::TempDir dir;
    SubtitleTrack track(dir.write("shown.txt", "See NATO.\n"), "");
    // The pronunciation list made "NATO" four words.
    const std::string spoken = spokenOf("See north atlantic treaty organisation.\n");
    // The spoken text has five words against the shown line's two, so the marks cannot be matched
    // word for word.
    track.Add(0, spoken, wordMarks(spoken, 0, 0.3), 0, 3);
    // The cue takes the spoken words, and here no closing full stop.
    EXPECT_EQ(textsOf(track.Cues()),
              (std::vector<std::string>{"See north atlantic treaty organisation"}));
}

TEST(SubtitleTrack, ShowsTheWrittenFormsOfWhatWasSaidInOtherWords) {
    test::TempDir dir;
    const std::string lines =
        "Dr. Smith paid $30 for 5 km/h on 2026-12-14. Write to a.b@example.com now.\n"
        "\uFF21\uFF22\uFF23 costs \u20AC12.50. The end.\n";
    // The same language goes to the track and to spokenOf, so both expand the same forms.
    SubtitleTrack track(dir.write("shown.txt", lines), "en-GB");
    const std::string spoken = spokenOf(lines, "en-GB");
    track.Add(0, spoken, wordMarks(spoken, 0, 0.3), 0, 20);
    const auto cues = track.Cues();
    EXPECT_EQ(textsOf(cues), (std::vector<std::string>{
                                 "Dr. Smith paid $30 for 5 km/h on 2026-12-14.",
                                 "Write to a.b@example.com now.",
                                 "\uFF21\uFF22\uFF23 costs \u20AC12.50.", "The end."}));
    // "Write" is the 15th word spoken: Doctor Smith paid 30 dollars for 5
    // kilometres per hour on December 14th, 2026.
    ASSERT_EQ(cues.size(), 4u);
    // Fourteen words come before "Write", so its mark is at 14 × 0.3 = 4.2 s.
    EXPECT_NEAR(cues[1].start, 14 * 0.3, 0.001);
}

TEST(SubtitleFiles, WriteSubRipAndLrcTimesAsPlayersReadThem) {
    const std::vector<SubtitleCue> cues = {{0.0, 2.5, "First line."},
                                           {2.5, 3723.4567, "Second\tline."}};
    // 3723.4567 s is 1 h 2 min 3.4567 s, written to the millisecond as 01:02:03,457; the tab in
    // the text comes out as a space.
    EXPECT_EQ(SrtText(cues),
              "1\n00:00:00,000 --> 00:00:02,500\nFirst line.\n\n"
              "2\n00:00:02,500 --> 01:02:03,457\nSecond line.\n\n");
    // LRC counts minutes past 59, giving 62, and rounds to hundredths, giving .46; the last cue's
    // end gets a line of its own with no text, and the title and artist come first as tags.
    EXPECT_EQ(LrcText(cues, "The Long River", "Ann Q. Writer"),
              "[ti:The Long River]\n[ar:Ann Q. Writer]\n[00:00.00]First line.\n"
              "[00:02.50]Second line.\n[62:03.46]\n");
    // No cues give an empty text, with no header.
    EXPECT_EQ(SrtText({}), "");
}

// What ffmpeg, as players do, reads from a subtitle file: written out again as
// `format` ("srt", or "ffmetadata" for its tags).
std::string readBack(const std::string& path, const char* format) {
    QProcess ffmpeg;
    // -nostdin keeps ffmpeg from reading the test's input, and "-" sends the rewritten file to
    // standard output, which is read whole once the process ends.
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(path), "-f",
                            format, "-"});
    ffmpeg.waitForFinished(-1);
    return ffmpeg.readAllStandardOutput().toStdString();
}

// The cues of the SRT text ffmpeg writes: a number, a timing line, the text.
std::vector<std::string> cueTexts(const std::string& srt) {
    static const QRegularExpression number(R"(^\d+$)");
    static const QRegularExpression timing(R"(^\d+:\d+:\d+,\d+ --> \d+:\d+:\d+,\d+$)");
    std::vector<std::string> texts;
    const QStringList lines = QString::fromStdString(srt).split(u'\n');
    // A cue is found only where a number line is followed by a timing line; the one text line
    // after them is taken, and k skips past all three.
    for (qsizetype k = 0; k + 2 < lines.size(); ++k) {
        if (!number.match(lines[k]).hasMatch() || !timing.match(lines[k + 1]).hasMatch()) continue;
        // Zero-width spaces (U+200B) and surrounding blanks are removed before the text is
        // compared.
        texts.push_back(QString(lines[k + 2]).remove(QChar(0x200B)).trimmed().toStdString());
        k += 2;
    }
    return texts;
}

TEST(SubtitleFiles, TheDocumentsWordsAreNeverReadAsTimingOrTags) {
    test::TempDir dir;
    const std::vector<std::string> words = {
        "00:00:00,000 --> 00:00:05,000",  // a timing line of its own
        "[00:01.00] Back to the start.",  // an LRC time
        "[ti:Another Title]",             // an LRC tag
        "Arrows --> and more -->",
        "An ordinary sentence.",
    };
    std::vector<SubtitleCue> cues;
    // Cue k runs from 2k to 2k + 2 seconds.
    for (size_t k = 0; k < words.size(); ++k)
        cues.push_back({static_cast<double>(k) * 2, static_cast<double>(k) * 2 + 2, words[k]});

    const std::string srt = dir.write("book.srt", SrtText(cues));
    // Every text must come back as a cue's text, so none of them was read as a timing line or a
    // cue number.
    EXPECT_EQ(cueTexts(readBack(srt, "srt")), words);

    const std::string lrc = dir.write("book.lrc", LrcText(cues, "The Long River", ""));
    const std::string fromLrc = readBack(lrc, "srt");
    std::vector<std::string> lrcWords = words;
    lrcWords.push_back("");  // the line that ends the last one
    EXPECT_EQ(cueTexts(fromLrc), lrcWords) << fromLrc;
    // Still the book's title, and every cue at its own time.
    EXPECT_NE(readBack(lrc, "ffmetadata").find("title=The Long River\n"), std::string::npos);
    // The fifth cue must start at 4 × 2 = 8 s.
    EXPECT_NE(fromLrc.find("00:00:08,000 --> "), std::string::npos) << fromLrc;
}

}  // namespace
}  // namespace quillon
