/*
 * Checks the settings layer: reading numbers and booleans from stored text, deriving the title
 * from the product name, defaults from an empty store, and words checked on read. It also checks
 * the INI store itself. Those store tests cover writes that survive into new store objects,
 * escaping of awkward bytes, recovery from damaged or unreadable files, choosing the file from
 * XDG_CONFIG_HOME, HOME and the password database, and writing without following planted links.
 * Env sets or removes one environment variable for a scope and restores the old state when
 * destroyed.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/failure.h"
#include "core/identity.h"
#include "settings/settings_store.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

// Halves round to the even neighbour: 2.5→2, 3.5→4, -2.5→-2 and 0.5→0. Text after the number is
// ignored ("12abc"→12, "1.5x"→2), and "1e2" is read with its exponent as 100. Text with no leading
// number, including "-" alone and "- 3" with a space after the sign, reads as 0.
TEST(ReadNumber, TakesTheLeadingNumberAndRoundsHalvesToEven) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"100", 100}, {"-3", -3},   {"  42", 42}, {"12abc", 12}, {"abc", 0},  {"", 0},
        {"2.5", 2},   {"3.5", 4},   {"-2.5", -2}, {"0.5", 0},    {"1.5x", 2}, {"+7", 7},
        {"-", 0},     {"1e2", 100}, {".5", 0},    {"- 3", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

// "-1" counts as true as well as "1". Anything else, including the empty string, "yes" and a
// number followed by letters, throws a Failure numbered kTypeMismatch, unlike ReadNumber, which
// ignores trailing text.
TEST(ReadBoolean, AcceptsTheWordsAndNumbersAndRefusesAnythingElse) {
    EXPECT_TRUE(ReadBoolean("True"));
    EXPECT_FALSE(ReadBoolean("False"));
    EXPECT_TRUE(ReadBoolean("1"));
    EXPECT_TRUE(ReadBoolean("-1"));
    EXPECT_FALSE(ReadBoolean("0"));
    for (const char* bad : {"maybe", "", "1abc", "yes"}) {
        try {
            ReadBoolean(bad);
            ADD_FAILURE() << bad;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), errors::kTypeMismatch);
        }
    }
}

// The longer cases show that more than the last word can go: with a 45-letter first word, both
// short words after it are dropped. SetApplicationTitle sets the process-wide title that
// ApplicationTitle reads back.
TEST(ApplicationTitle, DropsTheLastWordEvenWhenShort) {
    EXPECT_EQ(ApplicationTitleFor("Quillon Converter Software"), "Quillon Converter");
    EXPECT_EQ(ApplicationTitleFor("One Two"), "One");
    EXPECT_EQ(ApplicationTitleFor(std::string(45, 'a') + " b c"), std::string(45, 'a'));
    EXPECT_EQ(ApplicationTitleFor("aaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb cc"), "aaaa");
    SetApplicationTitle();
    EXPECT_EQ(ApplicationTitle(), "Quillon Converter");
}

// Each read passes its own default, and the store has no file yet, so every value read is the
// default. The extension list is separated by semicolons.
TEST(SettingsDefaults, AnEmptyStoreGivesTheDesignDefaults) {
    test::TempDir dir;
    IniSettingsStore store(dir.file("settings.ini"));
    EXPECT_EQ(ReadIntSetting(store, keys::kVolume, defaults::kVolume), 100);
    EXPECT_EQ(ReadIntSetting(store, keys::kRate, defaults::kRate), -3);
    EXPECT_EQ(ReadIntSetting(store, keys::kVoiceIndex, defaults::kVoiceIndex), 0);
    EXPECT_TRUE(ReadBoolean(store.read(keys::kIntoFolder, defaults::kIntoFolder)));
    EXPECT_FALSE(ReadBoolean(store.read(keys::kBesideEachDocument, defaults::kBesideEachDocument)));
    EXPECT_EQ(store.read(keys::kExtension, defaults::kExtension),
              "do*;odt;rtf;txt;epub;pdf;md;markdown");
    EXPECT_EQ(store.read(keys::kSnapshot, ""), "");
}

// A stored word that is not a boolean reaches ReadBoolean unchanged and throws, rather than
// falling back to the default.
TEST(SettingsDefaults, AStoredOption1OfMaybeIsAConversionFailure) {
    test::TempDir dir;
    IniSettingsStore store(dir.file("settings.ini"));
    store.write(keys::kIntoFolder, "maybe");
    EXPECT_THROW(ReadBoolean(store.read(keys::kIntoFolder, defaults::kIntoFolder)), Failure);
}

// Reading lowercases accepted words ("M4B"→"m4b"). An unknown word is replaced by the default and
// adds one entry for its key to stored.problems.
TEST(StoredSettings, TheAudioFormatAndSubtitlesAreWordsAndAnyOtherGivesTheDefault) {
    struct Case {
        std::string format, subtitles;
        std::string readFormat, readSubtitles;
        size_t problems;
    };
    const std::vector<Case> cases = {
        {"", "", "mp3", "none", 0},       // nothing stored
        {"M4B", "Srt", "m4b", "srt", 0},  // in any case
        {"mp3", "lrc", "mp3", "lrc", 0},
        {"ogg", "vtt", "mp3", "none", 2},  // unknown words give way and are told
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        IniSettingsStore store(dir.file("settings.ini"));
        if (!c.format.empty()) store.write(keys::kAudioFormat, c.format);
        if (!c.subtitles.empty()) store.write(keys::kSubtitles, c.subtitles);
        const StoredSettings stored = ReadStoredSettings(store);
        EXPECT_EQ(stored.audioFormat, c.readFormat) << c.format;
        EXPECT_EQ(stored.subtitles, c.readSubtitles) << c.subtitles;
        size_t problems = 0;
        for (const auto& problem : stored.problems)
            problems += problem.key == keys::kAudioFormat || problem.key == keys::kSubtitles;
        EXPECT_EQ(problems, c.problems) << c.format;
    }
}

// Each write goes through a temporary store that is destroyed at once, so the third store sees
// both values only if every write reached the disk. The write also creates the missing
// cfg/Tarnwell folders.
TEST(IniSettingsStore, AWriteIsOnDiskWhenItReturnsAndSurvivesANewStore) {
    test::TempDir dir;
    const std::string file = dir.file("cfg/Tarnwell/Quillon Converter Software.ini");
    IniSettingsStore(file).write(keys::kVolume, "55");
    IniSettingsStore(file).write(keys::kOutputFolder, "/home/me/My Music/");
    IniSettingsStore again(file);
    EXPECT_EQ(again.read(keys::kVolume, "100"), "55");
    EXPECT_EQ(again.read(keys::kOutputFolder, ""), "/home/me/My Music/");
    EXPECT_NE(test::ReadBytes(file).find("[Quillon Converter Software]"), std::string::npos);
}

TEST(IniSettingsStore, ValuesWithLineBreaksAndBackslashesRoundTrip) {
    test::TempDir dir;
    IniSettingsStore store(dir.file("s.ini"));
    // The explicit length 12 is one more than the 11 visible characters, so the value also ends
    // with the literal's terminating zero byte. The backslash, CR, LF, '=', '|' and non-ASCII
    // bytes must all survive, even after another key is written.
    const std::string value = std::string("a\\b\r\nc=d|\x01\xff", 12);
    store.write(keys::kSnapshot, value);
    store.write(keys::kExtension, "txt");
    EXPECT_EQ(store.read(keys::kSnapshot, ""), value);
}

// The garbage before the section, the line with no '=', the line with an empty key and the raw
// bytes are all passed over, while "Volume Level" and "Speech Rate" still read. A later write must
// keep them too.
TEST(IniSettingsStore, ADamagedFileKeepsItsReadableKeys) {
    test::TempDir dir;
    const std::string file = dir.write("s.ini",
                                       "garbage\x01\x02 no equals\n[Quillon Converter Software]\n"
                                       "Volume Level=40\n=nokey\n\xff\xfe broken\nSpeech Rate=2\n");
    IniSettingsStore store(file);
    EXPECT_EQ(store.read(keys::kVolume, "100"), "40");
    EXPECT_EQ(store.read(keys::kRate, "-3"), "2");
    store.write(keys::kVoiceIndex, "1");
    EXPECT_EQ(store.read(keys::kVolume, "100"), "40");
    EXPECT_EQ(store.read(keys::kVoiceIndex, "0"), "1");
}

// A folder stands where the file should be, so reading falls back to the default and writing
// throws.
TEST(IniSettingsStore, AnUnreadableFileReadsAsEmptyAndAFailedWriteThrows) {
    test::TempDir dir;
    const std::string file = dir.file("sub/s.ini");
    std::filesystem::create_directories(dir.path() / "sub" / "s.ini");  // a folder in its place
    IniSettingsStore store(file);
    EXPECT_EQ(store.read(keys::kVolume, "100"), "100");
    EXPECT_THROW(store.write(keys::kVolume, "5"), Failure);
}

// Sets the variable to value, or removes it when value is null, for the object's lifetime. name_
// keeps the caller's pointer, so the name must outlive the object.
class Env {
  public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    // Puts back the old value, or removes the variable if it was unset before.
    ~Env() { had_ ? (void)::setenv(name_, old_.c_str(), 1) : (void)::unsetenv(name_); }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Only an absolute XDG_CONFIG_HOME is used; an unset, empty or relative one falls back to
// HOME/.config. An unset, empty or relative HOME falls back to the current user's home from the
// password database.
TEST(IniSettingsStore, TheFileFollowsTheXdgRulesAndNeverFallsBackToASharedFolder) {
    const std::string tail = "/Tarnwell/Quillon Converter Software.ini";
    const std::string userHome = ::getpwuid(::getuid())->pw_dir;
    struct Case {
        const char* xdg;
        const char* home;
        std::string file;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg" + tail},
        {nullptr, "/home/u", "/home/u/.config" + tail},
        {"relative/cfg", "/home/u", "/home/u/.config" + tail},
        {nullptr, nullptr, userHome + "/.config" + tail},
        {"", "", userHome + "/.config" + tail},
        {nullptr, "relative", userHome + "/.config" + tail},
    };
    for (const Case& c : cases) {
        // Both Env objects restore at the end of each pass, so no case leaks into the next or into
        // later tests.
        Env xdg("XDG_CONFIG_HOME", c.xdg);
        Env home("HOME", c.home);
        EXPECT_EQ(IniSettingsStore::defaultPath().string(), c.file)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(IniSettingsStore, WithoutAConfigurationFolderAWriteRefusesAndSaysWhy) {
    // An empty path means there is no configuration folder: reads still give defaults, and writes
    // throw with a reason in the text.
    IniSettingsStore store{std::filesystem::path()};
    EXPECT_EQ(store.read(keys::kVolume, "100"), "100");
    try {
        store.write(keys::kVolume, "5");
        ADD_FAILURE() << "the write went somewhere";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("no configuration folder"), std::string::npos);
    }
}

TEST(IniSettingsStore, AWriteNeverGoesThroughALinkPlantedBesideTheFile) {
    test::TempDir dir;
    const std::string file = dir.file("cfg/s.ini");
    std::filesystem::create_directories(dir.path() / "cfg");
    const std::string victim = dir.write("victim", "keep me");
    // The names a predictable temporary file would have had.
    for (const std::string& name :
         {file + ".tmp" + std::to_string(::getpid()), file + ".tmp", file + ".new"}) {
        // Each planted name points to victim, so a write that followed any of them would change
        // victim's contents.
        std::filesystem::create_symlink(victim, name);
    }
    IniSettingsStore store(file);
    store.write(keys::kVolume, "40");
    // The write must leave the victim untouched, and the file must be a regular file that only its
    // owner may read and write (0600).
    EXPECT_EQ(test::ReadBytes(victim), "keep me");
    EXPECT_EQ(IniSettingsStore(file).read(keys::kVolume, ""), "40");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing is left beside the file but the planted links.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "cfg")) {
        (void)entry;
        ++entries;
    }
    // The four entries are the settings file and the three links, so no temporary file is left
    // behind.
    EXPECT_EQ(entries, 4);
}

}  // namespace
}  // namespace quillon
