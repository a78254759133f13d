/*
 * Tests two startup checks. The first is whether the TEMP folder can be written to, with a dialog
 * report when it cannot. The second is whether the skin and hand cursor files are found in the
 * program's folder, with a cursor file's hot spot read from its bytes. TempVariable sets TEMP for
 * one scope and restores or unsets it on destruction, so tests do not leak the variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/startup.h"
#include "support/scripted_dialogs.h"
#include "support/seams.h"
#include "support/temp_dir.h"
#include "system/places.h"
#include "system/temp_folders.h"

namespace quillon {
namespace {

// Sets TEMP for one test and puts the old value back.
class TempVariable {
  public:
    explicit TempVariable(const std::string& value) {
        if (const char* old = std::getenv("TEMP")) old_ = old;
        ::setenv("TEMP", value.c_str(), 1);
    }
    ~TempVariable() {
        if (old_.empty()) {
            ::unsetenv("TEMP");
        } else {
            ::setenv("TEMP", old_.c_str(), 1);
        }
    }

  private:
    std::string old_;
};

TEST(TempFolderTest, AWritableTemporaryFolderPassesAndLeavesNoTestFile) {
    test::TempDir dir;
    // Tried with and without a trailing slash: the check must pass silently and remove its
    // TempTest.txt either way.
    for (const std::string& temp : {dir.str(), dir.str() + "/"}) {
        TempVariable variable(temp);
        ScriptedDialogs dialogs;
        EXPECT_TRUE(TempFolderTest(dialogs)) << temp;
        EXPECT_TRUE(dialogs.shown().empty());
        EXPECT_FALSE(std::filesystem::exists(TempFolder() + "/TempTest.txt"));
    }
}

TEST(TempFolderTest, AnUnusableTemporaryFolderIsReportedWithTheFolder) {
    test::TempDir dir;
    // A plain file in place of a folder makes TEMP unusable; the message must quote that path
    // between its \r\n-separated paragraphs.
    const std::string notAFolder = dir.write("plain-file", "x");
    TempVariable variable(notAFolder);
    ScriptedDialogs dialogs;
    EXPECT_FALSE(TempFolderTest(dialogs));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0],
              "Software cannot access your TEMP folder.\r\n\r\nIt needs to access the TEMP folder "
              "to work correctly.\r\n\r\nPlease delete files in your\r\n\r\n" +
                  notAFolder +
                  "\r\n\r\nfolder\r\n\r\nPlease email support@tarnwell.example if you have any "
                  "questions.");
    EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::None);
}

TEST(LookFiles, TheSkinAndCursorFilesAreFoundOnlyBesideTheProgram) {
    test::TempDir dir;
    // Points the program's folder at the temporary folder for this scope; with neither file
    // present, both lookups give an empty path.
    const auto seam = test::Override(SetAppFolderForTesting, dir.str());
    EXPECT_EQ(SkinFilePath(), "");
    EXPECT_EQ(HandCursorFilePath(), "");
    dir.write("x/o.cjs", "QWidget {}");
    dir.write("HAND-M.CUR", "cursor");
    EXPECT_EQ(SkinFilePath(), dir.file("x/o.cjs"));
    EXPECT_EQ(HandCursorFilePath(), dir.file("HAND-M.CUR"));
}

TEST(LookFiles, ACursorFileGivesItsHotSpotAndAnIconFileNone) {
    std::string cursor(22, '\0');
    cursor[2] = 2;   // type: cursor
    cursor[4] = 1;   // one image
    cursor[10] = 9;  // hot spot x
    cursor[12] = 3;  // hot spot y
    EXPECT_EQ(CursorHotSpot(cursor), std::make_pair(9, 3));
    std::string icon = cursor;
    // Changing only byte 2 from 2 to 1 is enough for CursorHotSpot to refuse the data, and a
    // five-byte string is refused as well.
    icon[2] = 1;
    EXPECT_EQ(CursorHotSpot(icon), std::nullopt);
    EXPECT_EQ(CursorHotSpot("short"), std::nullopt);
}

}  // namespace
}  // namespace quillon
