/*
 * Drives one conversion batch over the host's document list. Each document goes in order through
 * choosing a unique output path and opening a temporary file beside it. Then come text extraction
 * into output.txt, cutting into chunk files, and speaking each chunk into the encoder, with chunk
 * MP3s joined by cat when there are several. Last, the file is checked, tagged and committed under
 * its final name. A document's first failure becomes its reason and skips its remaining stages,
 * and the final message lists every document left without an MP3.
 */
#include "pipeline/driver.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/file_helpers.h"
#include "app/services.h"
#include "base/identity.h"
#include "pipeline/chunking.h"
#include "pipeline/encoding.h"
#include "pipeline/extraction.h"
#include "pipeline/input_check.h"
#include "pipeline/join.h"
#include "pipeline/mp3_check.h"
#include "pipeline/mp3_tag.h"
#include "pipeline/output_file.h"
#include "pipeline/paths.h"
#include "pipeline/progress.h"
#include "pipeline/speak.h"
#include "platform/dialogs.h"
#include "platform/environment.h"
#include "platform/event_pump.h"
#include "platform/posix_process.h"
#include "platform/speech_engine.h"
#include "platform/word_processor.h"

namespace quillon {

namespace {

// True when writing the output would overwrite the document itself.
bool sameFile(const std::string& documentPath, const std::string& outputPath) {
    // equivalent fails, setting ec, when either path does not exist; that counts as different
    // files, so an output not yet made never matches.
    std::error_code ec;
    return std::filesystem::equivalent(documentPath, outputPath, ec) && !ec;
}

// A writer's failure with the system's reason when the output's disk is full.
// The voice's name for the tag; none selected is the engine's first voice.
std::string voiceUsed(ConversionHost& host, Services& services) {
    // Any exception from the engine gives an empty voice name rather than failing the document.
    try {
        return services.speech.VoiceDescription(std::max(host.VoiceIndex(), 0));
    } catch (const std::exception&) {
        return "";
    }
}

// Adds the system's disk-full text only when the output's file system has no free blocks and the
// reason does not already contain it: a reason R becomes "R (<that text>)".
std::string withFullDisk(const std::string& reason, const PendingOutput& output) {
    const std::string full = output.FullDisk();
    return full.empty() || reason.find(full) != std::string::npos ? reason
                                                                  : reason + " (" + full + ")";
}

}  // namespace

std::string DoneMessage(const std::vector<std::pair<std::string, std::string>>& failures,
                        int documents) {
    // Example: 2 failures among 5 documents give "Done.", a blank line, "No MP3 file was made for
    // 2 of 5 documents:" and one "path: reason" line per failure, each after CR LF; a single
    // document uses the singular.
    if (failures.empty()) return kDone;
    std::string text = std::string(kDone) + "\r\n\r\n" + "No MP3 file was made for " +
                       std::to_string(failures.size()) + " of " + std::to_string(documents) +
                       (documents == 1 ? " document:" : " documents:") + "\r\n";
    for (const auto& [path, reason] : failures) text += "\r\n" + path + ": " + reason;
    return text;
}

bool HasSpeakableText(int chunks) {
    // Chunks 1 to chunks are read under TempPath; a missing file reads as empty.
    for (int j = 1; j <= chunks; ++j) {
        std::ifstream in(TempPath("output" + ChunkNumber(j) + ".txt"), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            for (unsigned char c : line) {
                // An ASCII letter or digit anywhere is enough; isalnum sees each byte as unsigned
                // char.
                if (std::isalnum(c)) return true;
            }
            bool nonAscii = false;
            for (unsigned char c : line) nonAscii = nonAscii || c >= 0x80;
            // Pure-ASCII lines without a letter or digit are skipped; only lines with a byte of
            // 0x80 or above are decoded as UTF-8.
            if (!nonAscii) continue;
            // Letters of other scripts; bytes of another encoding are given the benefit.
            for (const QChar c :
                 QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))) {
                if (c.isLetterOrNumber() || c == QChar::ReplacementCharacter) return true;
            }
        }
    }
    return false;
}

std::string SameFileMessage(const std::string& documentPath) {
    return "Skipped: the MP3 file would replace the document itself." + std::string("\r\n\r\n") +
           documentPath;
}

std::string OutputPathFor(const std::string& documentPath, ConversionHost& host) {
    const std::string base = RemoveExtension(FileNameOf(documentPath));
    // By default the MP3 goes in ShortPathOf's form of the document's folder under the document's
    // base name, e.g. "Report.docx" gives "Report.mp3"; Option1 takes precedence over Option2 and
    // puts that file name in the host's folder.
    std::string output = ShortPathOf(FolderOf(documentPath)) + "/" + base + ".mp3";
    if (host.Option1()) {
        output = host.FolderText() + "/" + FileNameOf(output);
    } else if (host.Option2()) {
        output = FolderOf(documentPath) + "/" + base + ".mp3";
    }
    return CleanPath(output);
}

void PushButton1_Click(ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Form1.PushButton1_Click");
    // A click while a batch runs is ignored, so a second batch cannot start inside the first.
    if (host.ConversionRunning()) return;  // 100
    trap.step(102, [&] { host.SetConversionRunning(true); });

    bool refused = false;
    trap.step(104, [&] {
        // Refusals come before the hourglass and the run folder, and still reset the running flag
        // and the stop request.
        if (host.RowCount() < 1) {
            refused = true;
            ShowInfo(services.dialogs, kNoFilesAdded);  // 242
        }
    });
    if (!refused) {
        trap.step(106, [&] {
            // The host's folder has to exist only when the MP3 does not go beside the document
            // (Option2).
            if (!IsFolderPath(host.FolderText()) && !host.Option2()) {
                refused = true;
                ShowInfo(services.dialogs, kFolderMissing);  // 240
            }
        });
    }
    if (refused) {
        trap.step(244, [&] { host.SetConversionRunning(false); });
        ClearStop();
        return;
    }

    trap.step(108, [&] { host.SetMousePointer(pointer::kHourglass); });
    // The installed encoder is used where it is; nothing is written to the temporary folder.
    trap.step(110, [&] { FindProgram("lame"); });
    // The batch's own folder for the fixed temporary names, removed when it returns.
    std::optional<RunFolder> run;
    std::string noRunFolder;
    // A run folder that cannot be made does not end the batch: its message becomes every
    // document's reason, so each is listed as failed.
    if (const auto failed = Trap::guard([&] { run.emplace(); })) noRunFolder = failed->what();

    int rows = 0;
    trap.step(114, [&] { rows = host.RowCount(); });
    // The word processor starts once for the batch, not once per document.
    if (run) {
        std::vector<std::string> ahead;
        for (int i = 1; i <= rows; ++i) {
            const std::string path = host.RowText(i);
            if (CheckDocumentContent(path).empty()) ahead.push_back(path);
        }
        Trap::guard([&] { services.word.ReadAhead(ahead); });
    }
    std::string documentPath;
    // Output paths given out in this batch, so two documents with the same name get distinct MP3
    // files.
    std::set<std::string> claimed;
    std::vector<std::pair<std::string, std::string>> failures;
    bool stopped = false;
    for (int i = 1; i <= rows && !stopped; ++i) {
        host.DocumentStarting(i);
        trap.step(116, [&] { host.ProgressTicks = 0; });
        trap.step(118, [&] { host.CurrentFileNumber = i; });
        trap.step(122, [&] { host.SetMousePointer(pointer::kHourglass); });
        trap.step(124, [&] { host.SetProgressValue(DocumentStartValue(i, host.RowCount())); });
        trap.step(126, [&] { host.SetProgressText("Processing: " + FileNameOf(host.RowText(i))); });
        trap.step(128, [&] { YieldEvents(); });
        trap.step(130, [&] { ProgressTick(host, i); });
        trap.step(134, [&] { documentPath = host.RowText(i); });

        // Starts as the run-folder failure, so a batch without its folder skips every stage.
        std::string reason = noRunFolder;
        // Keeps only the first reason; failures of later stages are dropped.
        auto fail = [&](const std::string& why) {
            if (reason.empty()) reason = why;
        };
        // Checked before each stage: once a stop is seen, stopped stays true and every later stage
        // and document is skipped.
        auto going = [&] {
            if (StopRequested()) stopped = true;
            return reason.empty() && !stopped;
        };

        // Where the MP3 goes is settled, and the folder tried, before any work.
        std::string output;
        PendingOutput pending;
        if (going()) {
            trap.step(
                154, [&] { output = ClaimOutputPath(OutputPathFor(documentPath, host), claimed); });
            // A path that the document itself occupies is refused, with a message shown at once.
            if (sameFile(documentPath, output)) {
                trap.step(154, [&] { ShowInfo(services.dialogs, SameFileMessage(documentPath)); });
                fail("the MP3 file would replace the document itself");
            }
        }
        // The temporary file is created beside the final path, so an unusable output folder fails
        // the document before extraction.
        if (going()) fail(pending.Create(output));
        if (going()) fail(CheckDocumentContent(documentPath));

        if (going()) {
            // Text left by an earlier document must never stand in for this one's.
            trap.step(136, [&] { DeleteFileQuietly(TempPath("output.txt")); });
            std::string extraction;
            trap.step(136,
                      [&] { extraction = ReturnDocumentString(documentPath, host, services); });
            bool haveText = false;
            trap.step(138, [&] { haveText = PathHasDate(TempPath("output.txt")); });
            // Without a fresh output.txt, the extraction's own description is the reason, or a
            // generic one when it returned none.
            if (!haveText) {
                fail(extraction.empty() ? "the word processor produced no text" : extraction);
            }
        }

        int chunks = 0;
        if (going()) {
            trap.step(156, [&] { ProgressTick(host, i); });
            trap.step(160,
                      [&] { chunks = CutTextFileFSO(TempPath("output.txt"), host, services); });
            // Chunks are scanned until a letter or digit turns up; a document of only spaces and
            // punctuation fails here, before any speech.
            if (!HasSpeakableText(chunks)) fail(kNoSpeakableText);
        }

        double speechSeconds = 0;
        // Speech seconds are summed across chunks for the length check of the finished MP3.
        for (int j = 1; j <= chunks && going(); ++j) {
            std::string text;
            trap.step(164, [&] {
                ProgressTick(host, i);
                text = TempPath("output" + ChunkNumber(j) + ".txt");
            });
            // The speech streams into the encoder: no WAV is written.
            StreamedSpeech streamed;
            trap.step(170, [&] {
                // One chunk speaks straight into the temporary output; with several, each goes
                // into a chunk MP3 in the run folder with no descriptor, for the join.
                streamed = chunks == 1 ? SpeakIntoEncoder(text, "", pending.fd(), host, services)
                                       : SpeakIntoEncoder(text, ChunkMp3Path(CurrentRunFolder(), j),
                                                          -1, host, services);
            });
            // A stop from the speech step, or a request seen after it, ends both loops; the
            // temporary output is discarded below.
            if (streamed.stopped || StopRequested()) {
                stopped = true;
                break;
            }
            if (!streamed.encoderFailure.empty()) {
                // Only with one chunk did the encoder write the output file, so only then is its
                // disk checked for being full.
                fail(chunks == 1 ? withFullDisk(streamed.encoderFailure, pending)
                                 : streamed.encoderFailure);
                break;
            }
            if (!streamed.speechFailure.empty()) {
                fail("the speech engine failed on part " + std::to_string(j) + ": " +
                     streamed.speechFailure);
                break;
            }
            if (streamed.seconds <= 0) {
                fail("the speech engine made no sound for part " + std::to_string(j));
                break;
            }
            speechSeconds += streamed.seconds;
            trap.step(174, [&] { ProgressTick(host, i); });
        }

        if (chunks > 0) trap.step(188, [&] { ProgressTick(host, i); });
        if (chunks > 1) {
            if (going()) {
                trap.step(196, [&] { ProgressTick(host, i); });
                std::string command;
                // The command text is saved as JoinMP3.bat, while the join that actually runs is
                // built separately by JoinProcess.
                trap.step(208,
                          [&] { command = JoinCommandText(chunks, CurrentRunFolder(), output); });
                trap.step(210, [&] { WriteTextFile(command, TempPath("JoinMP3.bat")); });
                ProcessEnd end;
                trap.step(212, [&] {
                    Invocation join = JoinProcess(chunks, CurrentRunFolder(), output);
                    join.stdoutPath.clear();  // into the new file, never through a path
                    join.stdoutFd = pending.fd();
                    join.stderrPath = TempPath("join-errors.txt");
                    RunAndWaitWithProgress(join, services.processes, &host, host.ProgressText(),
                                           host.ProgressValue(), host.RowCount(), &end);
                });
                // An empty description means cat succeeded; otherwise it is the reason, with the
                // disk-full note when the output's file system is full.
                const std::string joined = DescribeProcessEnd("cat", end);
                if (!joined.empty()) fail(withFullDisk(joined, pending));
            }
            // Chunk MP3s and the batch file are removed even when speech or the join failed.
            trap.step(214, [&] { DeleteFileQuietly(TempPath("JoinMP3.bat")); });
            for (int k = 1; k <= chunks; ++k) {
                trap.step(218, [&] { DeleteFileQuietly(ChunkMp3Path(CurrentRunFolder(), k)); });
            }
        }

        // Only a whole MP3 of the whole speech takes the document's name.
        if (going()) fail(CheckMp3(pending.tempPath(), speechSeconds, chunks));
        if (going()) {
            // The tag goes in through the open descriptor before commit, so the final name only
            // ever holds a tagged file.
            fail(TagMp3(pending.fd(), RemoveExtension(FileNameOf(documentPath)),
                        voiceUsed(host, services)));
        }
        // Commit flushes, closes and renames into place. Discard then removes the temporary file
        // when commit did not happen or failed, and does nothing after a success.
        if (going()) fail(pending.Commit());
        pending.Discard();
        // A stopped document is reported with no output and no failure entry, and the batch ends
        // without the Done message.
        if (stopped) {
            host.DocumentDone(i, documentPath, "");
            break;
        }
        if (!reason.empty()) {
            failures.emplace_back(documentPath, reason);
            host.DocumentFailed(i, documentPath, reason);
            host.DocumentDone(i, documentPath, "");
        } else {
            host.DocumentDone(i, documentPath, output);
        }
    }
    // Destroying the run folder before the final status removes the batch's temporary files.
    run.reset();

    trap.step(226, [&] { host.SetMousePointer(pointer::kDefault); });
    trap.step(228, [&] { host.SetProgressValue(0); });
    trap.step(230, [&] { host.SetProgressText(kProgressRestText); });
    // rows is the count read at the start, the total shown in the message.
    if (!stopped) trap.step(238, [&] { ShowInfo(services.dialogs, DoneMessage(failures, rows)); });
    trap.step(244, [&] { host.SetConversionRunning(false); });
    ClearStop();
}

}  // namespace quillon
