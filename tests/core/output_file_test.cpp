// A document's files take their names together: should one of them fail to,
// every final name holds what it held before, a link included.
#include "audio/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "system/file_helpers.h"
#include "system/temp_folders.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct TwoOutputs {
    explicit TwoOutputs(test::TempDir& dir) : dir(dir) {
        ::setenv("TEMP", dir.str().c_str(), 1);
        run.emplace();
        fs::create_directories(dir.file("out"));
    }
    ~TwoOutputs() {
        audio.Discard();
        subtitles.Discard();
        run.reset();
        ::unsetenv("TEMP");
    }
    // Both made and written, ready to take their names.
    void write() {
        ASSERT_EQ(audio.Create(audioPath, *run), "");
        ASSERT_EQ(subtitles.Create(subtitlesPath, *run), "");
        ASSERT_TRUE(WriteWhole(audio.fd(), "NEW AUDIO"));
        ASSERT_TRUE(WriteWhole(subtitles.fd(), "NEW CUES"));
    }
    test::TempDir& dir;
    std::optional<RunFolder> run;
    PendingOutput audio, subtitles;
    std::string audioPath = dir.file("out/talk.mp3");
    std::string subtitlesPath = dir.file("out/talk.srt");
};

TEST(CommitTogether, BothTakeTheirNamesAndNothingElseIsLeft) {
    test::TempDir dir;
    TwoOutputs outputs(dir);
    dir.write("out/talk.mp3", "OLD AUDIO");
    outputs.write();
    EXPECT_EQ(CommitTogether({&outputs.audio, &outputs.subtitles}), "");
    EXPECT_EQ(test::ReadBytes(outputs.audioPath), "NEW AUDIO");
    EXPECT_EQ(test::ReadBytes(outputs.subtitlesPath), "NEW CUES");
    EXPECT_EQ(namesIn(dir.file("out")), (std::vector<std::string>{"talk.mp3", "talk.srt"}));
}

TEST(CommitTogether, OneThatCannotTakeItsNameLeavesEveryFinalNameAsItWas) {
    struct Case {
        const char* what;
        bool oldAudio;            // an earlier MP3 is there
        bool audioIsLink;         // ... as a link to the user's own file
        bool subtitlesProtected;  // the earlier subtitles are write-protected
    };
    const std::vector<Case> cases = {
        {"no earlier files", false, false, false},
        {"an earlier MP3", true, false, false},
        {"an earlier MP3 that is a link", true, true, false},
        {"write-protected subtitles", true, false, true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        TwoOutputs outputs(dir);
        const std::string target = dir.write("mine.mp3", "MY OWN FILE");
        if (c.audioIsLink)
            fs::create_symlink(target, outputs.audioPath);
        else if (c.oldAudio)
            dir.write("out/talk.mp3", "OLD AUDIO");
        if (c.subtitlesProtected) dir.write("out/talk.srt", "OLD CUES");
        outputs.write();
        // What stops the subtitles comes after both were made.
        if (c.subtitlesProtected)
            fs::permissions(outputs.subtitlesPath, fs::perms::owner_read);
        else
            fs::create_directories(outputs.subtitlesPath + "/inside");
        const std::string failed = CommitTogether({&outputs.audio, &outputs.subtitles}).why();
        EXPECT_NE(failed, "") << c.what;
        EXPECT_NE(failed.find(outputs.subtitlesPath), std::string::npos)
            << c.what << ": " << failed;
        if (c.audioIsLink) {
            EXPECT_TRUE(fs::is_symlink(outputs.audioPath)) << c.what;
            EXPECT_EQ(fs::read_symlink(outputs.audioPath), target) << c.what;
        } else if (c.oldAudio) {
            EXPECT_EQ(test::ReadBytes(outputs.audioPath), "OLD AUDIO") << c.what;
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(outputs.audioPath))) << c.what;
        }
        EXPECT_EQ(test::ReadBytes(target), "MY OWN FILE") << c.what;
        if (c.subtitlesProtected) EXPECT_EQ(test::ReadBytes(outputs.subtitlesPath), "OLD CUES");
        // No pending file nor kept copy is left behind.
        std::vector<std::string> expected = {"talk.srt"};
        if (c.oldAudio) expected.insert(expected.begin(), "talk.mp3");
        EXPECT_EQ(namesIn(dir.file("out")), expected) << c.what;
    }
}

TEST(PendingOutput, AFolderAtTheFinalNameIsRefusedBeforeAnythingIsWritten) {
    test::TempDir dir;
    TwoOutputs outputs(dir);
    fs::create_directories(outputs.audioPath);
    EXPECT_EQ(outputs.audio.Create(outputs.audioPath, *outputs.run),
              "cannot write " + outputs.audioPath + ": a folder has that name");
    EXPECT_EQ(namesIn(dir.file("out")), std::vector<std::string>{"talk.mp3"});
}

}  // namespace
}  // namespace quillon
