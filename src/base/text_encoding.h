#pragma once

#include <istream>
#include <string>

namespace quillon {

// How a plain-text document is encoded.
enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

// A byte-order mark decides (UTF-8, UTF-16 either way round); without one the
// text is UTF-8 when every byte reads as UTF-8, else Windows-1252. The stream is
// read to its end in blocks, never held whole.
TextEncoding DetectTextEncoding(std::istream& in);

// The same for a file; a file that cannot be read counts as UTF-8.
TextEncoding DetectFileEncoding(const std::string& path);

}  // namespace quillon
