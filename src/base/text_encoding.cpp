/*
 * Decides how a plain-text document is encoded. A byte-order mark at the start settles it
 * outright. Without one, the stream is fed in 64 KiB blocks through a single UTF-8 decoder, and
 * the first block that produces a decoding error settles on Windows-1252 without the rest being
 * read.
 */
#include "base/text_encoding.h"

#include <fstream>
#include <vector>

#include "base/codepage.h"

namespace quillon {

TextEncoding DetectTextEncoding(std::istream& in) {
    std::vector<char> block(64 * 1024);
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    size_t got = static_cast<size_t>(in.gcount());
    auto startsWith = [&](const char* mark, size_t n) {
        // Only the first block is compared, so a stream shorter than the mark never matches it.
        return got >= n && std::string(block.data(), n) == std::string(mark, n);
    };
    if (startsWith("\xEF\xBB\xBF", 3)) return TextEncoding::Utf8;
    if (startsWith("\xFF\xFE", 2)) return TextEncoding::Utf16LittleEndian;
    if (startsWith("\xFE\xFF", 2)) return TextEncoding::Utf16BigEndian;

    Utf8Decoder decoder;
    auto ignore = [](char32_t) {};
    while (got > 0) {
        // The same decoder takes every block in turn, and the decoded code points are thrown away:
        // only its error count matters.
        for (size_t i = 0; i < got; ++i) decoder.put(static_cast<unsigned char>(block[i]), ignore);
        if (decoder.errors() != 0) return TextEncoding::Windows1252;
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        got = static_cast<size_t>(in.gcount());
    }
    // The last check comes after finish, so any error that finish adds at the stream's end also
    // counts against UTF-8.
    decoder.finish(ignore);
    return decoder.errors() == 0 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

TextEncoding DetectFileEncoding(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is not an error here; it counts as UTF-8.
    if (!in) return TextEncoding::Utf8;
    return DetectTextEncoding(in);
}

}  // namespace quillon
