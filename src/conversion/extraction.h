#pragma once

#include <string>

namespace quillon {

struct Services;
struct WordRun;

// A document's reason when the word processor cannot be started at all.
inline constexpr const char* kWordNotInstalled =
    "LibreOffice is not installed (no soffice program was found)";

// Has the word processor save the document's plain text at `textPath` (the
// run's "output.txt"), with its headings and notes beside it. Returns the first
// failure's description, "" when none failed.
[[nodiscard]] std::string ExtractText(const std::string& documentPath, const std::string& textPath,
                                      Services& services, const WordRun& run);

// Why the text at `textPath` cannot be cut into pieces beside it: its file
// system has too little room for them; "" when it has.
[[nodiscard]] std::string RoomToCut(const std::string& textPath);

// True when the word processor can be started. Otherwise shows its message and
// returns false; the caller then ends the program.
bool CheckWordInstalled(Services& services);

// The five paragraphs shown when the word processor cannot be started.
std::string WordMissingMessage();

}  // namespace quillon
