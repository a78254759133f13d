/*
 * Drives RunBatch with the real speech engine and encoder, and checks both the BatchOutcome it
 * returns and how BatchReport words it. RecordingProgress logs every DocumentStarting and
 * DocumentFinished call and requests a stop on the shared StopSignal when a chosen document
 * starts, so the stop lands at a known point. The tests show per-document statuses in list order,
 * skipped documents reported before numbering begins, and refusals that come before any document
 * starts. They also show that the batch itself opens no dialog, leaving the report text to the
 * caller.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "conversion/batch.h"
#include "conversion/batch_report.h"
#include "pipeline_support.h"
#include "system/process.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Keeps what the batch tells, and asks for a stop when it reaches a document.
class RecordingProgress : public BatchProgress {
  public:
    // number is 1-based and count leaves out skipped documents. Requesting the stop as the
    // document starts makes that same document end as Stopped.
    void DocumentStarting(int number, int count, const std::string&) override {
        told.push_back("start " + std::to_string(number) + "/" + std::to_string(count));
        if (number == stopAt) stop.Request();
    }
    // index is the 0-based position in the request's document list, whereas the started number
    // counts only documents not skipped, so the two can differ.
    void DocumentFinished(size_t index, const DocumentOutcome& outcome) override {
        told.push_back(std::string(StatusName(outcome.status)) + " " + std::to_string(index));
    }
    // Because number starts at 1, the default of 0 matches no document and no stop is requested.
    int stopAt = 0;
    StopSignal stop;
    std::vector<std::string> told;
};

// Writes each MP3 next to its document at full volume; tests change place or folder from this
// starting point.
BatchSettings beside() {
    BatchSettings settings;
    settings.place = OutputPlace::BesideEachDocument;
    settings.volume = 100;
    return settings;
}

// The real speech engine and encoder, behind a word processor that reads each
// document as the plain text it is; TEMP inside the test's folder.
class BatchEngine : public ::testing::Test {
  protected:
    test::TempDir dir;
    test::RealServices real{dir};
    test::PlainTextWord word;
    // Services takes everything from RealServices except the word processor, so documents reach
    // the speech engine as their own plain text. It is declared after real and word, which it
    // refers to, so this member order must be kept.
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
};

TEST_F(BatchEngine, ReturnsConvertedFailedSkippedAndStoppedOutcomesInListOrder) {
    BatchRequest request;
    request.documents = {
        dir.write("in/kept.txt", "Made before."), dir.write("in/spoken.txt", "This one is spoken."),
        dir.write("in/symbols.txt", " . , ;"), dir.write("in/later.txt", "Never reached."),
        dir.write("in/last.txt", "Nor this one.")};
    // kept.txt's MP3 is there and newer than it.
    const std::string keptMp3 = dir.write("in/kept.mp3", "an MP3 made before");
    // Dating the MP3 an hour after the document makes it count as up to date however quickly the
    // two files were written.
    fs::last_write_time(keptMp3, fs::last_write_time(request.documents[0]) + std::chrono::hours(1));
    request.settings = beside();
    request.skipExisting = true;
    RecordingProgress progress;
    progress.stopAt = 3;  // the third document converted: later.txt

    // The request's stop is the signal RecordingProgress triggers, so the batch reacts to the stop
    // the progress object asks for.
    request.progress = &progress;
    request.stop = &progress.stop;
    const BatchOutcome outcome = RunBatch(request, services);

    ASSERT_EQ(outcome.documents.size(), 5u);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.refusal.empty());
    const auto& d = outcome.documents;
    EXPECT_EQ(d[0].status, DocumentStatus::Skipped);
    EXPECT_EQ(d[0].audio, keptMp3);
    EXPECT_EQ(d[1].status, DocumentStatus::Converted);
    EXPECT_EQ(d[1].audio, dir.file("in/spoken.mp3"));
    // Between half a second and five seconds of audio, and a file over 1000 bytes, show that the
    // one sentence was really spoken and encoded.
    EXPECT_GT(d[1].seconds, 0.5);
    EXPECT_LT(d[1].seconds, 5.0);
    EXPECT_GT(fs::file_size(d[1].audio), 1000u);
    EXPECT_EQ(d[2].status, DocumentStatus::Failed);
    EXPECT_EQ(d[2].reason, kNoSpeakableText);
    EXPECT_EQ(d[3].status, DocumentStatus::Stopped);
    EXPECT_EQ(d[4].status, DocumentStatus::Stopped);
    // Failed and stopped documents carry no audio path, and no MP3 is left for later.txt, whose
    // conversion was stopped.
    for (const auto& document : {d[2], d[3], d[4]}) EXPECT_TRUE(document.audio.empty());
    EXPECT_FALSE(fs::exists(dir.file("in/later.mp3")));
    // The skipped document's MP3 keeps its earlier bytes, so skipping left it untouched.
    EXPECT_EQ(test::ReadBytes(keptMp3), "an MP3 made before");
    // Left out first, then the documents one by one, counted without the one left out.
    EXPECT_EQ(progress.told,
              (std::vector<std::string>{"skipped 0", "start 1/4", "converted 1", "start 2/4",
                                        "failed 2", "start 3/4", "stopped 3", "stopped 4"}));
    // The batch's boxes: none; the report is the caller's.
    EXPECT_TRUE(real.dialogs.messages().empty());
    // The one that failed before the stop keeps its reason in the report.
    EXPECT_EQ(BatchReport(outcome),
              StoppedMessage(request.documents, {true, true, false, false, false},
                             {"", "", kNoSpeakableText, "", ""}));
    // Report lines are joined by \r\n; the failure section gives the failed count out of all five
    // documents, then "path: reason".
    EXPECT_NE(BatchReport(outcome).find("\r\nFailed: 1 of 5\r\n" + request.documents[2] + ": " +
                                        kNoSpeakableText),
              std::string::npos);
}

// An empty document list is refused with "No files added.". A missing output folder is refused as
// well, but then the one document comes back as Failed and is told to progress. BatchReport gives
// just the refusal text.
TEST_F(BatchEngine, RefusesAnEmptyListOrAMissingFolderBeforeAnyWork) {
    BatchRequest request;
    RecordingProgress progress;
    request.progress = &progress;
    EXPECT_EQ(RunBatch(request, services).refusal, "No files added.");

    request.documents = {dir.write("in/a.txt", "Hello.")};
    request.settings = beside();
    request.settings.place = OutputPlace::IntoFolder;
    request.settings.folder = dir.file("missing");
    const BatchOutcome outcome = RunBatch(request, services);
    EXPECT_EQ(outcome.refusal, "Folder does not exist. Please select another folder.");
    ASSERT_EQ(outcome.documents.size(), 1u);
    EXPECT_EQ(outcome.documents[0].status, DocumentStatus::Failed);
    // Only a finish is told, with no start, so the refusal happens before any document begins.
    EXPECT_EQ(progress.told, std::vector<std::string>{"failed 0"});
    EXPECT_EQ(BatchReport(outcome), outcome.refusal);
    EXPECT_FALSE(fs::exists(dir.file("in/a.mp3")));
}

// Builds an outcome by hand. With stopped false, the report is DoneMessage with the failures and
// the document count, 3. With stopped true, it is StoppedMessage with a flag per document for
// having audio, where a Skipped document counts like a Converted one. With one Converted document
// and no failure, it is just "Done.", and a sandboxProblem is added after a blank line.
TEST(BatchReport, IsDoneWithTheFailuresOrStoppedWithWhatWasConverted) {
    BatchOutcome outcome;
    outcome.documents = {{"/d/a.doc", DocumentStatus::Converted, "/d/a.mp3", "", 3},
                         {"/d/b.doc", DocumentStatus::Failed, "", "no speakable text", 0},
                         {"/d/c.doc", DocumentStatus::Skipped, "/d/c.mp3", "up to date", 0}};
    EXPECT_EQ(BatchReport(outcome), DoneMessage({{"/d/b.doc", "no speakable text"}}, 3));
    outcome.documents[1].status = DocumentStatus::Stopped;
    outcome.stopped = true;
    EXPECT_EQ(BatchReport(outcome),
              StoppedMessage({"/d/a.doc", "/d/b.doc", "/d/c.doc"}, {true, false, true}));
    outcome.stopped = false;
    outcome.documents.pop_back();
    outcome.documents.pop_back();
    EXPECT_EQ(BatchReport(outcome), "Done.");
    outcome.sandboxProblem = "bubblewrap (bwrap) is not installed";
    EXPECT_EQ(BatchReport(outcome),
              "Done.\r\n\r\nThe word processor ran without its sandbox: bubblewrap (bwrap) is "
              "not installed.");
}

}  // namespace
}  // namespace quillon
