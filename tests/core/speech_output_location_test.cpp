/*
 * Tests the output-location handlers with a fake view over the shared fake services: choosing
 * where output goes, browsing for a folder, and cancelling that browse. FakeOutputView records
 * what the handlers push into it in frame3 and text1. Its SetOutputFolder passes a changed folder
 * on to OutputFolderEdited, so a browse reaches the settings the same way an edit would. Each test
 * then checks the view's fields and the settings store.
 */
#include <gtest/gtest.h>

#include "conversion/services.h"
#include "settings/settings_store.h"
#include "support/fake_platform.h"
#include "support/scripted_dialogs.h"
#include "ui/output_location.h"

namespace quillon {
namespace {

class FakeOutputView : public OutputLocationView {
  public:
    explicit FakeOutputView(Services& services) : services_(services) {}
    void SetFolderControlsEnabled(bool enabled) override { frame3 = enabled; }
    // Returns early on identical text, so setting the current folder again does not call
    // OutputFolderEdited a second time; text1 starts at "/old/" so a test can tell whether
    // anything was set.
    void SetOutputFolder(const std::string& text) override {
        if (text == text1) return;
        text1 = text;
        OutputFolderEdited(text, services_);
    }
    bool frame3 = true;
    std::string text1 = "/old/";

  private:
    Services& services_;
};

struct OutputLocationTest : ::testing::Test, test::FakeServices {
    FakeOutputView view{services};
};

TEST_F(OutputLocationTest, AnOptionClickWritesBothKeysAndEnablesTheFolderOnlyIntoTheFolder) {
    struct Case {
        OutputPlace place;
        const char *key1, *key2;
        bool frame3;
    };
    const Case cases[] = {{OutputPlace::IntoFolder, "True", "False", true},
                          {OutputPlace::BesideEachDocument, "False", "True", false}};
    // Both cases run on the same view and store, so the second case also shows the first case's
    // keys and enabled state being overwritten.
    for (const Case& c : cases) {
        OutputPlaceChosen(c.place, view, services);
        EXPECT_EQ(settings.read("Option1", ""), c.key1);
        EXPECT_EQ(settings.read("Option2", ""), c.key2);
        EXPECT_EQ(view.frame3, c.frame3);
    }
}

TEST_F(OutputLocationTest, TheBrowseAddsExactlyOneTrailingSeparator) {
    struct Case {
        const char* chosen;
        const char* text1;
    };
    // A folder without a trailing separator gains one, while "/" and "/out/" already end in one
    // and stay as they are; LastFolderDot keeps the folder exactly as the dialog returned it.
    const Case cases[] = {
        {"/home/user/Music", "/home/user/Music/"}, {"/", "/"}, {"/out/", "/out/"}};
    for (const Case& c : cases) {
        dialogs.answerFolder(c.chosen);
        BrowseOutputFolder(view, services);
        EXPECT_EQ(view.text1, c.text1);
        EXPECT_EQ(settings.read("Text1", ""), c.text1);
        EXPECT_EQ(settings.read("LastFolderDot", ""), c.chosen);
    }
}

TEST_F(OutputLocationTest, TheBrowseStartsAtTheFolderLastChosenThere) {
    settings.write("LastFolderDot", "/srv/audio");
    dialogs.answerFolder("");
    BrowseOutputFolder(view, services);
    EXPECT_EQ(dialogs.lastFolderStart, "/srv/audio");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Please select folder:");
}

TEST_F(OutputLocationTest, CancellingTheBrowseChangesNothing) {
    settings.write("LastFolderDot", "/a");
    settings.write("LastFolder", "/b");
    // The count is taken after the two setup writes, so an equal count afterwards shows the
    // cancelled browse wrote no key at all.
    const int writes = settings.writes;
    BrowseOutputFolder(view, services);  // unscripted: cancelled
    EXPECT_EQ(view.text1, "/old/");
    EXPECT_EQ(settings.writes, writes);
    EXPECT_EQ(settings.read("LastFolderDot", ""), "/a");
    EXPECT_EQ(settings.read("LastFolder", ""), "/b");
}

}  // namespace
}  // namespace quillon
