#pragma once

#include <string>

#include "system/process.h"

// A document's pieces, each encoded into a file of its own, and how they are
// put end to end.
namespace quillon {

// Piece k's file in `folder`, with the format's piece extension: "output007.mp3".
std::string PiecePath(const std::string& folder, int piece, const std::string& extension = "mp3");

// The one line of "JoinMP3.bat": copy /y "T/output001.mp3" /b + ... /b "O".
std::string JoinCommandText(int pieceCount, const std::string& folder,
                            const std::string& outputPath);

// The join itself: pieces first..last, each a separate argument, end to end
// on standard output, which the caller points at the stream they join into.
Invocation JoinProcess(int firstPiece, int lastPiece, const std::string& folder,
                       const std::string& extension = "mp3");

}  // namespace quillon
