/*
 * Has the book reader turn documents into text files and checks what it leaves behind.
 * ReadBookText has it write a book's text into the staging folder, with headings, notes and
 * language files beside it. ReadSavedText has it read a document the word processor saved, then
 * expects NAME.txt beside the save and deletes the save. Both run it through RunBookReader, which
 * turns every unsuccessful end into a Failure, and both then require the text file to exist.
 * MoveBesideFiles carries a text's companion files over to a new name for that text.
 */
#include "documents/book_reading.h"

#include "core/book_reader_protocol.h"
#include "core/failure.h"
#include "core/stop.h"
#include "core/text_side_files.h"
#include "documents/book_files.h"
#include "documents/book_reader.h"
#include "documents/libreoffice_word.h"
#include "documents/word_output.h"
#include "documents/word_starts.h"

namespace quillon {

namespace fs = std::filesystem;

fs::path ReadBookText(const std::string& documentPath, const fs::path& run, const fs::path& staging,
                      WordStarts& starts, const StopSignal& stop) {
    // The text's name fixes the paths of its headings, notes and language files, each derived from
    // it by the text_side_files helpers.
    const fs::path text = staging / "book.txt";
    RunBookReader(documentPath, run,
                  {"--text", text.string(), "--headings", HeadingsPathOf(text.string()), "--notes",
                   NotesPathOf(text.string()), "--language", LanguagePathOf(text.string()), "--",
                   documentPath},
                  starts, stop);
    // A clean exit is not enough: without the text file the caller has nothing to open. The
    // error_code form makes an unreadable path count as missing rather than throw.
    std::error_code ec;
    if (!fs::is_regular_file(text, ec))
        throw Failure(errors::kWordProcessorFailed, "the book reader saved no text");
    return text;
}

fs::path ReadSavedText(const fs::path& saved, const fs::path& run, WordStarts& starts,
                       const StopSignal& stop) {
    // The text is the save with its extension swapped, e.g. staging/report.odt gives
    // staging/report.txt; the reader's arguments name no output, so the text is looked for there.
    const fs::path text = fs::path(saved).replace_extension(".txt");
    std::error_code ec;
    // Any text or companion file left from before is removed first, so a file found after the run
    // can only be this run's output.
    fs::remove(text, ec);
    for (const std::string& beside : BesideFilesOf(text.string())) fs::remove(beside, ec);
    try {
        RunBookReader(saved.string(), run, {"--word-texts", "--", saved.string()}, starts, stop);
    } catch (const Failure& failed) {
        // The save is removed on failure as on success, so staging never keeps it.
        fs::remove(saved, ec);
        // It numbers the reasons of the texts it reads; this is the only one.
        std::string why = failed.what();
        // E.g. "1: the file is damaged" becomes "the file is damaged"; a reason without that
        // prefix is kept whole.
        if (why.rfind("1: ", 0) == 0) why.erase(0, 3);
        throw Failure(errors::kWordProcessorFailed, why);
    }
    fs::remove(saved, ec);
    // symlink_status makes a link in the text's place count as no text rather than following it.
    if (!fs::is_regular_file(fs::symlink_status(text, ec)))
        throw Failure(errors::kWordProcessorFailed, "the book reader saved no text");
    return text;
}

void MoveBesideFiles(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Index k pairs the k-th companion of `from` with that of `to`, so both lists must match in
    // order and length.
    const std::vector<std::string> own = BesideFilesOf(from), theirs = BesideFilesOf(to);
    for (size_t k = 0; k < own.size(); ++k) {
        // The destination's companion is removed even when `from` has none; errors are ignored
        // throughout.
        fs::remove(theirs[k], ec);
        if (fs::exists(fs::symlink_status(own[k], ec))) fs::rename(own[k], theirs[k], ec);
    }
}

void RunBookReader(const std::string& documentPath, const fs::path& run,
                   std::vector<std::string> args, WordStarts& starts, const StopSignal& stop) {
    const std::string reader = BookReaderProgram();
    // Empty means neither a test override nor a packaged reader was found.
    if (reader.empty()) {
        throw Failure(errors::kWordProcessorFailed,
                      std::string("the book reader (") + kBookReaderName + ") is not installed");
    }
    ErrorOutput errors;
    // The reader gets a time limit scaled to the document's size and the caller's stop signal.
    const ProcessEnd end = starts.StartAndWait(
        [&] {
            return starts.invocationOf(kBookReaderName, reader, run, args,
                                       std::vector<std::string>{documentPath}, errors);
        },
        WordTimeLimitSeconds(SizeOf(documentPath)), errors, "The book reader", stop);
    // Only a normal exit with status 0 is success; the causes below are tried from outside the
    // reader inward.
    if (end.signal == 0 && end.exitCode == 0) return;
    // A cause judged from the run folder, the document size and the error output is reported ahead
    // of the reader's own status.
    if (const std::string cause = OutsideCause(run, SizeOf(documentPath), errors); !cause.empty())
        throw Failure(errors::kWordProcessorFailed, cause);
    if (end.signal != 0)
        throw Failure(errors::kWordProcessorFailed,
                      DescribeSignalEnd("the book reader", end.signal));
    // Its own failures it says in a line of its own.
    if (end.exitCode == 1 && !end.errorOutput.empty())
        throw Failure(errors::kWordProcessorFailed, end.errorOutput);
    // An end that DescribeProcessEnd finds nothing to say about returns without a throw.
    const std::string failed = DescribeProcessEnd(kBookReaderName, end);
    if (!failed.empty())
        throw Failure(errors::kWordProcessorFailed, "The book reader failed: " + failed);
}

}  // namespace quillon
