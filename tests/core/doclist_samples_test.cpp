/*
 * Covers the sample snapshot and the scrambler. TakeSamplesSnapshot lists the files directly
 * inside the program folder's Samples folder, joins their full paths with '|', scrambles the text
 * with kScrambleKey and stores it in settings. LoadSamples unscrambles that record, adds each
 * recorded path that still exists and is not yet listed, and asks kOpenSamplesQuestion, opening
 * the folder on Yes. Scrambling adds key codes character by character, wraps past 255 and yields
 * once per character.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "doclist/samples.h"
#include "doclist_fakes.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "support/seams.h"
#include "support/temp_dir.h"
#include "system/places.h"

namespace quillon {
namespace {

// Splits at every '|' and keeps empty fields, so "x|y" gives {"x","y"} and "" gives one empty
// string.
std::vector<std::string> splitRecord(const std::string& record) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar; (bar = record.find('|', start)) != std::string::npos; start = bar + 1) {
        parts.push_back(record.substr(start, bar - start));
    }
    parts.push_back(record.substr(start));
    return parts;
}

// Puts the program's folder in the test's own folder for the test's length.
struct AppFolderAt {
    explicit AppFolderAt(const std::string& folder)
        : seam(test::Override(SetAppFolderForTesting, folder)) {}
    test::Restore seam;
};

// Codes 1 to 255, read as ANSI and turned into text, must survive scrambling. They must also
// survive a write to an INI file followed by a read through a second store on the same file.
TEST(Scrambler, RestoresEveryCharacterCodeFrom1To255ThroughTheSettingsFile) {
    std::string codes;
    for (int c = 1; c <= 255; ++c) codes += static_cast<char>(c);
    const std::string text = FromAnsi(codes);
    const std::string scrambled = ScrambleText(text, kScrambleKey);
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(UnscrambleText(scrambled, kScrambleKey), text);

    test::TempDir dir;
    IniSettingsStore(dir.file("settings.ini")).write(keys::kSnapshot, scrambled);
    const std::string stored = IniSettingsStore(dir.file("settings.ini")).read(keys::kSnapshot, "");
    EXPECT_EQ(stored, scrambled);
    EXPECT_EQ(UnscrambleText(stored, kScrambleKey), text);
}

TEST(Scrambler, AddsTheKeysCodesAndReusesTheKeyFromItsStart) {
    // "A" (65) + "l" (108) = 173; 255 + "a" (97) = 352, past 255 so 97.
    EXPECT_EQ(ToAnsi(ScrambleText("A", "lanterns")), "\xad");
    // By the wrap rule above, this two-character input scrambles to the key's own letters, and
    // unscrambling gives it back.
    EXPECT_EQ(ToAnsi(ScrambleText("\xc3\xbf\xc3\xbf", "ab")), "ab");
    EXPECT_EQ(UnscrambleText("ab", "ab"), "\xc3\xbf\xc3\xbf");
    // For nine equal characters, the ninth matches the first only if the key's length divides
    // eight. The first two differ, so the key's first two codes differ.
    const std::string nine = ToAnsi(ScrambleText("aaaaaaaaa", kScrambleKey));
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine[8], nine[0]);
    EXPECT_NE(nine[1], nine[0]);
}

// Twelve characters scrambled and then unscrambled give 12 + 12 = 24 yields.
TEST(Scrambler, YieldsOncePerCharacter) {
    test::CountingPump pump;
    UnscrambleText(ScrambleText("twelve chars", kScrambleKey), kScrambleKey);
    EXPECT_EQ(pump.count, 24);
}

// Points the program folder at a temp folder. sample builds a path inside Samples, and record
// unscrambles the stored snapshot.
struct Samples : ::testing::Test {
    test::TempDir dir;
    AppFolderAt app{dir.str()};
    test::ListServices s;
    VectorDocumentList list;
    std::string sample(const std::string& name) const { return dir.str() + "/Samples/" + name; }
    std::string record() {
        return UnscrambleText(s.settings.read(keys::kSnapshot, ""), kScrambleKey);
    }
};

// Paths come out in name order whatever the write order. The stored value differs from the
// unscrambled record, so it is kept scrambled.
TEST_F(Samples, TheSnapshotRecordsTheSampleFilesAsFullPaths) {
    dir.write("Samples/b.odt", "b");
    dir.write("Samples/a.docx", "a");
    dir.write("Samples/c.txt", "c");
    dir.write("Samples/\xe4\xb8\xad.txt", "x");  // not representable: never recorded
    dir.write("Samples/sub/d.txt", "d");         // subfolders are not searched
    TakeSamplesSnapshot(s.settings);
    EXPECT_NE(s.settings.read(keys::kSnapshot, ""), record());
    EXPECT_EQ(splitRecord(record()),
              (std::vector<std::string>{sample("a.docx"), sample("b.odt"), sample("c.txt")}));
}

// Reading with default "x" and getting "" shows the key is stored with an empty value. Loading it
// adds nothing but still asks the question.
TEST_F(Samples, AnEmptySampleFolderGivesAnEmptyRecordAndNoRows) {
    std::filesystem::create_directories(dir.file("Samples"));
    TakeSamplesSnapshot(s.settings);
    EXPECT_TRUE(s.settings.contains(keys::kSnapshot));
    EXPECT_EQ(s.settings.read(keys::kSnapshot, "x"), "");
    LoadSamples(list, s.dialogs, s.settings);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{kOpenSamplesQuestion});
}

// The record is fixed when the snapshot is taken: a sample deleted later is skipped, a file added
// later is never loaded, and the second load adds no duplicates.
TEST_F(Samples, LoadingTwiceAddsEachOnceAndLeavesOutADeletedSample) {
    dir.write("Samples/a.docx", "a");
    dir.write("Samples/b.odt", "b");
    dir.write("Samples/c.txt", "c");
    TakeSamplesSnapshot(s.settings);
    std::filesystem::remove(sample("b.odt"));
    dir.write("Samples/new.rtf", "n");  // came after the record: not loaded
    LoadSamples(list, s.dialogs, s.settings);
    LoadSamples(list, s.dialogs, s.settings);
    EXPECT_EQ(list.rows, (std::vector<std::string>{sample("a.docx"), sample("c.txt")}));
    ASSERT_EQ(s.dialogs.shown().size(), 2u);  // the question each time, nothing else
    const auto& box = s.dialogs.shown()[0];
    EXPECT_EQ(box.text, kOpenSamplesQuestion);
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.icon, MsgIcon::None);
}

// Scripted answers are used in order: No for the first load and Yes for the second. The Yes makes
// the third dialog an external open of the Samples folder, with a trailing slash.
TEST_F(Samples, YesOpensTheSampleFolderAndNoOpensNothing) {
    dir.write("Samples/a.txt", "a");
    TakeSamplesSnapshot(s.settings);
    s.dialogs.answerMessage(MsgAnswer::No);
    s.dialogs.answerMessage(MsgAnswer::Yes);
    LoadSamples(list, s.dialogs, s.settings);
    EXPECT_EQ(list.rows, std::vector<std::string>{sample("a.txt")});
    LoadSamples(list, s.dialogs, s.settings);
    ASSERT_EQ(s.dialogs.shown().size(), 3u);
    EXPECT_EQ(s.dialogs.shown()[2].kind, "external");
    EXPECT_EQ(s.dialogs.shown()[2].text, dir.str() + "/Samples/");
}

// Runs against the resources folder three levels above this file. Each shipped sample must be
// under 64 KiB, with exactly one each of .docx, .odt, .rtf and .txt.
TEST(ShippedSamples, AreShortDocumentsInTheCommonFormats) {
    const auto resources =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
    AppFolderAt app(resources.string());
    MemorySettingsStore settings;
    TakeSamplesSnapshot(settings);
    const auto paths =
        splitRecord(UnscrambleText(settings.read(keys::kSnapshot, ""), kScrambleKey));
    std::vector<std::string> extensions;
    for (const auto& p : paths) {
        extensions.push_back(std::filesystem::path(p).extension().string());
        EXPECT_LT(std::filesystem::file_size(p), 64u * 1024) << p;
    }
    std::sort(extensions.begin(), extensions.end());
    EXPECT_EQ(extensions, (std::vector<std::string>{".docx", ".odt", ".rtf", ".txt"}));
}

}  // namespace
}  // namespace quillon
