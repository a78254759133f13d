#include <gtest/gtest.h>

#include <QProcess>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/sentence_marks.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

using test::q;

TEST(MarkSentences, GivesEachSentenceItsCapitalAndEachParagraphAFullStop) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"one. two? three! four", "One. Two? Three! Four"},
        // a heading, a list and a closing line without marks of their own
        {"report\nsales rose.\napples,\npears;\nthe end",
         "Report.\nSales rose.\nApples.\nPears.\nThe end"},
        {"the end  \n", "The end.\n"},
        {"\n\nafter blank lines\n", "\n\nAfter blank lines.\n"},
        // points inside numbers and words end nothing
        {"pi is 3.14 and e.g.x stays", "Pi is 3.14 and e.g.x stays"},
        {"  . , leading marks. 3 apples. ok", "  . , Leading marks. 3 apples. Ok"},
        // every script with capitals
        {"καλημέρα. ωραία\nпривет. ёлка", "Καλημέρα. Ωραία.\nПривет. Ёлка"},
        {"中文 日本\n", "中文 日本.\n"},
        {"", ""},
    };
    for (const auto& [text, marked] : cases) EXPECT_EQ(MarkSentences(text), marked) << text;
}

// Pauses of a quarter of a second or more between sounds in 16-bit mono PCM:
// the engine's own output, counted, not timed.
int pauses(const std::string& pcm, int rate) {
    const size_t minimum = static_cast<size_t>(rate / 4);
    int count = 0;
    size_t quiet = 0;
    bool sounded = false;
    for (size_t k = 0; k + 1 < pcm.size(); k += 2) {
        const auto sample = static_cast<int16_t>(static_cast<uint8_t>(pcm[k]) |
                                                 static_cast<uint8_t>(pcm[k + 1]) << 8);
        if (std::abs(sample) < 300) {
            ++quiet;
            continue;
        }
        if (sounded && quiet >= minimum) ++count;
        quiet = 0;
        sounded = true;
    }
    return count;
}

// The speech of a converted document, decoded: raw 16-bit mono samples.
std::string speechOf(const test::TempDir& dir, const std::string& name, const std::string& text) {
    const std::string doc = dir.write("docs/" + name + ".txt", text);
    std::filesystem::create_directories(dir.path() / "out");
    const test::ConverterRun run =
        test::RunConverter(dir, {"-q", "--rate", "0", "--out", q(dir.file("out")), q(doc)});
    EXPECT_EQ(run.code, 0) << run.err;
    QProcess decode;
    decode.start("mpg123", {"-q", "-m", "-s", q(dir.file("out/" + name + ".mp3"))});
    decode.waitForFinished(-1);
    return decode.readAllStandardOutput().toStdString();
}

TEST(SentencePauses, EverySentenceHeadingAndListItemOfADocumentEndsWithAPause) {
    test::TempDir dir;
    // Seven ends between sounds: after the heading, three sentences, the list's
    // lead-in and two of its three items.
    const std::string speech = speechOf(dir, "report",
                                        "Quarterly Report\n"
                                        "Sales rose this year. Costs fell? Profit grew!\n"
                                        "The list:\n"
                                        "apples\n"
                                        "pears\n"
                                        "plums\n");
    ASSERT_GT(speech.size(), 22050u);
    EXPECT_EQ(pauses(speech, 22050), 7);
}

TEST(SentencePauses, TwoParagraphsWithoutFinalMarksArePausedBetween) {
    test::TempDir dir;
    EXPECT_EQ(pauses(speechOf(dir, "note",
                              "the first paragraph has no mark\n"
                              "and neither has the second one\n"),
                     22050),
              1);
}

}  // namespace
}  // namespace quillon
