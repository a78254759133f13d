// Outside files are opened once and read from that one open file: never a
// link where none may be, never a FIFO or a device, never more than asked for.
#include "core/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "core/failure.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// What opening `path` says when it fails; "" when it opens.
std::string refusal(const std::string& path, std::uintmax_t most,
                    InputFile::Links links = InputFile::Links::Follow) {
    try {
        InputFile file(path, "the document", most, links);
        return "";
    } catch (const Failure& failure) {
        return failure.what();
    }
}

TEST(InputFile, ReadsTheWholeFileOrPartOfIt) {
    test::TempDir dir;
    const std::string path = dir.write("text.txt", "0123456789");
    const InputFile file(path, "the text", kAnySize);
    EXPECT_EQ(file.size(), 10u);
    EXPECT_EQ(file.ReadAll(), "0123456789");
    EXPECT_EQ(file.Read(7, 100), "789");
    EXPECT_EQ(file.Read(10, 5), "");
}

TEST(InputFile, TakesAFileUpToItsCapAndRefusesOneByteMore) {
    test::TempDir dir;
    const std::uintmax_t cap = 1 << 20;
    EXPECT_EQ(refusal(dir.write("at-cap", std::string(cap, 'a')), cap), "");
    EXPECT_EQ(refusal(dir.write("past-cap", std::string(cap + 1, 'a')), cap),
              "the document is larger than 1 MB");
}

TEST(InputFile, RefusesALinkWhereNoneMayBeAndFollowsOneWhereOneMay) {
    test::TempDir dir;
    const std::string target = dir.write("target.txt", "the words behind the link");
    fs::create_symlink(target, dir.file("link.txt"));
    EXPECT_EQ(refusal(dir.file("link.txt"), kAnySize, InputFile::Links::Refuse),
              "the document cannot be opened: it is a symbolic link");
    EXPECT_EQ(InputFile(dir.file("link.txt"), "the document", kAnySize).ReadAll(),
              "the words behind the link");
}

TEST(InputFile, RefusesAFolderAndAFifoWithoutWaitingForAWriter) {
    test::TempDir dir;
    fs::create_directories(dir.file("folder"));
    EXPECT_EQ(refusal(dir.file("folder"), kAnySize),
              "the document cannot be opened: it is not a file");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto opened = std::async(std::launch::async, [&] { return refusal(fifo, kAnySize); });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Held up waiting for a writer: let it go, so the test ends and fails.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ::close(writer);
        FAIL() << "opening a FIFO waited for a writer";
    }
    EXPECT_EQ(opened.get(), "the document cannot be opened: it is not a file");
}

TEST(InputFile, ReadsTheFileItOpenedWhateverHappensToItsName) {
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "the first words");
    const InputFile file(path, "the document", kAnySize);
    fs::rename(path, dir.file("moved.txt"));
    dir.write("doc.txt", "words someone put in its place");
    EXPECT_EQ(file.ReadAll(), "the first words");
    std::ifstream byName(file.Path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(byName), {}), "the first words");
}

TEST(IdentityOf, TellsAFileFromItselfChangedAndFromAnotherPutInItsPlace) {
    test::TempDir dir;
    const std::string path = dir.write("doc.txt", "words");
    const auto first = IdentityOf(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(IdentityOf(path), first);
    // The same size and time, set back: its inode's change time still tells
    // (a tick of the system's clock later).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto when = fs::last_write_time(path);
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << "WORDS";
    fs::last_write_time(path, when);
    EXPECT_NE(IdentityOf(path), first);
    fs::remove(path);
    EXPECT_FALSE(IdentityOf(path));
}

}  // namespace
}  // namespace quillon
