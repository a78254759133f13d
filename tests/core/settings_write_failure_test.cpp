/*
 * Checks that every UI handler that stores a setting reports a failed write through the error
 * dialog, naming its handler location and line, and then carries on. The fixture places the
 * settings file under a path where a plain file stands in for the folder, so every write fails.
 * Combo, Slider and View are minimal views that return fixed values and record what the handlers
 * set on them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "conversion/services.h"
#include "core/error_report.h"
#include "settings/settings_store.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ui/output_location.h"
#include "ui/speech_controls.h"
#include "ui/voice_list.h"

namespace quillon {
namespace {

class Combo : public VoiceDropDown {
  public:
    void Clear() override {}
    void AddItem(const std::string&) override {}
    // Two voices with the second one chosen, so VoiceChosen has an index to store.
    int ListCount() override { return 2; }
    int ListIndex() override { return 1; }
    void SetListIndex(int) override {}
};

class Slider : public SliderView {
  public:
    // Both sliders report 7, which is why the rate label ends up as "Speech Rate = 7".
    int Value() override { return 7; }
    void SetValue(int) override {}
    void SetLabel(const std::string& text) override { label = text; }
    std::string label;
};

class View : public OutputLocationView {
  public:
    void SetFolderControlsEnabled(bool enabled) override { frame3 = enabled; }
    void SetOutputFolder(const std::string&) override {}
    bool frame3 = true;
};

// Settings in a folder that cannot be made: its parent is a plain file, which
// stops root as well as anyone else.
struct SettingsWriteFailureTest : ::testing::Test {
    test::TempDir dir;
    std::string blocker = dir.write("blocker", "a file where the folder would be");
    IniSettingsStore settings{dir.path() / "blocker" / "Tarnwell" / "settings.ini"};
    ScriptedDialogs dialogs;
    test::FakeSpeechEngine speech;
    test::FakeWordProcessor word;
    test::NoProcessRunner processes;
    // Holds references to the members above. It is declared after them, so they are constructed
    // first.
    Services services{dialogs, settings, speech, word, processes};
    test::FakeHost host;
};

TEST_F(SettingsWriteFailureTest, EveryHandlerThatStoresASettingReportsAFailedWriteWithItsLocation) {
    Combo combo;
    Slider slider;
    View view;
    struct Case {
        const char* location;
        int line;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"Form1.Combo1_Click", 100, [&] { VoiceChosen(combo, services); }},
        {"Form1.Text1_Change", 100, [&] { OutputFolderEdited("/srv/out/", services); }},
        {"Form1.Option2_Click", 100,
         [&] { OutputPlaceChosen(OutputPlace::BesideEachDocument, view, services); }},
        {"Form1.Slider1_Change", 104, [&] { VolumeChanged(slider, host, services); }},
        {"Form1.Slider2_Change", 104, [&] { RateChanged(slider, host, services); }},
    };
    for (const Case& c : cases) {
        // Cleared before each handler, so messages[0] and shown()[0] belong to that handler alone.
        dialogs.clear();
        c.action();
        const std::vector<std::string> messages = dialogs.messages();
        ASSERT_GE(messages.size(), 1u) << c.location;
        EXPECT_NE(messages[0].find(std::string("in Quillon2021/08/31.") + c.location + " at line " +
                                   std::to_string(c.line)),
                  std::string::npos)
            << messages[0];
        EXPECT_EQ(dialogs.shown()[0].title, "Application Error");
    }
    // The option handler goes on after both failed writes and still sets the frame.
    EXPECT_FALSE(view.frame3);
    // The label was set last by RateChanged, after its write failed.
    EXPECT_EQ(slider.label, "Speech Rate = 7");
}

}  // namespace
}  // namespace quillon
