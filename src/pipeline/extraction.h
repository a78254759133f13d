#pragma once

#include <string>

namespace quillon {

class ConversionHost;
struct Services;

// Has the word processor save the document's plain text as "output.txt" in the
// run's folder. Returns the first failure's description, "" when none failed.
std::string ReturnDocumentString(const std::string& documentPath, ConversionHost& host,
                                 Services& services);

// True when the word processor can be started. Otherwise shows its message and
// returns false; the caller then ends the program.
bool CheckWordInstalled(Services& services);

// The five paragraphs shown when the word processor cannot be started.
std::string WordMissingMessage();

}  // namespace quillon
