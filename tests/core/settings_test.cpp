#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/failure.h"
#include "base/identity.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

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

TEST(ApplicationTitle, DropsTheLastWordEvenWhenShort) {
    EXPECT_EQ(ApplicationTitleFor("Quillon Converter Software"), "Quillon Converter");
    EXPECT_EQ(ApplicationTitleFor("One Two"), "One");
    EXPECT_EQ(ApplicationTitleFor(std::string(45, 'a') + " b c"), std::string(45, 'a'));
    EXPECT_EQ(ApplicationTitleFor("aaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb cc"), "aaaa");
    SetApplicationTitle();
    EXPECT_EQ(ApplicationTitle(), "Quillon Converter");
}

TEST(SettingsDefaults, AnEmptyStoreGivesTheDesignDefaults) {
    test::TempDir dir;
    IniSettingsStore store(dir.file("settings.ini"));
    EXPECT_EQ(ReadIntSetting(store, keys::kVolume, defaults::kVolume), 100);
    EXPECT_EQ(ReadIntSetting(store, keys::kRate, defaults::kRate), -3);
    EXPECT_EQ(ReadIntSetting(store, keys::kCombo, defaults::kCombo), 0);
    EXPECT_TRUE(ReadBoolean(store.read(keys::kOption1, defaults::kOption1)));
    EXPECT_FALSE(ReadBoolean(store.read(keys::kOption2, defaults::kOption2)));
    EXPECT_EQ(store.read(keys::kExtension, defaults::kExtension), "do*");
    EXPECT_EQ(store.read(keys::kSnapshot, ""), "");
}

TEST(SettingsDefaults, AStoredOption1OfMaybeIsAConversionFailure) {
    test::TempDir dir;
    IniSettingsStore store(dir.file("settings.ini"));
    store.write(keys::kOption1, "maybe");
    EXPECT_THROW(ReadBoolean(store.read(keys::kOption1, defaults::kOption1)), Failure);
}

TEST(IniSettingsStore, AWriteIsOnDiskWhenItReturnsAndSurvivesANewStore) {
    test::TempDir dir;
    const std::string file = dir.file("cfg/Tarnwell/Quillon Converter Software.ini");
    IniSettingsStore(file).write(keys::kVolume, "55");
    IniSettingsStore(file).write(keys::kText1, "/home/me/My Music/");
    IniSettingsStore again(file);
    EXPECT_EQ(again.read(keys::kVolume, "100"), "55");
    EXPECT_EQ(again.read(keys::kText1, ""), "/home/me/My Music/");
    EXPECT_NE(test::ReadBytes(file).find("[Quillon Converter Software]"), std::string::npos);
}

TEST(IniSettingsStore, ValuesWithLineBreaksAndBackslashesRoundTrip) {
    test::TempDir dir;
    IniSettingsStore store(dir.file("s.ini"));
    const std::string value = std::string("a\\b\r\nc=d|\x01\xff", 12);
    store.write(keys::kSnapshot, value);
    store.write(keys::kExtension, "txt");
    EXPECT_EQ(store.read(keys::kSnapshot, ""), value);
}

TEST(IniSettingsStore, ADamagedFileKeepsItsReadableKeys) {
    test::TempDir dir;
    const std::string file = dir.write("s.ini",
                                       "garbage\x01\x02 no equals\n[Quillon Converter Software]\n"
                                       "Volume Level=40\n=nokey\n\xff\xfe broken\nSpeech Rate=2\n");
    IniSettingsStore store(file);
    EXPECT_EQ(store.read(keys::kVolume, "100"), "40");
    EXPECT_EQ(store.read(keys::kRate, "-3"), "2");
    store.write(keys::kCombo, "1");
    EXPECT_EQ(store.read(keys::kVolume, "100"), "40");
    EXPECT_EQ(store.read(keys::kCombo, "0"), "1");
}

TEST(IniSettingsStore, AnUnreadableFileReadsAsEmptyAndAFailedWriteThrows) {
    test::TempDir dir;
    const std::string file = dir.file("sub/s.ini");
    std::filesystem::create_directories(dir.path() / "sub" / "s.ini");  // a folder in its place
    IniSettingsStore store(file);
    EXPECT_EQ(store.read(keys::kVolume, "100"), "100");
    EXPECT_THROW(store.write(keys::kVolume, "5"), Failure);
}

}  // namespace
}  // namespace quillon
