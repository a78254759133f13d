/*
 * Tests how text is cut into pieces and how pieces are converted in parallel. PieceLength picks
 * where the next piece ends, PieceReader streams a file's pieces while agreeing with PieceLength
 * on the whole text, and StartConversion runs a batch for a window host whose calls TellingHost
 * and RecordingHost record. The tests check the cut rules, and that an edit leaves most pieces as
 * they were. They also check that two encoders still report documents one by one in list order
 * with a bar that only moves forward, and that the converter's MP3s are identical with one or two
 * jobs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/start_conversion.h"
#include "conversion/pieces.h"
#include "pipeline_support.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// The cut prefers a sentence or paragraph end within the limit, then a blank, then a character
// boundary. Every case gives the text, the limit and the expected piece length in bytes.
TEST(PieceLength, CutsAfterASentenceOrParagraphEndWithinTheLimitElseAtABlankElseAtACharacter) {
    struct Case {
        std::string text;
        size_t limit;
        size_t length;
    };
    // Worked cases: "One two. Three four. Five six." with limit 22 has ends after 9 and 21 bytes.
    // 9 lies past a quarter of 22 (5.5), so the cut is 9. In "pi is 3.14 ok then" with limit 9 no
    // point counts as an end, so the last blank gives "pi is " (6). In "aaa bbb ccc ddd" with
    // limit 9, the blank gives 8. In "abcdefghij" with limit 4, with no blank the cut is at 4.
    const std::vector<Case> cases = {
        {"short text.", 100, 11},
        // a marked end (by the words before it) past a quarter of the limit comes
        // first; with none, the last end within the limit
        {"One two. Three four. Five six.", 22, 9},
        {"One two. Three four. Five six.", 30, 30},
        {"Aa. bb cc dd ee", 12, 4},         // a sentence end wins over a later blank
        {"Is it? Yes it is. Fine", 10, 7},  // question marks end sentences too
        {"Stop! Go on now", 9, 6},
        {"pi is 3.14 ok then", 9, 6},  // a point inside a number ends nothing
        {"aaa bbb ccc ddd", 9, 8},
        {"a heading\nand its text", 14, 10},  // a paragraph's end, mark or not
        {"one\ntwo. three four", 12, 9},      // the last end within the limit wins
        {"abcdefghij", 4, 4},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3, 2},  // never inside a character
        {"", 10, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PieceLength(c.text, c.limit), c.length) << c.text;
}

// Builds 1200 sentences, every ninth ending a line, then once inserts words and once removes a
// sentence, both past byte 9000. Re-cutting the edited text must give back all but at most three
// of its pieces, which is the locality the piece cache below depends on.
TEST(PieceLength, AnEditChangesThePiecesNearItAndLeavesTheOthersAsTheyWere) {
    std::string text;
    for (int k = 0; k < 1200; ++k) {
        // k * 7919 % 1000 gives each sentence a number from 0 to 999 that changes from one k to
        // the next, so the sentences are not all the same length.
        text += "The river passes the town of " + std::to_string(k * 7919 % 1000) + " or so" +
                (k % 9 == 0 ? ".\n" : ". ");
    }
    // Cuts text as a reader would: repeatedly takes PieceLength with its default limit and removes
    // that prefix until nothing remains.
    auto piecesOf = [](std::string_view rest) {
        std::vector<std::string> pieces;
        while (!rest.empty()) {
            const size_t n = PieceLength(rest);
            pieces.emplace_back(rest.substr(0, n));
            rest.remove_prefix(n);
        }
        return pieces;
    };
    const std::vector<std::string> before = piecesOf(text);
    ASSERT_GT(before.size(), 20u);
    for (const std::string& edit : {std::string("a few words more, "), std::string()}) {
        std::string edited = text;
        // Searching from byte 9000 picks a sentence start well inside the text, away from both
        // ends.
        const size_t at = edited.find("The river", 9000);
        if (edit.empty()) {
            // Erasing up to the next "The river" removes exactly one sentence with the separator
            // after it.
            edited.erase(at, edited.find("The river", at + 1) - at);  // a sentence taken out
        } else {
            edited.insert(at, edit);
        }
        const std::vector<std::string> after = piecesOf(edited);
        size_t same = 0;
        for (const std::string& piece : after)
            same += std::count(before.begin(), before.end(), piece) > 0 ? 1 : 0;
        // Pieces are compared by content, not position, so a piece that moved but did not change
        // still counts as the same.
        EXPECT_GE(same + 3, after.size()) << "edited: \"" << edit << "\"";
    }
}

// The text mixes sentence ends and question marks, plus a 3000-byte run of 'x' every 500th
// sentence starting with the first. Such a run can only be cut at characters. The reader must
// yield exactly the pieces PieceLength gives on the whole string, none longer than kPieceBytes,
// and together they must rebuild the file byte for byte.
TEST(PieceReader, GivesTheCutsOfTheWholeTextAcrossBlockBordersAndLosesNothing) {
    test::TempDir dir;
    std::string text;
    for (int k = 0; k < 6000; ++k) {
        text += "Sentence " + std::to_string(k) + (k % 7 == 0 ? " asks? " : " is said. ");
        if (k % 500 == 0) text += std::string(3000, 'x') + " ";  // a word longer than a piece
    }
    const std::string path = dir.write("output001.txt", text);
    std::vector<std::string> expected;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t n = PieceLength(rest);
        expected.emplace_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    PieceReader reader(path);
    ASSERT_TRUE(reader.opened());
    std::vector<std::string> pieces;
    // next fills piece and returns false once there is nothing left to read.
    for (std::string piece; reader.next(piece);) pieces.push_back(piece);
    EXPECT_EQ(pieces, expected);
    std::string joined;
    for (const auto& piece : pieces) {
        EXPECT_LE(piece.size(), kPieceBytes);
        joined += piece;
    }
    EXPECT_TRUE(joined == text);
    EXPECT_GT(pieces.size(), text.size() / kPieceBytes);
}

// Everything the window is told about the documents, in order.
class TellingHost : public test::RecordingHost {
  public:
    void DocumentStarting(int number) override {
        told.push_back("start " + std::to_string(number));
    }
    void DocumentFailed(int number, const std::string&, const std::string&) override {
        told.push_back("failed " + std::to_string(number));
    }
    void DocumentDone(int number, const std::string& path, const std::string& output) override {
        // Passes through to RecordingHost first, so its outputs are still recorded for the checks
        // below.
        test::RecordingHost::DocumentDone(number, path, output);
        told.push_back("done " + std::to_string(number));
    }
    void SetProgressText(const std::string& t) override {
        test::RecordingHost::SetProgressText(t);
        // Only the short "Processing: " texts are logged, keeping the order of documents readable
        // among the other progress texts.
        if (t.rfind("Processing: ", 0) == 0) told.push_back(t);
    }
    std::vector<std::string> told;
};

// Builds count short sentences of similar length; 120 of them come to several pieces.
std::string sentences(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += "Sentence number " + std::to_string(k) + " is here. ";
    return text;
}

// With two jobs working on pieces at once, the host still hears start, a "Processing:" line and
// done for each document, in list order. The empty document gets failed and then done, and leaves
// an empty output slot. The one box at the end is the DoneMessage over all four documents with the
// one failure.
TEST(Batch, OnTwoEncodersTheWindowFollowsTheDocumentsOneByOneInListOrder) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::PlainTextWord word;
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    const std::vector<std::string> docs = {
        dir.write("in/long.txt", sentences(120)),  // several pieces
        dir.write("in/short.txt", "A short one."), dir.write("in/empty.txt", " . , ;"),
        dir.write("in/last.txt", "The last one.")};
    TellingHost host;
    host.rows = docs;
    host.jobs = 2;
    StartConversion(host, services);

    EXPECT_EQ(host.told, (std::vector<std::string>{
                             "start 1", "Processing: long.txt", "done 1", "start 2",
                             "Processing: short.txt", "done 2", "start 3", "Processing: empty.txt",
                             "failed 3", "done 3", "start 4", "Processing: last.txt", "done 4"}));
    EXPECT_EQ(host.outputs,
              (std::vector<std::string>{dir.file("in/long.mp3"), dir.file("in/short.mp3"), "",
                                        dir.file("in/last.mp3")}));
    EXPECT_EQ(real.dialogs.messages(),
              (std::vector<std::string>{DoneMessage({{docs[2], kNoSpeakableText}}, 4)}));
    // The bar only moves forward until the batch resets it.
    for (size_t k = 1; k + 1 < host.values.size(); ++k)
        EXPECT_GE(host.values[k], host.values[k - 1]);
}

// A single document long enough for several pieces shows the bar moving within a document, not
// only between documents. ConvertInto is given the document and dir/in as the output folder.
TEST(Batch, TheBarMovesWithinTheOnlyDocumentAndReachesTheEndOnlyWhenItIsDone) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::PlainTextWord word;
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    test::RecordingHost host;
    host.ConvertInto(dir.write("in/A rather long account of the river.txt",
                               "It was early.\n" + sentences(200)),  // three pieces
                     dir.file("in"));
    host.jobs = 1;
    StartConversion(host, services);
    ASSERT_EQ(host.outputs.size(), 1u);
    ASSERT_FALSE(host.outputs[0].empty());

    // Reset to 0 at the end; before that only forward, through values between
    // the ends, and 100 once the MP3 is through.
    ASSERT_GE(host.values.size(), 3u);
    EXPECT_EQ(host.values.front(), 0);
    EXPECT_EQ(host.values.back(), 0);
    // The last value is dropped before checking because it is the reset to 0.
    const std::vector<int> during(host.values.begin(), host.values.end() - 1);
    EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
    EXPECT_EQ(during.back(), 100);
    EXPECT_TRUE(std::any_of(during.begin(), during.end(), [](int v) { return v > 0 && v < 100; }));
    // The status names the document.
    EXPECT_TRUE(std::any_of(host.texts.begin(), host.texts.end(), [](const std::string& t) {
        // The status must begin with the document's place in the list and its file name.
        return t.rfind("Processing file 1 of 1 (A rather long account of the river.txt", 0) == 0;
    }));
}

// Converts a document of 100 short lines plus 75 sentences, and a short one, with --jobs 1 and
// then 2 at rate -10. Both MP3s must match byte for byte, so running encoders in parallel changes
// neither the order nor the content of the audio.
TEST(QuillonConvert, TheMp3sOfOneEncoderAndOfTwoAreTheSameByteForByte) {
    test::TempDir dir;
    // Three chunks at the slowest rate, the last of them longer than one piece.
    std::string lines;
    for (int k = 0; k < 100; ++k) lines += std::to_string(k) + ".\n";
    const std::string a = dir.write("in/a.txt", lines + sentences(75) + "\n");
    const std::string b = dir.write("in/b.txt", "A second document, short.\n");
    std::map<std::string, std::vector<std::string>> mp3s;
    // Each job count writes into its own out folder so the two runs' files can be compared side by
    // side.
    for (const std::string jobs : {"1", "2"}) {
        const std::string out = dir.file("out" + jobs);
        fs::create_directories(out);
        const auto run = test::RunConverter(
            dir,
            {"--quiet", "--rate", "-10", "--jobs", QString::fromStdString(jobs), "--out",
             QString::fromStdString(out), QString::fromStdString(a), QString::fromStdString(b)});
        ASSERT_EQ(run.code, 0) << run.err;
        mp3s[jobs] = {test::ReadBytes(out + "/a.mp3"), test::ReadBytes(out + "/b.mp3")};
    }
    // More than 10000 bytes confirms a.mp3 holds real audio before its equality is taken as
    // meaningful.
    ASSERT_GT(mp3s["1"][0].size(), 10000u);
    EXPECT_TRUE(mp3s["1"][0] == mp3s["2"][0]);
    EXPECT_TRUE(mp3s["1"][1] == mp3s["2"][1]);
}

}  // namespace
}  // namespace quillon
