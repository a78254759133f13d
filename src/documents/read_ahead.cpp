/*
 * Groups a batch's documents by import filter and readies their texts one group at a time: one
 * word processor start per group saves into a numbered staging folder, then one book reader start
 * reads every document it saved. The queue holds the waiting groups and at most one Call in
 * running. startNext launches a call, settle polls or waits for it and passes a clean one to take,
 * which records good texts in the shared ReadiedTexts and may put unreached documents back at the
 * front; settle then starts the next group. waitFor blocks until a document is in no group, and
 * end kills what runs and drops the rest.
 */
#include "documents/read_ahead.h"

#include <algorithm>
#include <set>

#include "core/book_reader_protocol.h"
#include "core/failure.h"
#include "documents/book_files.h"
#include "documents/book_reader.h"
#include "documents/libreoffice_word.h"
#include "documents/word_profile.h"

namespace quillon {

namespace fs = std::filesystem;

// Texts recorded for another run folder do not count, even when the document's key is present.
bool ReadiedTexts::has(const std::string& run, const std::string& documentPath) const {
    return runFolder == run && texts.count(DocumentKey(documentPath)) != 0;
}

// Documents are deduplicated by DocumentKey and kept in order. Each import filter has one open
// group, the latest made for it, which takes documents until it is full by count or its bytes
// would pass kReadAheadBytes; then a new group opens. Filters A, B, A give the groups [A, A] and
// [B]. A document larger than kReadAheadBytes still goes into a new group of its own, because a
// new group starts at 0 bytes.
std::vector<std::vector<std::string>> ConversionGroups(const std::vector<std::string>& documents) {
    struct Group {
        std::string filter;
        std::uintmax_t bytes = 0;
        std::vector<std::string> documents;
    };
    std::vector<Group> groups;
    std::map<std::string, size_t> open;  // the group each import filter fills
    std::set<std::string> seen;
    for (const auto& document : documents) {
        if (!seen.insert(DocumentKey(document)).second) continue;
        const std::string filter = PlainTextImportFilter(document);
        const std::uintmax_t bytes = SizeOf(document);
        auto at = open.find(filter);
        // The first group is small: the batch speaks nothing until it is read.
        const size_t most =
            at != open.end() && at->second == 0 ? kFirstReadAheadDocuments : kReadAheadDocuments;
        const bool full = at != open.end() && (groups[at->second].documents.size() >= most ||
                                               groups[at->second].bytes + bytes > kReadAheadBytes);
        if (at == open.end() || full) {
            groups.push_back(Group{filter, 0, {}});
            at = open.insert_or_assign(filter, groups.size() - 1).first;
        }
        groups[at->second].bytes += bytes;
        groups[at->second].documents.push_back(document);
    }
    std::vector<std::vector<std::string>> result;
    for (auto& g : groups) result.push_back(std::move(g.documents));
    return result;
}

void ReadAheadQueue::startNext() {
    while (!running && !waiting.empty()) {
        std::vector<std::string> group = std::move(waiting.front());
        waiting.pop_front();
        // Groups of one are dropped here, and every group once stop is requested; a dropped
        // document is no longer planned, so Open reads it.
        if (group.size() < 2 || stop->Requested()) continue;
        Call call;
        call.staging = run / ("word-ahead-" + std::to_string(++number));
        MakeEmptyFolder(call.staging);
        std::uintmax_t bytes = 0;
        for (const auto& document : group) {
            // One without a name of its own is left to a start of its own.
            std::string given = NameForWord(run, document);
            if (given.empty()) continue;
            call.given.push_back(std::move(given));
            call.documents.push_back(document);
            bytes += SizeOf(document);
            // Counted before the start, so a start that fails still counts; take re-queues a
            // document only while its count is below 2.
            ++calls[DocumentKey(document)];
        }
        if (call.documents.size() < 2) continue;
        call.errors = std::make_unique<ErrorOutput>();
        call.invocation = starts->invocation(
            run, TextConversionArguments(profile.string(), call.staging.string(), call.given),
            call.given, *call.errors);
        call.deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(WordTimeLimitSeconds(bytes));
        try {
            call.process = processes.Start(call.invocation);
        } catch (const Failure&) {
            continue;  // every document is tried alone and says why
        }
        running = std::move(call);
    }
}

void ReadAheadQueue::startWordsReader(Call& call) {
    // Set first, so the next settle moves on to the reader's phase even when no reader starts.
    call.readerStarted = true;
    std::vector<std::string> documents;
    std::error_code ec;
    for (const std::string& given : call.given) {
        const fs::path saved = call.staging / SavedNameOf(given);
        if (fs::is_regular_file(fs::symlink_status(saved, ec))) documents.push_back(saved.string());
    }
    const std::string reader = BookReaderProgram();
    // Without a reader, call.reader stays null and take finds no texts: saved documents go to
    // Open, and unreached ones may be sent once more.
    if (documents.empty() || reader.empty()) return;
    std::vector<std::string> args = {"--word-texts", "--"};
    args.insert(args.end(), documents.begin(), documents.end());
    call.readerErrors = std::make_unique<ErrorOutput>();
    try {
        call.reader = processes.Start(starts->invocationOf(kBookReaderName, reader, run, args,
                                                           documents, *call.readerErrors));
    } catch (const Failure&) {
    }
}

// Works in two phases, the word processor and then the book reader, both bounded by call.deadline.
// Without wait it polls and returns false while the current process runs inside the deadline; the
// first poll after a clean exit starts the reader and then usually returns false on it. With wait
// it blocks through both phases.
bool ReadAheadQueue::settle(bool wait) {
    if (!running) return true;
    Call& call = *running;
    WordEnd end = WordEnd::Exited;
    if (!call.readerStarted) {
        if (wait) {
            end = WaitForWord(*call.process, call.deadline, *stop);
        } else if (stop->Requested()) {
            call.process->Kill();
            end = WordEnd::Stopped;
        } else if (!call.process->Finished()) {
            if (std::chrono::steady_clock::now() <= call.deadline) return false;
            call.process->Kill();
            end = WordEnd::TimedOut;
        }
        if (end == WordEnd::Exited && call.process->ExitCode() == 0) startWordsReader(call);
    } else if (stop->Requested()) {
        end = WordEnd::Stopped;
    }
    if (end == WordEnd::Exited && call.reader) {
        // The reader is far quicker than the word processor; its time is the call's.
        if (wait) {
            end = WaitForWord(*call.reader, call.deadline, *stop);
            // A reader that runs out of time still counts as Exited, so take keeps the texts it
            // did finish.
            if (end == WordEnd::TimedOut) end = WordEnd::Exited;
        } else if (!call.reader->Finished()) {
            if (std::chrono::steady_clock::now() <= call.deadline) return false;
            call.reader->Kill();
        }
    }
    if (end == WordEnd::Stopped) {
        this->end();
        return true;
    }
    Call done = std::move(call);
    running.reset();
    std::error_code ec;
    if (end == WordEnd::TimedOut || done.process->ExitCode() != 0) {
        // Refused by bubblewrap: the same group again, without it. Otherwise
        // a call that did not end well may have left a text half written:
        // its documents are all tried alone.
        if (end == WordEnd::Exited &&
            starts->sandboxRefused(done.invocation, done.process->ExitCode(), *done.errors)) {
            // Undone so the retry of the same group does not count against a document's two calls.
            for (const auto& document : done.documents) --calls[DocumentKey(document)];
            waiting.push_front(std::move(done.documents));
        }
        // Documents not put back are no longer planned, so Open reads each of them alone.
        fs::remove_all(done.staging, ec);
        startNext();
        return true;
    }
    take(done);
    startNext();
    return true;
}

// reached is one past the last document with a saved file. With five documents and saves for only
// the first three, reached is 3, so documents 3 and 4 were never reached.
void ReadAheadQueue::take(Call& done) {
    std::error_code ec;
    const std::vector<std::string> said = FailuresSaid(*done.errors);
    std::vector<bool> saved;
    size_t reached = 0;
    for (size_t k = 0; k < done.documents.size(); ++k) {
        const fs::path odt = done.staging / SavedNameOf(done.given[k]);
        saved.push_back(fs::is_regular_file(fs::symlink_status(odt, ec)));
        if (saved.back()) reached = k + 1;
    }
    // A text two documents would claim is neither's: each is read alone.
    std::map<std::string, int> claims;
    for (const std::string& given : done.given) ++claims[TextNameOf(given)];
    std::vector<std::string> again;
    for (size_t k = 0; k < done.documents.size(); ++k) {
        const std::string& document = done.documents[k];
        const fs::path odt = done.staging / SavedNameOf(done.given[k]);
        const fs::path text = done.staging / TextNameOf(done.given[k]);
        // A document whose text name collides gets nothing readied and is not re-queued, so Open
        // reads it.
        if (claims[TextNameOf(done.given[k])] > 1) continue;
        const bool read = fs::is_regular_file(fs::symlink_status(text, ec));
        const bool whole = saved[k] && SaveProblem(odt, SizeOf(document), said).empty();
        fs::remove(odt, ec);
        if (whole && read) {
            readied->texts[DocumentKey(document)] = text.string();
            continue;
        }
        fs::remove(text, ec);
        // Only unreached documents go again, and only while they have been sent in fewer than two
        // calls; a reached document that failed is left to Open.
        if (k >= reached && calls[DocumentKey(document)] < 2) again.push_back(document);
    }
    if (!again.empty()) {
        // With nothing waiting, next is again itself and joins is false. Otherwise again joins the
        // front group when the combined count fits kReadAheadDocuments and the first documents
        // share a filter.
        auto& next = waiting.empty() ? again : waiting.front();
        const bool joins =
            &next != &again && next.size() + again.size() <= kReadAheadDocuments &&
            PlainTextImportFilter(next.front()) == PlainTextImportFilter(again.front());
        if (joins) {
            next.insert(next.begin(), again.begin(), again.end());
        } else {
            waiting.push_front(std::move(again));
        }
    }
    if (!readied->texts.empty() && !fs::exists(finished, ec))
        KeepFinishedProfile(profile, finished);
}

void ReadAheadQueue::waitFor(const std::string& document) {
    while (planned(document)) {
        if (running) {
            settle(true);
        } else {
            startNext();
            // Nothing could start, so the waiting groups would never be read; clearing them ends
            // the loop and leaves the document to Open.
            if (!running) waiting.clear();  // nothing could start: all go alone
        }
    }
}

void ReadAheadQueue::end() {
    if (running && running->process) running->process->Kill();
    if (running && running->reader) running->reader->Kill();
    running.reset();
    waiting.clear();
}

bool ReadAheadQueue::planned(const std::string& document) const {
    const std::string key = DocumentKey(document);
    auto in = [&](const std::vector<std::string>& group) {
        return std::any_of(group.begin(), group.end(),
                           [&](const std::string& d) { return DocumentKey(d) == key; });
    };
    return (running && in(running->documents)) || std::any_of(waiting.begin(), waiting.end(), in);
}

}  // namespace quillon
