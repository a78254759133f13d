/*
 * Tests that encoding detection takes a byte order mark first, then bytes that are all valid
 * UTF-8, and otherwise Windows-1252, both on a stream and on a file. Each case goes through the
 * stream detector and through IsValidUtf8, so the two are checked against each other.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/codepage.h"
#include "core/text_encoding.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

TEST(DetectTextEncoding, ByteOrderMarkThenValidUtf8ElseWindows1252) {
    const std::string block(64 * 1024 - 1, 'a');  // puts the next character across a block border
    const std::vector<std::tuple<std::string, TextEncoding, const char*>> cases = {
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         TextEncoding::Utf8, "UTF-8 mark"},
        {"\xFF\xFE"
         "c\0a\0",
         TextEncoding::Utf16LittleEndian, "UTF-16 little-endian mark"},
        {"\xFE\xFF"
         "\0c\0a",
         TextEncoding::Utf16BigEndian, "UTF-16 big-endian mark"},
        {"plain ASCII\r\n", TextEncoding::Utf8, "ASCII"},
        {"", TextEncoding::Utf8, "empty"},
        {"caf\xC3\xA9 \xCE\xB1 \xD0\xB6 \xE4\xB8\xAD \xF0\x9F\x98\x80", TextEncoding::Utf8,
         "UTF-8 of several scripts"},
        {"caf\xE9 Stra\xDF"
         "e it\x92s",
         TextEncoding::Windows1252, "Windows-1252 accents"},
        {"\xC3\xA9t\xE9", TextEncoding::Windows1252, "valid, then not"},
        {"caf\xC3", TextEncoding::Windows1252, "cut short at the end"},
        {"\xC0\xAF", TextEncoding::Windows1252, "overlong"},
        {"\xED\xA0\x80", TextEncoding::Windows1252, "surrogate"},
        {block + "\xC3\xA9", TextEncoding::Utf8, "a character across a block border"},
        {block + block + "\xE9", TextEncoding::Windows1252, "a stray byte after a block"},
    };
    for (const auto& [bytes, expected, what] : cases) {
        std::istringstream in(bytes);
        EXPECT_EQ(DetectTextEncoding(in), expected) << what;
        // A UTF-16 mark's first byte is not valid UTF-8, so only UTF-8 cases without one must pass
        // IsValidUtf8; the empty case reads bytes[0] as the string's terminating '\0'.
        EXPECT_EQ(IsValidUtf8(bytes),
                  expected == TextEncoding::Utf8 && bytes[0] != '\xFF' && bytes[0] != '\xFE')
            << what;
    }
}

TEST(DetectFileEncoding, ReadsTheFileAndTakesAnUnreadableOneAsUtf8) {
    test::TempDir dir;
    // A lone 0xEF followed by 'v' breaks UTF-8, while the same letter as C3 AF below is valid.
    EXPECT_EQ(DetectFileEncoding(dir.write("w.txt", "na\xEFve")), TextEncoding::Windows1252);
    EXPECT_EQ(DetectFileEncoding(dir.write("u.txt", "na\xC3\xAFve")), TextEncoding::Utf8);
    // A file that cannot be opened gives UTF-8, as the empty stream does.
    EXPECT_EQ(DetectFileEncoding(dir.file("missing.txt")), TextEncoding::Utf8);
}

}  // namespace
}  // namespace quillon
