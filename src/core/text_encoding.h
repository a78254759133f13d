#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace quillon {

// How a plain-text document is encoded.
enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

// A byte-order mark decides (UTF-8, UTF-16 either way round). Without one the
// text is UTF-8 when every byte reads as UTF-8, or when its well-formed
// multi-byte characters outnumber the bytes that are not (a UTF-8 file with a
// few bad bytes, which the reader replaces); else Windows-1252. The stream is
// read to its end in blocks, never held whole.
TextEncoding DetectTextEncoding(std::istream& in);

// The same for a file; a file that cannot be read counts as UTF-8.
TextEncoding DetectFileEncoding(const std::string& path);

// True when the first bytes of a file read as text in one of the encodings
// above: almost no control characters (tab, line and page ends aside), no NUL
// outside UTF-16, no byte Windows-1252 leaves undefined. Random bytes fail.
bool LooksLikeText(std::string_view head);

}  // namespace quillon
