// quillon-read: reads one EPUB or PDF book's text and headings, or one
// word-processor document's heading titles, into files and ends. The converter
// runs it in a sandbox, so a hostile file can take down nothing but this process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/headings_list.h"
#include "platform/book_reader.h"
#include "platform/book_text.h"

namespace {

using namespace quillon;

// Output paths and the document to read; the mode is chosen by whether text is empty.
struct Request {
    std::string text;  // empty: a document's headings alone
    std::string headings;
    std::string document;
};

// Parses the arguments in order. "--" ends the options, after which an argument starting with "-"
// is taken as the document, and a lone "-" is always a document. For example, "--headings h.txt --
// -a.odt" reads "-a.odt". Each option may appear once, exactly one document is allowed, and
// --headings is required.
bool parseArguments(const std::vector<std::string>& args, Request& request, std::string& error) {
    bool options = true;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--text" || arg == "--headings")) {
            std::string& file = arg == "--text" ? request.text : request.headings;
            if (!file.empty()) {
                error = arg + " is given twice";
                return false;
            }
            // An empty file name is refused because an empty text path would silently switch to
            // the headings-only mode.
            if (k + 1 == args.size() || args[k + 1].empty()) {
                error = arg + " needs a file";
                return false;
            }
            file = args[++k];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            error = "unknown argument: " + arg;
            return false;
        } else if (!request.document.empty()) {
            error = "one document at a time";
            return false;
        } else {
            request.document = arg;
        }
    }
    // Error stays empty on success, so the return value below reflects every check.
    if (request.document.empty()) {
        error = "no document to read";
    } else if (request.headings.empty()) {
        error = "--headings needs a file";
    }
    return error.empty();
}

// Created, or an existing file emptied; never through a symbolic link, so a link
// planted in the output's place cannot send the words anywhere else.
int openOutput(const std::string& path) {
    // O_EXCL creates the file only if it is new, and O_NOFOLLOW makes a symbolic link in the last
    // path component fail with ELOOP.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        throw Failure(errors::kPermissionDenied,
                      path + " cannot be written: " +
                          (e == ELOOP ? "it is a symbolic link" : std::strerror(e)));
    }
    struct stat st {};
    // Truncation happens only after fstat confirms a regular file, so no device or FIFO is
    // emptied.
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
    // Loops because write may accept fewer bytes than asked; EINTR is retried and any other
    // failure or zero-byte write aborts.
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
    // A failure reported by close is treated as a failed write too.
    if (::close(fd) != 0)
        throw Failure(errors::kPermissionDenied,
                      path + " cannot be written: " + std::strerror(errno));
}

void read(const Request& request) {
    // With no text path, only the word-processor document's heading titles are written.
    if (request.text.empty()) {
        writeFile(request.headings, FormatHeadingTitles(WordHeadingTitles(request.document)));
        return;
    }
    BookText book;
    switch (BookKindOf(request.document)) {
        case BookKind::kEpub:
            book = EpubText(request.document);
            break;
        case BookKind::kPdf:
            book = PdfText(request.document);
            break;
        case BookKind::kOther:
            throw Failure(errors::kInvalidArgument, "the document is neither an EPUB nor a PDF");
    }
    // The text file starts with the UTF-8 byte-order mark, as the help text promises.
    writeFile(request.text, "\xEF\xBB\xBF" + book.text);
    writeFile(request.headings, FormatHeadings(book.headings));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is printed only when it is the sole argument; anywhere else "-h" is an unknown
    // argument.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf(
            "Usage: %s --text TEXT_OUT --headings HEADINGS_OUT BOOK\n"
            "       %s --headings HEADINGS_OUT DOCUMENT\n"
            "Reads an EPUB or PDF book's text (a UTF-8 line per paragraph, after a\n"
            "byte-order mark) and its headings (\"LINE<tab>TITLE\", LINE counted from 0),\n"
            "or the heading titles of a .docx, .docm, .dotx, .dotm, .odt or .ott document\n"
            "(\"-<tab>TITLE\"). Run by Quillon Converter.\n",
            kBookReaderName, kBookReaderName);
        return 0;
    }
    Request request;
    std::string error;
    if (!parseArguments(args, request, error)) {
        std::fprintf(stderr, "%s: %s\nTry %s --help\n", kBookReaderName, error.c_str(),
                     kBookReaderName);
        // Usage errors exit with kReaderUsage, distinct from kReaderFailed, so the caller can tell
        // bad arguments from an unreadable document.
        return kReaderUsage;
    }
    try {
        read(request);
        return 0;
    } catch (const std::exception& failure) {
        std::string reason = failure.what();
        // Line breaks are flattened so each failure reaches standard error as a single line.
        for (char& c : reason) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        std::fprintf(stderr, "%s\n", reason.c_str());
        return kReaderFailed;
    }
}
