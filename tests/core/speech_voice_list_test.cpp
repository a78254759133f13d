/*
 * Tests filling the voice drop-down from the speech engine and storing the user's pick, through a
 * fake drop-down and the shared fake services. FillVoiceList replaces the entries with each
 * readable voice and, when there is any voice, one automatic entry after them. It selects an entry
 * by the stored Voice key, or else by the stored Combo index. It returns false and reports by
 * dialog unless told to stay silent, and an unreachable engine leaves the old entries. VoiceChosen
 * writes the selection back to both keys, RefreshVoices fills again and confirms, and AddVoices
 * and AddLanguages ask before opening a web page.
 */
#include <gtest/gtest.h>

#include "conversion/services.h"
#include "core/identity.h"
#include "settings/settings_store.h"
#include "support/fake_platform.h"
#include "support/scripted_dialogs.h"
#include "ui/voice_list.h"

namespace quillon {
namespace {

class FakeDropDown : public VoiceDropDown {
  public:
    void Clear() override { items.clear(), index = -1; }
    void AddItem(const std::string& text) override { items.push_back(text); }
    int ListCount() override { return static_cast<int>(items.size()); }
    int ListIndex() override { return index; }
    void SetListIndex(int value) override {
        // Rejects any index outside -1 to count-1 by throwing, so a fill that selects a stale
        // stored index fails the test instead of leaving a bad selection.
        if (value < -1 || value >= ListCount()) throw Failure(380, "Invalid property value");
        index = value;
    }
    std::vector<std::string> items;
    int index = -1;
};

struct VoiceListTest : ::testing::Test, test::FakeServices {
    FakeDropDown combo;
};

struct FillCase {
    std::vector<std::string> voices;
    const char* stored;  // nullptr: nothing stored
    int selected;
};

TEST_F(VoiceListTest, FillListsTheEnginesVoicesInOrderAndSelectsTheStoredChoice) {
    // With two voices the list has three entries, 0 to 2. A stored 3 is out of range and selects
    // nothing, a stored 2 is the automatic entry, and "1 voice" is read by its leading number.
    const std::vector<FillCase> cases = {
        {{}, nullptr, -1},                    // no voices: empty, nothing selected
        {{"English", "German"}, nullptr, 0},  // first run: the first voice
        {{"English", "German", "French"}, "2", 2},
        {{"English", "German"}, "3", -1},       // voices were removed
        {{"English", "German"}, "2", 2},        // the automatic entry after the voices
        {{"English", "German"}, "-1", -1},      // the engine's default voice
        {{"English", "German"}, "1 voice", 1},  // the number at the start
    };
    for (const FillCase& c : cases) {
        // A fresh store per case keeps one case's Combo value from reaching the next.
        MemorySettingsStore store;
        if (c.stored != nullptr) store.write("Combo", c.stored);
        speech.voices = c.voices;
        FakeDropDown box;
        // The stale "old" entry must be gone after the fill.
        box.items = {"old"};
        Services s{dialogs, store, speech, word, processes};
        EXPECT_TRUE(FillVoiceList(box, false, s));
        std::vector<std::string> entries = c.voices;
        if (!entries.empty()) entries.push_back("Automatic (by document language)");
        EXPECT_EQ(box.items, entries);
        EXPECT_EQ(box.index, c.selected) << (c.stored ? c.stored : "(none)");
        // In every case the fill leaves Combo as it was stored, even when the stored index is out
        // of range.
        EXPECT_EQ(store.read("Combo", "unchanged"), c.stored ? c.stored : "unchanged");
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(VoiceListTest, AnUnreadableVoiceGetsNoEntryAndTheFillReportsFailure) {
    speech.voices = {"English", "German", "French"};
    speech.unreadable = {1};
    // German at index 1 is skipped, so French moves up to index 1, and the fill still returns
    // false with one message.
    EXPECT_FALSE(FillVoiceList(combo, false, services));
    EXPECT_EQ(combo.items,
              (std::vector<std::string>{"English", "French", "Automatic (by document language)"}));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0],
              "No voices found within the espeak-ng speech engine's voice packages.");
    EXPECT_EQ(dialogs.shown()[0].title, ApplicationTitle());
}

TEST_F(VoiceListTest, AnUnreachableEngineKeepsThePreviousEntries) {
    combo.items = {"Kept"};
    combo.index = 0;
    speech.unreachable = true;
    EXPECT_FALSE(FillVoiceList(combo, false, services));
    // An engine that cannot be reached leaves the old entries in place.
    EXPECT_EQ(combo.items, std::vector<std::string>{"Kept"});
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(VoiceListTest, ASilentFillShowsNothing) {
    speech.unreachable = true;
    // The silent flag suppresses the report but not the false result.
    EXPECT_FALSE(FillVoiceList(combo, true, services));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(VoiceListTest, TheChoiceIsStoredAsTheSelectedIndexAndTheVoicesKey) {
    // The fake engine's keys are its names.
    speech.voices = {"a", "b"};
    combo.items = {"a", "b", "Automatic (by document language)"};
    combo.index = 1;
    VoiceChosen(combo, services);
    EXPECT_EQ(settings.read("Combo", ""), "1");
    // Index 1 stores the key of voice b and the automatic entry stores auto. With nothing
    // selected, Combo becomes -1 and Voice is written empty rather than left out, so the default
    // is not returned.
    EXPECT_EQ(settings.read("Voice", ""), "b");
    combo.index = 2;
    VoiceChosen(combo, services);
    EXPECT_EQ(settings.read("Voice", ""), "auto");
    combo.index = -1;
    VoiceChosen(combo, services);
    EXPECT_EQ(settings.read("Combo", ""), "-1");
    EXPECT_EQ(settings.read("Voice", "unchanged"), "");
}

TEST_F(VoiceListTest, AStoredKeyKeepsItsVoiceWhereverItMovesAndOneThatIsGoneIsSaidOnce) {
    struct Case {
        std::vector<std::string> voices;
        const char* combo;
        const char* voice;
        int selected;
        bool said;  // that the stored voice is not installed
    };
    const Case cases[] = {
        {{"English", "Aardvark", "German"}, "1", "German", 2, false},  // one installed before it
        {{"German"}, "1", "German", 0, false},                         // one removed before it
        {{"English", "Aardvark", "German"}, "2", "auto", 3, false},    // still the automatic entry
        {{"English", "French"}, "1", "German", -1, true},              // it was removed
        {{"English", "French"}, "1", "", 1, false},                    // no key: the place decides
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        store.write("Combo", c.combo);
        store.write("Voice", c.voice);
        speech.voices = c.voices;
        ScriptedDialogs shown;
        Services s{shown, store, speech, word, processes};
        FakeDropDown box;
        // The stored Voice key wins over the Combo index. German is found wherever it now sits,
        // auto maps to the automatic entry at the end, and only an empty key lets the index
        // decide.
        FillVoiceList(box, false, s);
        EXPECT_EQ(box.index, c.selected) << c.voice;
        // The notice names the first listed voice as the one that speaks instead.
        const std::vector<std::string> said = {
            "The voice chosen before (German) is not installed any more, so English speaks "
            "instead."};
        EXPECT_EQ(shown.messages(), c.said ? said : std::vector<std::string>{}) << c.voice;
        // Once: a second fill says nothing more.
        shown.clear();
        // The second fill uses the same store and box as the first.
        FillVoiceList(box, false, s);
        EXPECT_TRUE(shown.messages().empty()) << c.voice;
    }
}

TEST_F(VoiceListTest, EveryFillReadsTheEnginesVoicesAgain) {
    speech.voices = {"English"};
    ASSERT_TRUE(FillVoiceList(combo, false, services));
    RefreshVoices(combo, services);
    // Two reads, one per fill, show that RefreshVoices reads the engine again instead of reusing
    // the list the first fill read.
    EXPECT_EQ(speech.rereads, 2);
}

TEST_F(VoiceListTest, RefreshSaysDoneOnlyWhenTheFillWorked) {
    speech.voices = {"English"};
    RefreshVoices(combo, services);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // The refresh confirmation separates its lines with \r\r, unlike the \r\n\r\n of the other
    // messages.
    EXPECT_EQ(dialogs.messages()[0],
              "Done.\r\rList has been refreshed with the latest voices found within the "
              "espeak-ng speech engine's voice packages.");

    dialogs.clear();
    speech.unreachable = true;
    RefreshVoices(combo, services);
    // On failure only the fill's own kNoVoices report appears, with no Done message after it.
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{texts::kNoVoices});
}

TEST_F(VoiceListTest, TheAddButtonsOpenTheirPageOnlyAfterYes) {
    struct Case {
        // Each button is a function taking only the dialogs, so one loop can drive both.
        void (*click)(Dialogs&);
        const char* address;
        const char* opening;
    };
    const Case cases[] = {
        {AddVoices, kVoicesWebAddress,
         "This software uses the espeak-ng, Flite, Festival and Piper speech engines (TTS) as "
         "its backbone. If you would like to add voices, you need to:\r\n\r\n1. Download them "
         "from the web: Festival's voices as your system's festvox packages "
         "(festvox-us-slt-hts, festvox-ca-ona-hts, ...), Piper's as NAME.onnx with "
         "NAME.onnx.json beside it, for the piper program on your PATH.\r\n2. Install them: "
         "the packages with your package manager, Piper's voices into "
         "~/.local/share/piper/voices (or the folder the setting \"Voices Folder\" names).\r\n"
         "2. Click the 'Refresh List' button in this software.\r\n\r\nWould you like to see "
         "the voices available for download on the web?"},
        {AddLanguages, kLanguagesWebAddress,
         "This software uses the espeak-ng, Flite, Festival and Piper speech engines (TTS) as "
         "its backbone. If you would like to add languages, you need download and install "
         "them: espeak-ng speaks many itself, and Festival's and Piper's voices each speak "
         "one.\r\n\r\nWould you like to open this espeak-ng website now?"},
    };
    for (const Case& c : cases) {
        ScriptedDialogs no;
        no.answerMessage(MsgAnswer::No);
        c.click(no);
        ASSERT_EQ(no.shown().size(), 1u);
        EXPECT_EQ(no.shown()[0].text, c.opening);
        EXPECT_EQ(no.shown()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(no.shown()[0].icon, MsgIcon::None);

        ScriptedDialogs yes;
        yes.answerMessage(MsgAnswer::Yes);
        c.click(yes);
        ASSERT_EQ(yes.shown().size(), 2u);
        // Answering Yes adds a second shown entry of kind external that carries the address.
        EXPECT_EQ(yes.shown()[1].kind, "external");
        EXPECT_EQ(yes.shown()[1].text, c.address);

        // No browser: one message that gives the address to open by hand.
        ScriptedDialogs noBrowser;
        noBrowser.externalOpens = false;
        noBrowser.answerMessage(MsgAnswer::Yes);
        c.click(noBrowser);
        ASSERT_EQ(noBrowser.messages().size(), 2u);
        EXPECT_EQ(noBrowser.messages()[1],
                  std::string("No web browser could be started to show the page.\r\n\r\nPlease "
                              "open this address in a web browser by hand:\r\n\r\n") +
                      c.address);
        // The failed open is still recorded as shown, so the fallback message is the third shown
        // entry but the second message.
        EXPECT_EQ(noBrowser.shown()[2].icon, MsgIcon::None);
    }
}

}  // namespace
}  // namespace quillon
