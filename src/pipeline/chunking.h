#pragma once

#include <string>

namespace quillon {

class ConversionHost;
struct Services;

// Lines per chunk (a chunk holds one fewer) and the size limit in KB, by rate.
int ChunkLineLimit(int rate);
int ChunkSizeLimitKB(int rate);

// Keeps ASCII letters, digits, the space and . , ? ! ; and turns every other
// Windows-1252 character into one space. Works on Windows-1252 bytes; the same
// result as replacing each of the 256 characters in turn.
std::string CleanText(const std::string& ansiText);

// Cuts the extracted text into "<path without extension>NNN.txt" chunk files
// whose size follows the host's rate, cleaning every line for speech; deletes
// the input and returns the number of the last chunk file.
int CutTextFileFSO(const std::string& path, ConversionHost& host, Services& services);

}  // namespace quillon
