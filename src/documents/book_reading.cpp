#include "documents/book_reading.h"

#include "core/book_reader_protocol.h"
#include "core/failure.h"
#include "core/headings_list.h"
#include "core/stop.h"
#include "documents/book_reader.h"
#include "documents/headings.h"
#include "documents/libreoffice_word.h"
#include "documents/word_output.h"
#include "documents/word_starts.h"

namespace quillon {

namespace fs = std::filesystem;

fs::path ReadBookText(const std::string& documentPath, const fs::path& run, const fs::path& staging,
                      WordStarts& starts, const StopSignal& stop) {
    const fs::path text = staging / "book.txt";
    RunBookReader(documentPath, run,
                  {"--text", text.string(), "--headings", HeadingsPathOf(text.string()), "--notes",
                   NotesPathOf(text.string()), "--", documentPath},
                  starts, stop);
    std::error_code ec;
    if (!fs::is_regular_file(text, ec))
        throw Failure(errors::kWordProcessorFailed, "the book reader saved no text");
    return text;
}

void PlaceWordHeadings(const std::string& documentPath, const fs::path& run, const fs::path& text,
                       const std::string& readTitles, WordStarts& starts, const StopSignal& stop) {
    if (!MayHaveWordHeadings(documentPath)) return;
    std::error_code ec;
    const fs::path list = readTitles.empty() ? run / "word-headings.txt" : fs::path(readTitles);
    // The reader's notes on them go with the text, named as it names them.
    const fs::path notes = list.string() + ".notes";
    if (readTitles.empty()) {
        try {
            RunBookReader(
                documentPath, run,
                {"--headings", list.string(), "--notes", notes.string(), "--", documentPath},
                starts, stop);
        } catch (const Failure&) {
            fs::remove(list, ec);
            fs::remove(notes, ec);
            return;
        }
    }
    const std::vector<std::string> titles = ReadHeadingTitles(list.string());
    fs::remove(list, ec);
    if (fs::is_regular_file(fs::symlink_status(notes, ec)))
        fs::rename(notes, NotesPathOf(text.string()), ec);
    if (titles.empty()) return;
    WriteHeadings(HeadingsPathOf(text.string()), PlaceHeadings(text.string(), titles));
}

void RunBookReader(const std::string& documentPath, const fs::path& run,
                   std::vector<std::string> args, WordStarts& starts, const StopSignal& stop) {
    const std::string reader = BookReaderProgram();
    if (reader.empty()) {
        throw Failure(errors::kWordProcessorFailed,
                      std::string("the book reader (") + kBookReaderName + ") is not installed");
    }
    ErrorOutput errors;
    const ProcessEnd end = starts.StartAndWait(
        [&] {
            return starts.invocationOf(kBookReaderName, reader, run, args,
                                       std::vector<std::string>{documentPath}, errors);
        },
        WordTimeLimitSeconds(SizeOf(documentPath)), errors, "The book reader", stop);
    if (end.signal == 0 && end.exitCode == 0) return;
    if (const std::string cause = OutsideCause(run, SizeOf(documentPath), errors); !cause.empty())
        throw Failure(errors::kWordProcessorFailed, cause);
    if (end.signal != 0)
        throw Failure(errors::kWordProcessorFailed,
                      DescribeSignalEnd("the book reader", end.signal));
    // Its own failures it says in a line of its own.
    if (end.exitCode == 1 && !end.errorOutput.empty())
        throw Failure(errors::kWordProcessorFailed, end.errorOutput);
    const std::string failed = DescribeProcessEnd(kBookReaderName, end);
    if (!failed.empty())
        throw Failure(errors::kWordProcessorFailed, "The book reader failed: " + failed);
}

}  // namespace quillon
