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

extern "C" {
#include <libavutil/log.h>
}

#include "core/encoder_protocol.h"
#include "encoder/aac_encoding.h"
#include "encoder/mp3_encoding.h"

namespace {

using quillon::Problem;

// What the worker encodes into, one row each.
struct Codec {
    const char* option;
    bool takesBitRate;
    Problem (*encode)(int wavFd, int outFd, long bitRate);
};

const Codec kCodecs[] = {
    {"--mp3", false, [](int wav, int out, long) { return quillon::EncodeMp3Piece(wav, out); }},
    {"--aac", true,
     [](int wav, int out, long bitRate) {
         return quillon::EncodeAacPiece(wav, out, static_cast<int>(bitRate));
     }},
};

int usage() {
    std::fprintf(stderr,
                 "Usage: %s --mp3             as lame -h\n"
                 "       %s --aac BITS-PER-SECOND   AAC, 8000 to 320000\n"
                 "       %s --version\n"
                 "Encodes the pieces of speech the converter sends over standard input.\n"
                 "Run by Quillon Converter.\n",
                 quillon::kEncoderWorkerName, quillon::kEncoderWorkerName,
                 quillon::kEncoderWorkerName);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillon;
    std::signal(SIGPIPE, SIG_IGN);  // a converter that went away is a failed send
    // The AAC coder's statistics at each close are no error; only errors are said.
    av_log_set_level(AV_LOG_ERROR);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("%s %s, %s\n", kEncoderWorkerName, Mp3EncoderVersion().c_str(),
                    AacEncoderVersion().c_str());
        return 0;
    }
    const Codec* codec = nullptr;
    for (const Codec& row : kCodecs)
        if (!args.empty() && args[0] == row.option) codec = &row;
    if (codec == nullptr || args.size() != (codec->takesBitRate ? 2u : 1u)) return usage();
    long bitRate = 0;
    if (codec->takesBitRate) {
        char* end = nullptr;
        bitRate = std::strtol(args[1].c_str(), &end, 10);
        if (bitRate < 8000 || bitRate > 320000 || *end != '\0') return usage();
    }
    std::string request;
    std::vector<int> fds;
    while (ReceiveMessage(STDIN_FILENO, request, fds)) {
        std::string answer = kEncoderPieceDone;
        if (request != kEncoderPieceRequest || fds.size() != 2) {
            answer =
                std::string(kEncoderPieceFailed) + "the converter's request was not understood";
        } else if (const Problem failed = codec->encode(fds[0], fds[1], bitRate)) {
            answer = kEncoderPieceFailed + failed.why();
        }
        for (int fd : fds) ::close(fd);
        if (!SendMessage(STDIN_FILENO, answer.substr(0, kEncoderMessageBytes))) return 1;
    }
    return 0;
}
