/*
 * Builds chunk audio paths and two ways of joining the chunks: a one-line copy command as text,
 * and a cat process that writes the chunks in order to its standard output.
 */
#include "conversion/join.h"

#include "conversion/paths.h"

namespace quillon {

std::string ChunkMp3Path(const std::string& tempFolder, int chunk, const std::string& extension) {
    return tempFolder + "/output" + ChunkNumber(chunk) + "." + extension;
}

std::string JoinCommandText(int chunkCount, const std::string& tempFolder,
                            const std::string& outputPath) {
    const std::string q = "\"";
    std::string command = "copy /y " + q;
    for (int k = 1; k <= chunkCount; ++k) {
        command += ChunkMp3Path(tempFolder, k) + q + " /b + " + q;
    }
    // Each chunk adds `path" /b + "`. Erasing its last 7 characters (` /b + "`) leaves the last
    // path's closing quote, and then ` /b "O"` follows.
    command.erase(command.size() - 7);
    command += " /b " + q + outputPath + q;
    return command;
}

Invocation JoinProcess(int firstChunk, int lastChunk, const std::string& tempFolder,
                       const std::string& extension) {
    Invocation invocation;
    invocation.program = "cat";
    // "--" ends cat's options, so no chunk path is read as one.
    invocation.args = {"--"};
    for (int k = firstChunk; k <= lastChunk; ++k) {
        invocation.args.push_back(ChunkMp3Path(tempFolder, k, extension));
    }
    return invocation;
}

}  // namespace quillon
