/*
 * Names the piece files in a run's folder and builds two ways of joining them: a Windows copy line
 * as text, and a cat run over a range of pieces.
 */
#include "audio/join.h"

#include "core/path_names.h"

namespace quillon {

std::string PiecePath(const std::string& folder, int piece, const std::string& extension) {
    return folder + "/output" + ChunkNumber(piece) + "." + extension;
}

std::string JoinCommandText(int pieceCount, const std::string& folder,
                            const std::string& outputPath) {
    const std::string q = "\"";
    std::string command = "copy /y " + q;
    for (int k = 1; k <= pieceCount; ++k) {
        command += PiecePath(folder, k) + q + " /b + " + q;
    }
    // Each turn leaves a closing quote, " /b + " and an opening quote behind a path; cutting seven
    // characters keeps only the closing quote, so one piece gives copy /y "T/output001.mp3" /b
    // "O".
    command.erase(command.size() - 7);
    command += " /b " + q + outputPath + q;
    return command;
}

Invocation JoinProcess(int firstPiece, int lastPiece, const std::string& folder,
                       const std::string& extension) {
    Invocation invocation;
    invocation.program = "cat";
    // The "--" ends cat's options, so a path beginning with a dash is read as a file.
    invocation.args = {"--"};
    for (int k = firstPiece; k <= lastPiece; ++k) {
        invocation.args.push_back(PiecePath(folder, k, extension));
    }
    return invocation;
}

}  // namespace quillon
