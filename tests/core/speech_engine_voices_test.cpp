/*
 * Checks that refreshing the voice list shows a voice file added after the engine first read its
 * data. The test mirrors the system espeak-ng data folder as symlinks in a temporary folder and
 * points ESPEAK_DATA_PATH there. It fills a fake drop-down through FillVoiceList, then writes one
 * more voice file and calls RefreshVoices. It skips when no data folder exists, or when the marker
 * voice is missing because the engine read its data before the variable was set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/real_platform.h"
#include "conversion/services.h"
#include "speech/speech_engine.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ui/voice_list.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// An in-memory drop-down whose items and index the test reads directly; has() looks a name up
// among the items.
class Names : public VoiceDropDown {
  public:
    void Clear() override { items.clear(); }
    void AddItem(const std::string& text) override { items.push_back(text); }
    int ListCount() override { return static_cast<int>(items.size()); }
    int ListIndex() override { return index; }
    void SetListIndex(int value) override { index = value; }
    bool has(const std::string& name) const {
        return std::find(items.begin(), items.end(), name) != items.end();
    }
    std::vector<std::string> items;
    int index = -1;
};

// Returns the first listed folder that has a lang subfolder, or an empty string so the test can
// skip.
std::string systemVoiceData() {
    for (const char* folder :
         {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data",
          "/usr/share/espeak-ng-data"}) {
        if (fs::is_directory(fs::path(folder) / "lang")) return folder;
    }
    return "";
}

// The engine's data seen through a folder of links whose voice folder the test
// can add to, as installing a voice package does.
TEST(SpeechEngineVoices, RefreshListShowsAVoiceInstalledWhileTheWindowIsOpen) {
    const std::string system = systemVoiceData();
    if (system.empty()) GTEST_SKIP() << "no espeak-ng data folder";
    test::TempDir dir;
    const fs::path data = dir.path() / "espeak-ng-data";
    fs::create_directories(data / "lang");
    // Everything but lang is linked whole. lang becomes a real folder of per-entry links, so new
    // voice files can be written into it without touching the system data.
    for (const auto& entry : fs::directory_iterator(system)) {
        if (entry.path().filename() != "lang")
            fs::create_symlink(entry.path(), data / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(fs::path(system) / "lang")) {
        fs::create_symlink(entry.path(), data / "lang" / entry.path().filename());
    }
    // A marker voice present from the start: seeing it after the first fill proves the engine read
    // this folder.
    dir.write("espeak-ng-data/lang/zz-marker", "name Quillon Marker\nlanguage en-zz\n");
    ::setenv("ESPEAK_DATA_PATH", data.c_str(), 1);

    test::FakeServices fakes;
    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    Services services{fakes.dialogs, fakes.settings, *engine, fakes.word, fakes.processes};
    Names combo;
    ASSERT_TRUE(FillVoiceList(combo, false, services));
    ::unsetenv("ESPEAK_DATA_PATH");
    if (!combo.has("Quillon Marker")) {
        GTEST_SKIP() << "the engine was started earlier in this process; ctest runs each test "
                        "alone";
    }
    EXPECT_FALSE(combo.has("Quillon Added"));

    // Written only after the first fill, so it can appear only through RefreshVoices.
    dir.write("espeak-ng-data/lang/zz-added", "name Quillon Added\nlanguage en-zy\n");
    RefreshVoices(combo, services);
    EXPECT_TRUE(combo.has("Quillon Added"));
    ASSERT_EQ(fakes.dialogs.messages().size(), 1u);
    // rfind at position 0 is a prefix test: the single message must begin with "Done.\r\r".
    EXPECT_EQ(fakes.dialogs.messages()[0].rfind("Done.\r\r", 0), 0u);
    // Speech takes its voice from the list as last read; the automatic entry follows.
    EXPECT_EQ(engine->VoiceCount() + 1, combo.ListCount());
}

}  // namespace
}  // namespace quillon
