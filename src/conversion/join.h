#pragma once

#include <string>

#include "system/process.h"

namespace quillon {

// Chunk k's MP3 in the temporary folder (its AAC with the extension "aac").
std::string ChunkMp3Path(const std::string& tempFolder, int chunk,
                         const std::string& extension = "mp3");

// The one line of "JoinMP3.bat": copy /y "T/output001.mp3" /b + ... /b "O".
std::string JoinCommandText(int chunkCount, const std::string& tempFolder,
                            const std::string& outputPath);

// The join itself: chunk MP3s first..last, each a separate argument, end to end
// on standard output, which the caller points at the output file.
Invocation JoinProcess(int firstChunk, int lastChunk, const std::string& tempFolder,
                       const std::string& extension = "mp3");

}  // namespace quillon
