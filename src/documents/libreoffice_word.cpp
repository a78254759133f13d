/*
 * Turns word-processor documents into text files by running LibreOffice through WordStarts, which
 * starts each process and waits for it. Open sends books and Markdown to the book reader, then
 * takes a text already read ahead for the run. Otherwise it has LibreOffice save the document as
 * OpenDocument in the run's staging folder and the book reader pull its words out. Each result is
 * a LibreOfficeDocument owning a staged text until Close deletes its folder.
 * LibreOfficeWordProcessor holds the shared WordStarts, the readied texts and the read-ahead
 * queue; ReadAhead replaces the last two for each batch.
 */
#include "documents/libreoffice_word.h"

#include <algorithm>
#include <filesystem>

#include "core/failure.h"
#include "core/stop.h"
#include "core/text_side_files.h"
#include "documents/book_files.h"
#include "documents/book_reading.h"
#include "documents/read_ahead.h"
#include "documents/word_output.h"
#include "documents/word_profile.h"
#include "documents/word_starts.h"
#include "system/programs.h"
#include "system/temp_folders.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

class LibreOfficeDocument : public WordDocument {
  public:
    explicit LibreOfficeDocument(fs::path staged) : staged_(std::move(staged)) {}
    // Destruction closes, so a document never saved still has its staging folder deleted.
    ~LibreOfficeDocument() override { Close(); }

    void SaveAs(const std::string& path, int fileFormat) override {
        // Only format 2 is supported; any other code is refused as an invalid call.
        if (fileFormat != 2)
            throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
        // After a first SaveAs the staged file has moved away, so a second save fails here.
        if (staged_.empty() || !fs::exists(staged_)) {
            throw Failure(errors::kFileNotFound, "The document's text is no longer available");
        }
        std::error_code ec;
        // Rename is tried first; where it fails, e.g. across file systems, a copy overwrites any
        // file already at path.
        fs::rename(staged_, path, ec);
        if (ec) {
            fs::copy_file(staged_, path, fs::copy_options::overwrite_existing, ec);
            if (ec) throw Failure(errors::kPermissionDenied, "Permission denied: " + path);
        }
        // staged_ keeps its old path, so Close still removes the staging folder afterwards.
        MoveBesideFiles(staged_.string(), path);
    }

    void Close() override {
        // Empty means already closed, so a repeated Close does nothing.
        if (staged_.empty()) return;
        std::error_code ec;
        fs::remove_all(staged_.parent_path(), ec);
        staged_.clear();
    }

  private:
    fs::path staged_;
};

class LibreOfficeApplication : public WordApplication {
  public:
    LibreOfficeApplication(ProcessRunner& processes, std::shared_ptr<WordStarts> starts,
                           std::shared_ptr<ReadiedTexts> readied,
                           std::shared_ptr<ReadAheadQueue> ahead)
        : processes_(processes),
          starts_(std::move(starts)),
          readied_(std::move(readied)),
          ahead_(std::move(ahead)) {}

    std::unique_ptr<WordDocument> Open(const std::string& documentPath,
                                       const WordRun& wordRun) override {
        // After Quit every Open fails as creating the object would.
        if (quit_) throw Failure(errors::kCannotCreateObject, "The word processor has been quit");
        // Profile and staging live in the run's own folder, so no other run shares them.
        const fs::path run = wordRun.folder.path();
        const StopSignal& stop = wordRun.stop;
        const fs::path profile = run / "word-profile";
        const fs::path staging = run / "word-staging";
        // Starting from an empty staging folder keeps a previous document's files from being taken
        // as this one's.
        MakeEmptyFolder(staging);
        // Books and Markdown are read by the book reader, never here.
        if (ForBookReader(documentPath))
            return std::make_unique<LibreOfficeDocument>(
                ReadBookText(documentPath, run, staging, *starts_, stop));
        std::error_code ec;
        // This run's read-ahead queue is waited on for this document before its readied text is
        // looked for.
        if (ahead_ && ahead_->run == run) ahead_->waitFor(documentPath);
        if (auto text = takeReadied(documentPath, run, staging)) return text;
        const fs::path finished = PrepareWordProfile(profile);

        const auto size = SizeOf(documentPath);
        const int limit = WordTimeLimitSeconds(size);
        ErrorOutput errors;
        // When NameForWord gives no other name within the run, the document's own path is used.
        std::string given = NameForWord(run, documentPath);
        if (given.empty()) given = documentPath;
        const ProcessEnd end = starts_->StartAndWait(
            [&] {
                return starts_->invocation(
                    run, TextConversionArguments(profile.string(), staging.string(), given),
                    {given}, errors);
            },
            limit, errors, "The word processor", stop);
        // Failures are reported in the same order as RunBookReader's: an outside cause, then a
        // signal, then the exit status.
        if (end.signal != 0 || end.exitCode != 0) {
            if (const std::string cause = OutsideCause(run, size, errors); !cause.empty())
                throw Failure(errors::kWordProcessorFailed, cause);
            if (end.signal != 0)
                throw Failure(errors::kWordProcessorFailed,
                              DescribeSignalEnd("the word processor", end.signal));
            throw Failure(errors::kWordProcessorFailed,
                          "The word processor failed: " +
                              DescribeProcessEnd(FileNameOfProgram(starts_->program), end));
        }

        // The save is named after the name given to LibreOffice, not after documentPath.
        const fs::path saved = staging / SavedNameOf(given);
        // SaveProblem weighs the save against the document size and the failures in the error
        // output; any problem clears staging before the throw.
        if (const std::string problem = SaveProblem(saved, size, FailuresSaid(errors));
            !problem.empty()) {
            fs::remove_all(staging, ec);
            throw Failure(errors::kWordProcessorFailed, problem);
        }
        if (fs::is_regular_file(fs::symlink_status(saved, ec))) {
            // The profile is kept only on the first successful save, since a `finished` path
            // already present skips it.
            if (!fs::exists(finished, ec)) KeepFinishedProfile(profile, finished);
            try {
                return std::make_unique<LibreOfficeDocument>(
                    ReadSavedText(saved, run, *starts_, stop));
            } catch (const Failure&) {
                // A failed reading clears staging too, so nothing of it is left for the next
                // document.
                fs::remove_all(staging, ec);
                throw;
            }
        }
        fs::remove_all(staging, ec);
        // With a clean exit but no save, an outside cause is checked again before the general
        // reason.
        if (const std::string cause = OutsideCause(run, size, errors); !cause.empty())
            throw Failure(errors::kWordProcessorFailed, cause);
        std::string why = "The word processor could not read the document";
        if (!end.errorOutput.empty()) why += " (it said: " + end.errorOutput + ")";
        throw Failure(errors::kWordProcessorFailed, why);
    }

    // Quit stops no process; it only makes later Open calls fail.
    void Quit() override { quit_ = true; }

  private:
    // The text read ahead for this document, moved into the staging folder.
    std::unique_ptr<WordDocument> takeReadied(const std::string& documentPath, const fs::path& run,
                                              const fs::path& staging) {
        // Only a text readied in this same run folder counts.
        if (!readied_ || !readied_->has(run.string(), documentPath)) return nullptr;
        const std::string key = DocumentKey(documentPath);
        const auto found = readied_->texts.find(key);
        const fs::path from = found->second;
        // The entry is dropped before the move, so a failed move leaves the document to be
        // converted in Open rather than found again.
        readied_->texts.erase(found);
        const fs::path to = staging / from.filename();
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) return nullptr;
        // The companion files follow, so headings and notes stay paired with the moved text.
        MoveBesideFiles(from.string(), to.string());
        return std::make_unique<LibreOfficeDocument>(to);
    }

    ProcessRunner& processes_;
    std::shared_ptr<WordStarts> starts_;
    std::shared_ptr<ReadiedTexts> readied_;
    std::shared_ptr<ReadAheadQueue> ahead_;
    bool quit_ = false;
};

}  // namespace

// One WordStarts is shared by every application made and by the read-ahead queue; no queue exists
// until ReadAhead.
LibreOfficeWordProcessor::LibreOfficeWordProcessor(ProcessRunner& processes, std::string program,
                                                   std::string sandboxProgram)
    : processes_(processes),
      starts_(
          std::make_shared<WordStarts>(processes, std::move(program), std::move(sandboxProgram))),
      readied_(std::make_shared<ReadiedTexts>()) {}

std::string LibreOfficeWordProcessor::SandboxProblem() {
    // The sandbox is tried only while WordStarts has not settled, e.g. before any ReadAhead.
    if (!starts_->settled) {
        // The trial writes a fixed name, so it gets a run folder of its own.
        try {
            const RunFolder trial;
            starts_->settle(trial.path());
        } catch (const Failure& f) {
            return std::string("its sandbox could not be tried: ") + f.what();
        }
    }
    return starts_->problem;
}

std::unique_ptr<WordApplication> LibreOfficeWordProcessor::CreateApplication() {
    if (FindProgram(starts_->program).empty()) {
        throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    }
    return std::make_unique<LibreOfficeApplication>(processes_, starts_, readied_, ahead_);
}

bool LibreOfficeWordProcessor::ReadiedAhead(const std::string& documentPath) {
    if (ahead_) ahead_->settle(false);
    // The check uses the batch's own run folder, recorded by ReadAhead.
    return readied_ && readied_->has(readied_->runFolder, documentPath);
}

void LibreOfficeWordProcessor::ReadAhead(const std::vector<std::string>& documentPaths,
                                         const WordRun& wordRun) {
    // A previous batch's queue is ended and its readied texts dropped before the new batch starts.
    if (ahead_) ahead_->end();
    readied_ = std::make_shared<ReadiedTexts>();
    ahead_.reset();
    // Without the program readied_ stays empty, so ReadiedAhead answers false.
    if (FindProgram(starts_->program).empty()) return;
    const fs::path run = wordRun.folder.path();
    readied_->runFolder = run.string();
    starts_->settle(run.string());  // so SandboxProblem() is known once the batch is read ahead
    ahead_ = std::make_shared<ReadAheadQueue>(processes_, starts_, readied_);
    ahead_->run = run;
    ahead_->stop = &wordRun.stop;
    ahead_->profile = run / "word-profile";
    // The profile is prepared once here for the whole batch, before any group starts.
    ahead_->finished = PrepareWordProfile(ahead_->profile);
    std::vector<std::string> forWord;
    for (const std::string& path : documentPaths)
        if (!ForBookReader(path)) forWord.push_back(path);
    // E.g. 20 small documents sharing one import filter make a group of 8, then one of 12.
    for (auto& group : ConversionGroups(forWord)) ahead_->waiting.push_back(std::move(group));
    // A call still under way ends before the run's folder goes.
    wordRun.folder.AtEnd([weak = std::weak_ptr<ReadAheadQueue>(ahead_)] {
        if (auto ahead = weak.lock()) ahead->end();
    });
    // The first group is read before anything is spoken; the next one reads meanwhile.
    ahead_->startNext();
    ahead_->settle(true);
}

}  // namespace quillon
