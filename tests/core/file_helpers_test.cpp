/*
 * Tests the file and path helpers: separator clean-up for Windows-style and POSIX paths,
 * whole-file reads and writes, quiet deletion with wildcards, existence and attribute checks, the
 * folders found from HOME, XDG_CONFIG_HOME and TEMP, a line reader and the codepage round trip.
 * The folder tests set those variables for the whole process, then put HOME back and unset the
 * others.
 */
#include "system/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/codepage.h"
#include "core/failure.h"
#include "support/temp_dir.h"
#include "system/file_system.h"
#include "system/places.h"
#include "system/temp_folders.h"

namespace quillon {
namespace {

TEST(CollapseDoubledSeparators, FollowsTheCleanUpRulesForEitherSeparator) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\\\Docs\\a.doc", "C:\\Docs\\a.doc"},                      // drive root joined
        {"C:\\Docs\\\\\\a.doc", "C:\\Docs\\\\a.doc"},                  // three become two
        {"\\\\\\server\\share\\\\a.doc", "\\\\server\\share\\a.doc"},  // network path
        {"\\a\\\\b", "\\\\a\\b"},                                      // one leading becomes two
        {"", ""},
        {"plain", "plain"},
    };
    // The cases show a single pass that turns each doubled separator into one, so three become
    // two, and a result that starts with one separator gets a second. Each case runs again with
    // '/' through the default separator.
    for (const auto& c : cases) {
        EXPECT_EQ(CollapseDoubledSeparators(c.in, '\\'), c.out) << c.in;
        std::string in = c.in, out = c.out;
        std::replace(in.begin(), in.end(), '\\', '/');
        std::replace(out.begin(), out.end(), '\\', '/');
        EXPECT_EQ(CollapseDoubledSeparators(in), out) << in;
    }
}

TEST(CleanPath, KeepsOneLeadingSeparatorBecauseThereAreNoNetworkPathsHere) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/home/u/a.doc", "/home/u/a.doc"},
        {"//a.doc", "/a.doc"},  // a file joined to the root folder
        {"/home/u/docs//a.doc", "/home/u/docs/a.doc"},
        {"///srv//x/", "/srv/x/"},
        {"relative//a.doc", "relative/a.doc"},
        {"", ""},
    };
    // Unlike CollapseDoubledSeparators, any run of separators becomes one, even at the start, and
    // a trailing separator stays: "///srv//x/" gives "/srv/x/".
    for (const auto& c : cases) EXPECT_EQ(CleanPath(c.in), c.out) << c.in;
}

TEST(ReadWholeFile, TellsAnEmptyFileFromAMissingOne) {
    test::TempDir dir;
    // An empty file reads as the text "empty file" and a missing one as "", so the two can be told
    // apart.
    EXPECT_EQ(ReadWholeFile(dir.write("empty.txt", "")), "empty file");
    EXPECT_EQ(ReadWholeFile(dir.file("missing.txt")), "");
    EXPECT_EQ(ReadWholeFile(dir.write("abc.txt", "abc\r\n")), "abc\r\n");
}

TEST(WriteTextFile, WritesTheTextAndCrLfInUtf8KeepingEveryCharacter) {
    test::TempDir dir;
    const std::string path = dir.file("t.txt");
    WriteTextFile("abc", path);
    EXPECT_EQ(test::ReadBytes(path), "abc\r\n");
    // A CRLF is added and the UTF-8 bytes are written as given, multibyte characters included.
    WriteTextFile("caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad", path);  // café € 中
    EXPECT_EQ(test::ReadBytes(path), "caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad\r\n");
}

TEST(WriteBytesIfAbsent, NeverReplacesAnExistingFile) {
    test::TempDir dir;
    const std::string path = dir.write("lame", "old");
    // An existing file keeps its old bytes; a new one gets exact binary content, NUL and 0xff
    // included.
    WriteBytesIfAbsent("new bytes", path);
    EXPECT_EQ(test::ReadBytes(path), "old");
    const std::string fresh = dir.file("fresh");
    WriteBytesIfAbsent(std::string("\0\x01\xff", 3), fresh);
    EXPECT_EQ(test::ReadBytes(fresh), std::string("\0\x01\xff", 3));
}

TEST(DeleteFileQuietly, IgnoresMissingFilesAndRemovesReadOnlyOnesAndWildcards) {
    test::TempDir dir;
    DeleteFileQuietly(dir.file("nothing-here"));
    const std::string ro = dir.write("ro.txt", "x");
    ::chmod(ro.c_str(), 0444);
    DeleteFileQuietly(ro);
    EXPECT_FALSE(PathExists(ro));
    dir.write("a1.mp3", "1");
    dir.write("a2.mp3", "2");
    dir.write("keep.txt", "3");
    // A ? wildcard deletes every matching name in the folder and leaves other names alone.
    DeleteFileQuietly(dir.file("a?.mp3"));
    EXPECT_FALSE(PathExists(dir.file("a1.mp3")));
    EXPECT_FALSE(PathExists(dir.file("a2.mp3")));
    EXPECT_TRUE(PathExists(dir.file("keep.txt")));
}

TEST(PathTests, ExistenceAndFolderBits) {
    test::TempDir dir;
    const std::string file = dir.write("f.txt", "x");
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(PathExists(dir.str()));
    EXPECT_FALSE(PathExists(dir.file("nope")));
    EXPECT_TRUE(IsFolderPath(dir.str()));
    EXPECT_TRUE(IsFolderPath(dir.str() + "/"));
    EXPECT_FALSE(IsFolderPath(file));
    EXPECT_FALSE(IsFolderPath(dir.file("nope")));
}

TEST(FileAttributes, ReadAsTheWalkExpects) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "sub");
    std::filesystem::create_directories(dir.path() / ".dot");
    dir.write("plain.txt", "x");
    dir.write(".hidden.txt", "x");
    std::filesystem::create_directory_symlink(dir.path() / "sub", dir.path() / "loop");
    EXPECT_EQ(FileAttributes(dir.file("sub")), 16);
    // A name starting with a dot adds 2 to the value, for folders and files alike.
    EXPECT_EQ(FileAttributes(dir.file(".dot")), 18);
    EXPECT_EQ(FileAttributes(dir.file("plain.txt")), 32);
    EXPECT_EQ(FileAttributes(dir.file(".hidden.txt")), 34);
    EXPECT_EQ(FileAttributes(dir.file("loop")), 1046);
    EXPECT_EQ(FileAttributes(dir.file("missing")), -1);
}

TEST(DesktopFolderPath, EndsInExactlyOneSeparatorAndFailsWithoutAHome) {
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/someone/", 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
    // A trailing slash on HOME does not double the separator. XDG_CONFIG_HOME points at a missing
    // folder, so no user-dirs file can change the answer.
    EXPECT_EQ(DesktopFolderPath(), "/home/someone/Desktop/");
    ::setenv("HOME", "", 1);
    // An empty HOME makes it throw Failure.
    EXPECT_THROW(DesktopFolderPath(), Failure);
    ::setenv("HOME", oldHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(DefaultOutputFolder, IsTheDesktopElseTheMusicFolderElseHome) {
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        std::vector<std::string> folders;  // made under HOME
        std::string userDirs;              // config/user-dirs.dirs, when not empty
        std::string expected;              // under HOME
    };
    const std::vector<Case> cases = {
        {{"Desktop", "Music"}, "", "Desktop/"},
        {{"Music"}, "", "Music/"},
        {{}, "", ""},
        {{"Schreibtisch", "Musik"},
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
         "Schreibtisch/"},
        {{"Musik"}, "XDG_DESKTOP_DIR=\"$HOME/Gone\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n", "Musik/"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string home = dir.file("home");
        std::filesystem::create_directories(home);
        for (const auto& folder : c.folders)
            std::filesystem::create_directories(home + "/" + folder);
        // The user-dirs.dirs file is written under this case's own config folder. The $HOME in it
        // stands for the HOME set just below, as the expected folders show.
        if (!c.userDirs.empty()) dir.write("config/user-dirs.dirs", c.userDirs);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        // With no config, Desktop wins over Music, and with neither folder the home itself comes
        // back. A configured desktop that does not exist falls through to the configured music
        // folder.
        EXPECT_EQ(DefaultOutputFolder(), home + "/" + c.expected) << c.expected;
    }
    ::setenv("HOME", oldHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(DataFolder, IsTheShareFolderWhenInstalledAndTheProgramsFolderInABuildTree) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "usr/bin");
    std::filesystem::create_directories(dir.path() / "build/src");
    // Before usr/share/quillon-converter exists, the program's own folder comes back. Once it
    // exists beside bin's parent it is used, and a build tree with no such folder keeps its own
    // folder.
    EXPECT_EQ(DataFolderFor(dir.file("usr/bin")), dir.file("usr/bin"));
    std::filesystem::create_directories(dir.path() / "usr/share/quillon-converter");
    EXPECT_EQ(DataFolderFor(dir.file("usr/bin")), dir.file("usr/share/quillon-converter"));
    EXPECT_EQ(DataFolderFor(dir.file("build/src")), dir.file("build/src"));
}

TEST(TempFolder, IsAPrivateFolderOfThisUserInsideTemp) {
    test::TempDir dir;
    ::setenv("TEMP", dir.str().c_str(), 1);
    const std::string folder = TempFolder();
    struct stat st {};
    // lstat, not stat, so a link is seen as a link. The folder must be a real directory that only
    // its owner may use (0700), and its name starts with TEMP/quillon-.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.rfind(dir.str() + "/quillon-", 0), 0u);

    // A link planted in its place is refused.
    std::filesystem::remove(folder);
    std::filesystem::create_directory_symlink(dir.path(), folder);
    // Once the folder is replaced by a link to another folder, TempFolder throws instead of using
    // it.
    EXPECT_THROW(TempFolder(), Failure);
    ::unsetenv("TEMP");
}

TEST(TextStreams, ReadUtf8LinesWithoutHoldingTheFile) {
    test::TempDir dir;
    const std::string path = dir.write("in.txt", "one\r\ntw\xc3\xa9\nlast");
    TextReader reader(path);
    std::vector<std::string> lines;
    while (!reader.AtEndOfStream()) lines.push_back(reader.ReadLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "tw\xc3\xa9", "last"}));
    EXPECT_THROW(reader.ReadLine(), Failure);
    EXPECT_THROW(TextReader(dir.file("missing")), Failure);
}

TEST(Codepage, EveryByteSurvivesARoundTrip) {
    std::string all;
    // Every byte value from 1 to 255 goes through FromAnsi and back unchanged; byte 0 is not in
    // the string.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

}  // namespace
}  // namespace quillon
