#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/word_output.h"
#include "documents/word_starts.h"
#include "system/process.h"

// Reading ahead: the documents of a batch are read in groups, one word
// processor start a group, one group ahead of the speech.
namespace quillon {

// Texts read ahead and not yet handed over, by the document's absolute path.
struct ReadiedTexts {
    std::string runFolder;
    std::map<std::string, std::string> texts;
    // True when the document has a text here for this run.
    bool has(const std::string& run, const std::string& documentPath) const;
};

// The groups of a batch still to be read ahead, and the one call under way:
// the first group is read before the batch speaks, and each time a call's
// texts are taken in the next call starts, so it reads while they are spoken.
// Temporary disk holds the texts of about two groups, whatever the list's length.
class ReadAheadQueue {
  public:
    struct Call {
        std::vector<std::string> documents;
        std::vector<std::string> given;  // the names the word processor is given
        std::filesystem::path staging;
        Invocation invocation;
        std::unique_ptr<RunningProcess> process;
        std::unique_ptr<ErrorOutput> errors;
        std::chrono::steady_clock::time_point deadline;
        // Once the word processor has saved the group, the book reader reads
        // the words of all it saved in one start of its own.
        bool readerStarted = false;
        std::unique_ptr<RunningProcess> reader;
        std::unique_ptr<ErrorOutput> readerErrors;
    };

    ReadAheadQueue(ProcessRunner& runner, std::shared_ptr<WordStarts> startsOf,
                   std::shared_ptr<ReadiedTexts> readiedTexts)
        : processes(runner), starts(std::move(startsOf)), readied(std::move(readiedTexts)) {}
    ~ReadAheadQueue() { end(); }

    ProcessRunner& processes;
    std::shared_ptr<WordStarts> starts;
    std::shared_ptr<ReadiedTexts> readied;
    std::filesystem::path run;
    const StopSignal* stop = nullptr;  // the run's
    std::filesystem::path profile;
    std::filesystem::path finished;
    std::deque<std::vector<std::string>> waiting;
    std::optional<Call> running;
    std::map<std::string, int> calls;  // how many calls each document was sent in
    int number = 0;

    // True while the document is in a group still to be read or being read.
    bool planned(const std::string& document) const;

    // Starts the next group's call unless one is under way. A lone document
    // gains nothing over its own start, and a failure would cost it twice: it
    // is left to Open.
    void startNext();

    // A reader that cannot start leaves each document to be read alone.
    void startWordsReader(Call& call);

    // Takes in the texts of the call under way once it has ended, waiting for
    // that when asked to; then the next call starts. False while it still runs.
    bool settle(bool wait);

    // The texts of a call that ended well. Documents after the last text it
    // saved were never reached (the word processor stops early on long lists):
    // they go in the next call, once. A text it says it failed to save, or may
    // have cut short, is tried alone, as a document it could not read is.
    void take(Call& done);

    // Waits until the document's text is in, or it is left to a start of its own.
    void waitFor(const std::string& document);

    // The batch's run ends: a call still under way ends with it.
    void end();
};

}  // namespace quillon
