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
    bool Option1() override { return option1; }
    bool Option2() override { return option2; }
    void SetFrame3Enabled(bool enabled) override { frame3 = enabled; }
    void SetText1(const std::string& text) override {
        if (text == text1) return;
        text1 = text;
        Text1_Change(text, services_);
    }
    bool option1 = true, option2 = false, frame3 = true;
    std::string text1 = "/old/";

  private:
    Services& services_;
};

struct OutputLocationTest : ::testing::Test, test::FakeServices {
    FakeOutputView view{services};
};

TEST_F(OutputLocationTest, AnOptionClickWritesBothKeysAndEnablesTheFolderOnlyWithOption1) {
    struct Case {
        bool option1, option2;
        const char *key1, *key2;
        bool frame3;
    };
    const Case cases[] = {{true, false, "True", "False", true},
                          {false, true, "False", "True", false},
                          {false, false, "False", "False", false}};
    for (const Case& c : cases) {
        view.option1 = c.option1;
        view.option2 = c.option2;
        Option_Click(1, view, services);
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
    const Case cases[] = {
        {"/home/user/Music", "/home/user/Music/"}, {"/", "/"}, {"/out/", "/out/"}};
    for (const Case& c : cases) {
        dialogs.answerFolder(c.chosen);
        PushButton7_Click(view, services);
        EXPECT_EQ(view.text1, c.text1);
        EXPECT_EQ(settings.read("Text1", ""), c.text1);
        EXPECT_EQ(settings.read("LastFolderDot", ""), c.chosen);
    }
}

TEST_F(OutputLocationTest, TheBrowseStartsAtTheFolderLastChosenThere) {
    settings.write("LastFolderDot", "/srv/audio");
    dialogs.answerFolder("");
    PushButton7_Click(view, services);
    EXPECT_EQ(dialogs.lastFolderStart, "/srv/audio");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Please select folder:");
}

TEST_F(OutputLocationTest, CancellingTheBrowseChangesNothing) {
    settings.write("LastFolderDot", "/a");
    settings.write("LastFolder", "/b");
    const int writes = settings.writes;
    PushButton7_Click(view, services);  // unscripted: cancelled
    EXPECT_EQ(view.text1, "/old/");
    EXPECT_EQ(settings.writes, writes);
    EXPECT_EQ(settings.read("LastFolderDot", ""), "/a");
    EXPECT_EQ(settings.read("LastFolder", ""), "/b");
}

}  // namespace
}  // namespace quillon
