/*
 * Tests the volume and rate slider handlers and the test-speech action against fake services, a
 * fake host and a fake slider. An accepted slider change labels the slider and stores its value.
 * While host.running is set, a change is refused with one message and the slider is put back to
 * the stored value or the case's fallback; a change raised from inside that message box adds no
 * second box. TestSpeech is checked through the fake process runner and a recording event pump.
 * The pump sees the busy flag and hourglass pointer held while TestSpeech yields, and both must be
 * cleared after it, also when the worker fails.
 */
#include "ui/speech_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/error_report.h"
#include "settings/settings_store.h"
#include "speech/speech_worker.h"
#include "support/fake_platform.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "system/event_pump.h"
#include "system/temp_folders.h"

namespace quillon {
namespace {

// Records what a handler does to a slider. SetValue throws Failure for any value outside
// min_..max_, so a test can see a handler try to restore a stored value the slider cannot take.
// Only the set-backs that succeed are counted.
class FakeSlider : public SliderView {
  public:
    FakeSlider(int min, int max, int start) : min_(min), max_(max), value(start) {}
    int Value() override { return value; }
    void SetValue(int v) override {
        // The throw comes before value or setBacks change, so a refused set-back leaves the slider
        // where the user moved it.
        if (v < min_ || v > max_) throw Failure(380, "Invalid property value");
        value = v;
        ++setBacks;
    }
    void SetLabel(const std::string& text) override { label = text; }
    void StopRepeat() override { ++repeatStops; }

    int repeatStops = 0;
    int min_, max_;
    int value;
    int setBacks = 0;
    std::string label;
};

struct SliderCase {
    void (*change)(SliderView&, ConversionHost&, Services&);
    const char* key;
    int min, max;
    int moved;
    std::string label;
    int fallback;  // the value it returns to when nothing is stored
};

// Each fallback differs from its moved value (100 against 40, -3 against -7), so a restore to the
// fallback can be told apart from no change at all.
const SliderCase kSliders[] = {
    {VolumeChanged, "Volume Level", 0, 100, 40, "Volume Level = 40", 100},
    {RateChanged, "Speech Rate", -10, 10, -7, "Speech Rate = -7", -3},
};

// The fake services are mixed into the fixture, so dialogs, settings, speech and services are
// members shared by every step of a test; the voice list holds one English voice.
struct SpeechControlsTest : ::testing::Test, test::FakeServices {
    SpeechControlsTest() { speech.voices = {"English"}; }
    test::FakeHost host;
};

TEST_F(SpeechControlsTest, AnAcceptedChangeShowsTheValueAndStoresIt) {
    for (const SliderCase& c : kSliders) {
        FakeSlider slider(c.min, c.max, c.moved);
        // Not running, so the change is accepted: the rate row shows "Speech Rate = -7" and stores
        // the text "-7".
        c.change(slider, host, services);
        EXPECT_EQ(slider.label, c.label);
        EXPECT_EQ(settings.read(c.key, ""), std::to_string(c.moved));
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SpeechControlsTest, AChangeDuringAConversionIsRefusedAndUndone) {
    host.running = true;
    for (const SliderCase& c : kSliders) {
        for (bool stored : {false, true}) {
            // A fresh store each time keeps a seeded key from carrying into the unseeded case; the
            // shared dialogs are cleared for the same reason.
            MemorySettingsStore store;
            if (stored) store.write(c.key, "5");
            Services s{dialogs, store, speech, word, processes};
            dialogs.clear();
            FakeSlider slider(c.min, c.max, c.moved);
            c.change(slider, host, s);
            EXPECT_EQ(
                dialogs.messages(),
                std::vector<std::string>{"You can not adjust because file is being saved now."});
            // Refused: the slider goes back to a stored "5" if there is one, else to the fallback,
            // through exactly one SetValue and with no label set.
            EXPECT_EQ(slider.value, stored ? 5 : c.fallback);
            EXPECT_EQ(slider.setBacks, 1);
            EXPECT_TRUE(slider.label.empty());
            // The count equals the seeding write alone, so the refusal stores nothing of its own.
            EXPECT_EQ(store.writes, stored ? 1 : 0);
        }
    }
}

TEST_F(SpeechControlsTest, AChangeArrivingWhileTheRefusalIsUpGetsNoSecondBox) {
    host.running = true;
    settings.write("Volume Level", "60");
    FakeSlider slider(0, 100, 65);
    int nested = 0;
    // A held click on the track steps again while the box waits for OK.
    dialogs.onMessage = [&](const ScriptedDialogs::Shown&) {
        // Only the first message re-enters the handler, so a second box, if one appeared, could
        // not recurse without end.
        if (nested++ > 0) return;
        slider.value = 70;
        VolumeChanged(slider, host, services);
    };
    VolumeChanged(slider, host, services);
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"You can not adjust because file is being saved now."});
    // Both the outer and the nested call leave the slider at the stored 60, and the held click's
    // repeat has been stopped.
    EXPECT_EQ(slider.value, 60);
    EXPECT_GE(slider.repeatStops, 1);

    // The next action of the user is refused again, once.
    slider.value = 55;
    // With the first box closed, the next change is refused normally, adding exactly one message
    // and restoring 60 again.
    VolumeChanged(slider, host, services);
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(slider.value, 60);
}

TEST_F(SpeechControlsTest, AStoredValueOutsideTheRangeIsReportedOnTheSnapBack) {
    host.running = true;
    // 250 lies outside 0..100, so FakeSlider throws on the snap-back; the handler reports it as a
    // second message built by ErrorReportText, and the user's 30 stays.
    settings.write("Volume Level", "250");
    FakeSlider slider(0, 100, 30);
    VolumeChanged(slider, host, services);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(
        dialogs.messages()[1],
        ErrorReportText("Invalid property value", "Quillon2021/08/31.Form1.Slider1_Change", 116));
    EXPECT_EQ(slider.value, 30);
}

// Stands in for the event loop: each yield records the host's busy flag and pointer at that
// moment, so a test can see the state held while TestSpeech waits.
class RecordingPump : public EventPump {
  public:
    explicit RecordingPump(test::FakeHost& host) : host_(host) {}
    void yield() override {
        ++yields;
        runningDuringYield = host_.running;
        pointerDuringYield = host_.pointerValue;
    }
    int yields = 0;
    bool runningDuringYield = false;
    int pointerDuringYield = -1;

  private:
    test::FakeHost& host_;
};

TEST_F(SpeechControlsTest, TestSpeedHoldsTheBusyStateWhileItSpeaksAndClearsItAfter) {
    RecordingPump pump(host);
    // Installed only for the call and removed before the local pump goes out of scope.
    SetEventPump(&pump);
    TestSpeech(host, services);
    SetEventPump(nullptr);
    EXPECT_GE(pump.yields, 1);
    // One worker plays the test sentence.
    ASSERT_EQ(processes.started.size(), 1u);
    EXPECT_EQ(processes.started[0].input, "This is a test");
    const auto& args = processes.started[0].invocation.args;
    EXPECT_NE(std::find(args.begin(), args.end(), "--play"), args.end());
    // While yielding, the window was busy with the hourglass; after the return both are back to
    // idle.
    EXPECT_TRUE(pump.runningDuringYield);
    EXPECT_EQ(pump.pointerDuringYield, pointer::kHourglass);
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.pointerValue, pointer::kDefault);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SpeechControlsTest, TestSpeedAndAConversionGiveTheEngineTheSameVoiceRateAndVolume) {
    test::TempDir dir;
    const std::string text = dir.write("output001.txt", "Some words to say.");
    speech.voices = {"English", "German"};
    // Index 1 is "German", so the checks show that the chosen index, not just the first voice,
    // reaches both workers.
    host.voice = 1;
    host.volume = 70;
    const RunFolder run;
    for (const int rate : {-10, -7, 0, 9, 10}) {
        processes.started.clear();
        host.rate = rate;
        TestSpeech(host, services);
        [[maybe_unused]] const std::string said = SpeakIntoWavOrAloud(
            text, dir.file("output001.wav"), test::ChoiceOf(host), services, run, host.stop);
        // Cleared per rate, so exactly two: the test sentence first, then the conversion's text.
        ASSERT_EQ(processes.started.size(), 2u);
        for (size_t n : {0u, 1u}) {
            EXPECT_EQ(processes.argument(n, "--rate"), std::to_string(rate));
            EXPECT_EQ(processes.argument(n, "--volume"), "70");
            EXPECT_EQ(processes.argument(n, "--voice"), "German");
        }
        EXPECT_EQ(processes.started[1].input, "Some words to say.");
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SpeechControlsTest, TestSpeedWithoutAnAudioDeviceSaysSoOnceAndFreesTheWindow) {
    // The worker's no-audio exit code gives one plain message with no icon, and the busy state is
    // still cleared.
    processes.exitCode = kWorkerNoAudio;
    TestSpeech(host, services);
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{
                  "No audio device was found, so the test sentence cannot be played."});
    EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::None);
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.pointerValue, pointer::kDefault);
}

TEST_F(SpeechControlsTest, TestSpeedWhoseSpeechCrashesSaysSoOnceAndFreesTheWindow) {
    processes.signal = SIGABRT;
    TestSpeech(host, services);
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{
                  "The test sentence could not be spoken: the speech engine crashed (signal 6, "
                  "Aborted) while speaking the text: \"This is a test\""});
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.pointerValue, pointer::kDefault);
    // The next test speaks again.
    processes.signal = 0;
    TestSpeech(host, services);
    EXPECT_EQ(processes.started.size(), 2u);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(SpeechControlsTest, TestSpeedDuringAConversionDoesNothing) {
    // Already busy: TestSpeech returns at once without yielding, starting a worker or touching the
    // pointer.
    host.running = true;
    host.pointerValue = pointer::kHourglass;
    RecordingPump pump(host);
    SetEventPump(&pump);
    TestSpeech(host, services);
    SetEventPump(nullptr);
    EXPECT_EQ(pump.yields, 0);
    EXPECT_TRUE(host.running);
    EXPECT_EQ(host.pointerValue, pointer::kHourglass);
    EXPECT_TRUE(processes.started.empty());
    EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace quillon
