// quillon-encode: the converter's encoder worker. It lives as long as the
// converter's job and encodes piece after piece sent over its standard input,
// so a book of a hundred pieces starts one encoder, not a hundred (see
// core/encoder_protocol.h).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/encoder_protocol.h"
#include "encoder/aac_encoding.h"

int main(int argc, char** argv) {
    using namespace quillon;
    std::signal(SIGPIPE, SIG_IGN);  // a converter that went away is a failed send
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("%s %s\n", kEncoderWorkerName, AacEncoderVersion().c_str());
        return 0;
    }
    char* end = nullptr;
    const long bitRate =
        args.size() == 2 && args[0] == "--aac" ? std::strtol(args[1].c_str(), &end, 10) : 0;
    if (bitRate < 8000 || bitRate > 320000 || end == nullptr || *end != '\0') {
        std::fprintf(stderr,
                     "Usage: %s --aac BITS-PER-SECOND (8000 to 320000)\n"
                     "       %s --version\n"
                     "Encodes the pieces of speech the converter sends over standard input.\n"
                     "Run by Quillon Converter.\n",
                     kEncoderWorkerName, kEncoderWorkerName);
        return 2;
    }
    std::string request;
    std::vector<int> fds;
    while (ReceiveMessage(STDIN_FILENO, request, fds)) {
        std::string answer = kEncoderPieceDone;
        if (request != kEncoderPieceRequest || fds.size() != 2) {
            answer =
                std::string(kEncoderPieceFailed) + "the converter's request was not understood";
        } else if (const Problem failed =
                       EncodeAacPiece(fds[0], fds[1], static_cast<int>(bitRate))) {
            answer = kEncoderPieceFailed + failed.why();
        }
        for (int fd : fds) ::close(fd);
        if (!SendMessage(STDIN_FILENO, answer.substr(0, kEncoderMessageBytes))) return 1;
    }
    return 0;
}
