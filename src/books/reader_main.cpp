// quillon-read: reads a book's text and headings (EPUB, PDF, Markdown, or an
// OpenDocument text the word processor saved) into files and ends. The converter
// runs it in a sandbox, so a hostile file can take down nothing but this process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "books/book_text.h"
#include "books/markdown.h"
#include "books/text_helpers.h"
#include "core/book_reader_protocol.h"
#include "core/failure.h"
#include "core/text_side_files.h"

namespace {

using namespace quillon;

// The parsed command line. The four strings are output paths, and an empty one means the option
// was not given; this is also how a repeated option is caught.
struct Request {
    std::string text;
    std::string headings;
    std::string notes;       // what could not be read as it stands, a line each
    std::string language;    // the language the document declares
    bool wordTexts = false;  // each saved OpenDocument text's words beside it
    std::vector<std::string> documents;
};

// Options are read until "--"; after it every argument is a document, even one starting with '-'.
// The combinations are checked afterwards, and only the first failing check sets the error, so a
// true result means error stayed empty.
bool parseArguments(const std::vector<std::string>& args, Request& request, std::string& error) {
    bool options = true;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--word-texts") {
            request.wordTexts = true;
        } else if (options && (arg == "--text" || arg == "--headings" || arg == "--notes" ||
                               arg == "--language")) {
            std::string& file = arg == "--text"       ? request.text
                                : arg == "--headings" ? request.headings
                                : arg == "--notes"    ? request.notes
                                                      : request.language;
            if (!file.empty()) {
                error = arg + " is given twice";
                return false;
            }
            // A path may not be empty, because an empty path would read as the option never given.
            if (k + 1 == args.size() || args[k + 1].empty()) {
                error = arg + " needs a file";
                return false;
            }
            // The next argument is taken as the path whatever it looks like: "--text --headings"
            // sets the text file to "--headings".
            file = args[++k];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            error = "unknown argument: " + arg;
            return false;
        } else {
            request.documents.push_back(arg);
        }
    }
    const bool single = !request.text.empty() || !request.headings.empty() ||
                        !request.notes.empty() || !request.language.empty();
    // Word-text mode takes any number of documents but none of the single-document outputs; the
    // other mode takes exactly one document and needs both --text and --headings, while --notes
    // and --language stay optional.
    if (request.documents.empty()) {
        error = "no document to read";
    } else if (request.wordTexts) {
        if (single) error = "--word-texts goes alone";
    } else if (request.documents.size() > 1) {
        error = "one document at a time";
    } else if (request.text.empty()) {
        error = "--text needs a file";
    } else if (request.headings.empty()) {
        error = "--headings needs a file";
    }
    return error.empty();
}

// Created, or an existing file emptied; never through a symbolic link, so a link
// planted in the output's place cannot send the words anywhere else.
int openOutput(const std::string& path) {
    // Tries creating a new file first, with mode 0600. O_NOFOLLOW makes a symbolic link in the
    // path's last place fail with ELOOP in either open.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The second open has no O_TRUNC, so nothing is emptied before the type check; O_NONBLOCK
    // keeps the open from waiting on a FIFO for a reader.
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        throw Failure(errors::kPermissionDenied,
                      path + " cannot be written: " +
                          (e == ELOOP ? "it is a symbolic link" : std::strerror(e)));
    }
    // The check runs on the descriptor that was opened, not on the path again. The file is emptied
    // only once it is known to be a regular file, and any of the three steps failing gives the
    // same message.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        throw Failure(errors::kPermissionDenied, path + " cannot be written: it is not a file");
    }
    return fd;
}

void writeFile(const std::string& path, const std::string& bytes) {
    const int fd = openOutput(path);
    const char* data = bytes.data();
    size_t left = bytes.size();
    // A write may take fewer bytes than asked, so the loop resumes at the first byte not yet
    // taken; an interrupted call is retried.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            throw Failure(errors::kPermissionDenied,
                          path + " cannot be written: " + std::strerror(e));
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // An error reported by close is raised too, after every byte was handed to write.
    if (::close(fd) != 0)
        throw Failure(errors::kPermissionDenied,
                      path + " cannot be written: " + std::strerror(errno));
}

// A reason on one line, as the converter reads it.
std::string oneLine(std::string reason) {
    // Both line ends become spaces, so "a\r\nb" gives "a  b" and each reason or note stays one
    // line.
    for (char& c : reason) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return reason;
}

// A failure's words; running out of memory is said plainly.
std::string reasonOf(const std::exception& failure) {
    // The text a std::bad_alloc carries is replaced with a sentence meant for the user.
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
        return "not enough memory to read the document";
    return oneLine(failure.what());
}

// An empty list gives an empty string, so a notes file that was asked for is still written, empty.
std::string noteLines(const std::vector<std::string>& notes) {
    std::string lines;
    for (const std::string& note : notes) lines += oneLine(note) + "\n";
    return lines;
}

// A book's words, headings and declared language into their files.
void writeBook(BookText book, const std::string& text, const std::string& headings,
               const std::string& notesFile, const std::string& language) {
    // The notes are copied, so the note KeepChapterHeadings returns, when it is not empty, goes to
    // the notes file and book.notes is left as it was.
    std::vector<std::string> notes = book.notes;
    if (const std::string note = KeepChapterHeadings(book.headings); !note.empty())
        notes.push_back(note);
    // Files are written in this order, each with writeFile, which throws on failure; a failure
    // leaves every later file unwritten.
    writeFile(text, "\xEF\xBB\xBF" + book.text);
    writeFile(headings, FormatHeadings(book.headings));
    // What it says of itself goes beside its text.
    writeFile(MetadataPathOf(text), FormatMetadata(book.metadata));
    if (!book.cover.empty()) writeFile(CoverPathOf(text), book.cover);
    if (!notesFile.empty()) writeFile(notesFile, noteLines(notes));
    if (!language.empty()) writeFile(language, oneLine(book.language) + "\n");
}

// Each OpenDocument text the word processor saved ("NAME.odt") read into
// "NAME.txt" beside it, its headings, notes and language beside that; one that
// cannot be read gets no text and a line "<number from 1>: <reason>".
bool readWordTexts(const Request& request) {
    bool all = true;
    for (size_t k = 0; k < request.documents.size(); ++k) {
        const std::string& saved = request.documents[k];
        try {
            // ExtensionOf lowers the case, so "A.ODT" passes, and dropping the last four
            // characters then gives "A.txt".
            if (ExtensionOf(saved) != ".odt")
                throw Failure(errors::kInvalidArgument, "not a saved .odt text: " + saved);
            const std::string text = saved.substr(0, saved.size() - 4) + ".txt";
            writeBook(OdtText(saved), text, HeadingsPathOf(text), NotesPathOf(text),
                      LanguagePathOf(text));
        } catch (const std::exception& failure) {
            // Documents are numbered from 1 in the order given; the loop goes on, so one bad
            // document does not stop the rest.
            std::fprintf(stderr, "%zu: %s\n", k + 1, reasonOf(failure).c_str());
            all = false;
        }
    }
    return all;
}

// parseArguments ensured exactly one document in this mode, so front() is that document. Nothing
// is written until the whole book has been read.
void read(const Request& request) {
    const std::string& document = request.documents.front();
    BookText book;
    switch (BookKindOf(document)) {
        case BookKind::kEpub:
            book = EpubText(document);
            break;
        case BookKind::kPdf:
            book = PdfText(document);
            break;
        case BookKind::kMarkdown:
            book = MarkdownFileText(document);
            break;
        case BookKind::kOdt:
            book = OdtText(document);
            break;
        case BookKind::kOther:
            throw Failure(errors::kInvalidArgument,
                          "the document is neither an EPUB, a PDF nor Markdown");
    }
    writeBook(std::move(book), request.text, request.headings, request.notes, request.language);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is given only when it is the sole argument; with any other argument, "--help" is
    // reported as an unknown argument.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf(
            "Usage: %s --text TEXT_OUT --headings HEADINGS_OUT [--notes NOTES_OUT]\n"
            "          [--language LANGUAGE_OUT] BOOK\n"
            "       %s --word-texts SAVED.odt...\n"
            "Reads an EPUB, PDF, Markdown or OpenDocument book's text (a UTF-8 line per\n"
            "paragraph, after a byte-order mark) and its headings (\"LINE<tab>TITLE\",\n"
            "LINE counted from 0). NOTES_OUT says, a line each, what could not be read\n"
            "as it stands; LANGUAGE_OUT the language the book declares. With\n"
            "--word-texts, each OpenDocument text the word processor saved is read into\n"
            "SAVED.txt, with SAVED.txt.headings, .notes and .language beside it. Run by\n"
            "Quillon Converter.\n",
            kBookReaderName, kBookReaderName);
        return 0;
    }
    Request request;
    std::string error;
    if (!parseArguments(args, request, error)) {
        std::fprintf(stderr, "%s: %s\nTry %s --help\n", kBookReaderName, error.c_str(),
                     kBookReaderName);
        // A separate exit code lets the caller tell a wrong command line from a document that
        // could not be read.
        return kReaderUsage;
    }
    // Word-text mode catches and reports each document's failure itself, so it needs no try block
    // here.
    if (request.wordTexts) return readWordTexts(request) ? 0 : kReaderFailed;
    try {
        read(request);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", reasonOf(failure).c_str());
        return kReaderFailed;
    }
}
