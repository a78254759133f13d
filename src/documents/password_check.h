#pragma once

#include <string>

namespace quillon {

class InputFile;

// True when the file is a document that opens only with a password: an
// encrypted OpenDocument package (its manifest describes the encryption), an
// encrypted Office Open XML document (a compound file holding an
// "EncryptedPackage") or a Word 97-2003 document whose header says it is
// encrypted. The word processor would wait for the password or fail without
// saying why, so the document is refused before any work.
bool NeedsPassword(const std::string& path);
bool NeedsPassword(const InputFile& file);

}  // namespace quillon
