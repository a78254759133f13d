// Documents that change under the converter, and children that end badly:
// each fails alone, with a reason that names the true cause, and the batch
// goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/output_file.h"
#include "book_fixtures.h"
#include "conversion/batch.h"
#include "documents/book_reader.h"
#include "pipeline_support.h"
#include "support/converter_run.h"
#include "support/seams.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

// True for a start of the book reader, in its sandbox or not.
bool isReaderStart(const Invocation& invocation) {
    // Matches on the file name alone. A reader started inside its sandbox has its path among the
    // arguments rather than as the program, so the any_of over the arguments still catches it.
    auto reader = [](const std::string& program) {
        return fs::path(program).filename() == kBookReaderName;
    };
    return reader(invocation.program) ||
           std::any_of(invocation.args.begin(), invocation.args.end(), reader);
}

// The real programs; `before` runs once, just before the first start the
// test picks, with that start's invocation.
class RunnerThatAlso : public ProcessRunner {
  public:
    // Both callbacks are moved in and owned by the runner for as long as it lives.
    RunnerThatAlso(std::function<bool(const Invocation&)> picks,
                   std::function<void(const Invocation&)> before)
        : picks_(std::move(picks)), before_(std::move(before)) {}
    // Tests `before_` first, so once it has run, `picks_` is no longer asked about later starts.
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        if (before_ && picks_(invocation)) {
            // The callback is moved out and the member cleared before it is called. This makes it
            // fire exactly once, even if the callback itself leads to another Start on this
            // runner.
            auto once = std::move(before_);
            before_ = nullptr;
            once(invocation);
        }
        // Every invocation, picked or not, is passed on unchanged, so the test sees genuine child
        // processes.
        return real_.Start(invocation);
    }

  private:
    std::function<bool(const Invocation&)> picks_;
    std::function<void(const Invocation&)> before_;
    PosixProcessRunner real_;
};

// A batch of the documents into `out`, with the runner given; the outcomes.
BatchOutcome convert(test::RealServices& real, ProcessRunner& runner,
                     const std::vector<std::string>& documents, const std::string& out) {
    // The word processor is built on the same runner, so its starts also pass through the test's
    // runner and can be picked.
    LibreOfficeWordProcessor word(runner);
    Services services{real.dialogs, real.settings, real.speech, word, runner};
    BatchRequest request;
    request.documents = documents;
    // With IntoFolder and `out`, every document's MP3 lands in one folder, named after the
    // document, which the folder listings below rely on.
    request.settings.place = OutputPlace::IntoFolder;
    request.settings.folder = out;
    return RunBatch(request, services);
}

// Each case replaces a regular Markdown file, after the converter has looked at it, with something
// that would block or never end if it were read.
TEST(DocumentChanges, AMarkdownFileSwappedAfterItsCheckFailsAloneAndTheOthersConvert) {
    test::TempDir dir;
    test::RealServices real(dir);
    // A reader held up would fail the test, not hang it.
    const auto seam = test::Override(SetWordTimeLimitForTesting, 30);
    fs::create_directories(dir.file("out"));
    struct Case {
        const char* what;
        std::function<void(const std::string&)> swap;
    };
    const Case cases[] = {
        {"a FIFO no one writes to",
         [](const std::string& path) {
             // The regular file is removed first because mkfifo and create_symlink both fail when
             // the path already exists.
             fs::remove(path);
             // With no writer on the other end, an open of this FIFO for reading blocks.
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
         }},
        {"a link to an endless device",
         [](const std::string& path) {
             fs::remove(path);
             // Reading /dev/zero never reaches end of file, so a reader that followed the link
             // would read forever.
             fs::create_symlink("/dev/zero", path);
         }},
    };
    for (const Case& c : cases) {
        // All three documents are written afresh each round, since the previous round's swap
        // replaced `swapped` and the end of the round removed it.
        const std::string before = dir.write("docs/before.md", "# Before\n\nThe first notes.\n");
        const std::string swapped = dir.write("docs/swapped.md", "# Swapped\n\nIts own words.\n");
        const std::string after = dir.write("docs/after.md", "# After\n\nThe last notes.\n");
        // Picks only the book reader start whose arguments contain the swapped document, so that
        // document alone changes, just before its words are read.
        RunnerThatAlso runner(
            [&](const Invocation& i) {
                return isReaderStart(i) &&
                       std::find(i.args.begin(), i.args.end(), swapped) != i.args.end();
            },
            [&](const Invocation&) { c.swap(swapped); });
        const BatchOutcome outcome =
            convert(real, runner, {before, swapped, after}, dir.file("out"));
        // ASSERT rather than EXPECT because the lines below index three outcomes; `c.what` names
        // the case that failed.
        ASSERT_EQ(outcome.documents.size(), 3u) << c.what;
        EXPECT_EQ(outcome.documents[0].status, DocumentStatus::Converted) << c.what;
        EXPECT_EQ(outcome.documents[1].status, DocumentStatus::Failed) << c.what;
        // Both cases expect the same reason, so the FIFO and the device link are each reported as
        // a change to the document, not as a blocked or endless read.
        EXPECT_EQ(outcome.documents[1].reason,
                  "the document was removed or changed during the conversion")
            << c.what;
        EXPECT_EQ(outcome.documents[2].status, DocumentStatus::Converted) << c.what;
        // Only two MP3s are expected, so the swapped document leaves nothing behind. The names are
        // expected in name order, not in batch order.
        EXPECT_EQ(test::NamesIn(dir.file("out")),
                  (std::vector<std::string>{"after.mp3", "before.mp3"}))
            << c.what;
        // The output folder is emptied and `swapped` removed so that the next case starts from the
        // same state.
        fs::remove_all(dir.file("out"));
        fs::create_directories(dir.file("out"));
        fs::remove(swapped);
    }
}

// The removal comes just before the word processor starts, so the document is gone before any of
// its text is read.
TEST(DocumentChanges, ADocumentRemovedBeforeTheWordProcessorReadsItSaysSo) {
    test::TempDir dir;
    test::RealServices real(dir);
    fs::create_directories(dir.file("docs"));
    fs::create_directories(dir.file("out"));
    const std::string kept = dir.file("docs/kept.docx");
    test::WriteDocx(kept, {"A letter that stays where it is."});
    const std::string removed = dir.file("docs/removed.docx");
    test::WriteDocx(removed, {"A letter its writer takes back."});
    // IsWordStart picks the word processor; the removal runs once, before its first start.
    RunnerThatAlso runner(test::IsWordStart, [&](const Invocation&) { fs::remove(removed); });
    const BatchOutcome outcome = convert(real, runner, {kept, removed}, dir.file("out"));
    ASSERT_EQ(outcome.documents.size(), 2u);
    // On failure, the first document's reason is printed to show why it did not convert.
    EXPECT_EQ(outcome.documents[0].status, DocumentStatus::Converted)
        << outcome.documents[0].reason;
    EXPECT_EQ(outcome.documents[1].reason,
              "the document was removed or changed during the conversion");
}

// Edited after its words were read, while they are spoken: its audio would
// speak words it no longer has, so none is made and the earlier one stays.
TEST(DocumentChanges, ADocumentEditedWhileItIsSpokenGivesNoAudioAndKeepsTheEarlierOne) {
    test::TempDir dir;
    test::RealServices real(dir);
    fs::create_directories(dir.file("out"));
    fs::create_directories(dir.file("docs"));
    const std::string doc = dir.file("docs/letter.docx");
    test::WriteDocx(doc, {"A letter as it was first written.", "It has two paragraphs."});
    // An MP3 from an earlier run with known bytes, so that any overwrite or truncation shows.
    const std::string earlier = dir.write("out/letter.mp3", "THE EARLIER MP3");
    RunnerThatAlso runner(
        [](const Invocation& invocation) {
            // Picks the first speech worker start, by which time the document's words have already
            // been read.
            return fs::path(invocation.program).filename() == kSpeechWorkerName;
        },
        [&](const Invocation&) {
            // Rewriting the .docx with other paragraphs changes its content after extraction while
            // the file itself still exists.
            test::WriteDocx(doc, {"A letter its writer changed.", "Now it says more."});
        });
    const BatchOutcome outcome = convert(real, runner, {doc}, dir.file("out"));
    ASSERT_EQ(outcome.documents.size(), 1u);
    EXPECT_EQ(outcome.documents[0].status, DocumentStatus::Failed);
    // The reason leaves out "removed or", since here the file is still there and only its content
    // differs.
    EXPECT_EQ(outcome.documents[0].reason, "the document was changed during the conversion");
    // A byte-for-byte compare shows the earlier MP3 was neither replaced nor truncated.
    EXPECT_EQ(test::ReadBytes(earlier), "THE EARLIER MP3");
}

TEST(DocumentChanges, AKilledBookReaderIsSaidToHaveBeenEnded) {
    test::TempDir dir;
    test::RealServices real(dir);
    fs::create_directories(dir.file("out"));
    const std::string doc = dir.write("docs/notes.md", "# Notes\n\nA few words.\n");
    // The reader is killed as soon as it starts, in its sandbox or not.
    const std::string killer = dir.write("killed-reader", "#!/bin/sh\nkill -KILL $$\n");
    // owner_all gives the owner read, write and execute, so the script can be started as a
    // program.
    fs::permissions(killer, fs::perms::owner_all);
    // For the rest of the test the converter runs the script in place of the real book reader.
    const auto seam = test::Override(SetBookReaderForTesting, killer);
    PosixProcessRunner runner;
    const BatchOutcome outcome = convert(real, runner, {doc}, dir.file("out"));
    ASSERT_EQ(outcome.documents.size(), 1u);
    // The reason names the signal by number and name rather than reporting an exit status.
    EXPECT_EQ(outcome.documents[0].reason, "the book reader was ended (signal 9, Killed)");
}

TEST(DocumentChanges, AFullTemporaryFolderIsNamedForEveryKindOfDocument) {
    // Mounting needs root, so the test is skipped rather than failed without it.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    test::TempDir dir;
    const std::string temp = dir.file("temp");
    fs::create_directories(temp);
    // An 8 MiB tmpfs over `temp` gives a folder whose free space the test controls.
    if (::mount("tmpfs", temp.c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    fs::create_directories(dir.file("docs"));
    fs::create_directories(dir.file("out"));
    const std::string docx = dir.file("docs/letter.docx");
    test::WriteDocx(docx, {"A letter."});
    const std::string markdown = dir.write("docs/notes.md", "# Notes\n\nA few words.\n");
    // Room for the converter's own folders, not for the word processor's profile.
    dir.write("temp/filler", std::string(fs::space(temp).available - 100 * 1024, 'x'));
    const test::ConverterRun run =
        test::RunConverter(dir, {"--out", q(dir.file("out")), q(docx), q(markdown)});
    // The batch run as a program is expected to end with status 1.
    EXPECT_EQ(run.code, 1);
    // One document takes the word processor's path and one is read directly; both must report the
    // full folder.
    for (const std::string& doc : {docx, markdown}) {
        // The message must name the converter's own folder inside `temp`, whose name starts with
        // quillon-, not just the mount point.
        const std::string said =
            "no MP3 for " + doc + ": the temporary folder " + temp + "/quillon-";
        // The second find starts at `at`, so " is full (" must come after this document's message
        // starts.
        const size_t at = run.err.find(said);
        ASSERT_NE(at, std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" is full (", at), std::string::npos) << run.err;
    }
    ::umount(temp.c_str());
}

// Room to read the text but not to encode its speech: the pieces' encoder,
// and for an M4B the join, fail for the full folder, and say so.
TEST(DocumentChanges, AFullTemporaryFolderWhileEncodingIsNamedNotTheEncoder) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    // Each format gets its own TempDir and mount, made and undone within the iteration.
    for (const std::string format : {"mp3", "m4b"}) {
        SCOPED_TRACE(format);
        test::TempDir dir;
        const std::string temp = dir.file("temp");
        fs::create_directories(temp);
        if (::mount("tmpfs", temp.c_str(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
        fs::create_directories(dir.file("out"));
        std::string words = "# A Long Talk\n\n";
        // Sixty sentences give enough speech that encoding it will not fit in the space left.
        for (int k = 0; k < 60; ++k)
            words += "Sentence number " + std::to_string(k) + " goes on about the weather. ";
        const std::string markdown = dir.write("docs/talk.md", words + "\n");
        // The filler leaves 300 * 1024 = 307200 bytes free: room to read the text, but not to
        // encode its audio.
        dir.write("temp/filler", std::string(fs::space(temp).available - 300 * 1024, 'x'));
        const test::ConverterRun run = test::RunConverter(
            dir, {"--format", q(format), "--out", q(dir.file("out")), q(markdown)});
        ::umount(temp.c_str());
        EXPECT_EQ(run.code, 1);
        // The message names MP3 or M4B according to the chosen format.
        const std::string said = "no " + std::string(format == "mp3" ? "MP3" : "M4B") + " for " +
                                 markdown + ": the temporary folder " + temp + "/quillon-";
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        // No exit-status text means the encoder's exit is not what gets reported.
        EXPECT_EQ(run.err.find("exited with status"), std::string::npos) << run.err;
    }
}

// The kind comes from the extension of the final name, ignoring case, even inside a pending name
// with a leading dot and a trailing suffix; a name with no extension counts as an MP3. The message
// quotes the path as given.
TEST(OutputGone, NamesWhatWasBeingWrittenByItsFinalName) {
    test::TempDir dir;
    const struct {
        std::string name;
        std::string kind;
    } cases[] = {
        {"book.mp3", "MP3"},
        {".book.m4b.Ab12Cd", "M4B"},  // a pending name keeps the final one inside it
        {".the end.srt.x9Y8z7", "subtitle file"},
        {"notes.LRC", "subtitle file"},
        {"no extension", "MP3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutputGone(dir.file(c.name)),
                  "the " + c.kind + " being written (" + dir.file(c.name) + ") was removed");
    }
    // A file that exists gives an empty string, so there is nothing to report.
    EXPECT_EQ(OutputGone(dir.write("there.m4b", "x")), "");
}

}  // namespace
}  // namespace quillon
