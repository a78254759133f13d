/*
 * Walks MPEG layer III frames by their headers and reads a WAV header's length, to check encoded
 * audio against the speech it holds. WalkMp3Frames steps from byte 0 over ID3 tags and frames,
 * summing each frame's samples over its rate; CheckMp3 puts that sum through LengthProblem, which
 * allows the encoder's slack on top of the speech.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "audio/block_reader.h"
#include "audio/frames.h"
#include "audio/output_file.h"

namespace quillon {

namespace {

// Bitrates in kb/s by the header's 4-bit bitrate index, for MPEG-1 and for MPEG-2 and 2.5; a 0
// marks an index parseHeader rejects.
constexpr int kBitratesV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// Sampling rates by row (MPEG-2.5, MPEG-2, MPEG-1) and the header's 2-bit rate index.
constexpr int kRates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};

struct Header {
    size_t length = 0;
    int samples = 0;
    int rate = 0;
};

// A layer III frame header at `p`; length 0 when the bytes are none.
Header parseHeader(const unsigned char* p) {
    Header h;
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return h;
    const int version = (p[1] >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int layer = (p[1] >> 1) & 3;    // 1 layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // Version 1 and rate index 3 are reserved, and only layer III is accepted.
    if (version == 1 || layer != 1 || rateIndex == 3) return h;
    const bool v1 = version == 3;
    const int kbps = (v1 ? kBitratesV1 : kBitratesV2)[bitrateIndex];
    if (kbps == 0) return h;
    h.rate = kRates[v1 ? 2 : version == 2 ? 1 : 0][rateIndex];
    h.samples = v1 ? 1152 : 576;
    // Length by integer division plus the padding byte: MPEG-2 at 32 kb/s and 22,050 Hz gives 72 ×
    // 32 × 1000 / 22050 = 104 bytes, or 105 padded, each holding 576 samples, about 26 ms.
    h.length = static_cast<size_t>((v1 ? 144 : 72) * kbps * 1000 / h.rate + padding);
    return h;
}

uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

AudioFrames WalkMp3Frames(const std::string& path) {
    AudioFrames result;
    BlockReader reader(path);
    if (!reader.opened()) {
        result.problem = "it cannot be read";
        return result;
    }
    const size_t size = reader.size();
    size_t at = 0;
    while (at < size) {
        const size_t left = size - at;
        // Up to ten bytes, enough for an ID3v2 header; near the end fewer are mapped, so each test
        // below checks left first.
        const unsigned char* p = reader.at(at, std::min<size_t>(left, 10));
        if (p == nullptr) {
            result.problem = "it cannot be read";
            return result;
        }
        if (left >= 10 && p[0] == 'I' && p[1] == 'D' && p[2] == '3') {
            // The tag's size is four 7-bit bytes: 00 00 02 01 gives 2 × 128 + 1 = 257, so the walk
            // moves 267 bytes with the header, 10 more when the flags announce a footer.
            const size_t body = static_cast<size_t>((p[6] & 0x7f) << 21 | (p[7] & 0x7f) << 14 |
                                                    (p[8] & 0x7f) << 7 | (p[9] & 0x7f));
            at += 10 + body + ((p[5] & 0x10) != 0 ? 10 : 0);
            continue;
        }
        if (left >= 128 && p[0] == 'T' && p[1] == 'A' && p[2] == 'G') {
            at += 128;
            continue;
        }
        const Header h = left >= 4 ? parseHeader(p) : Header{};
        if (h.length == 0) {
            result.problem = "no MPEG audio frame at byte " + std::to_string(at);
            return result;
        }
        if (h.length > left) {
            result.problem = "its last frame is cut short";
            return result;
        }
        result.frames += 1;
        result.seconds += static_cast<double>(h.samples) / h.rate;
        at += h.length;
    }
    // Frames never step past the end, so only a tag's stated size can leave at beyond size.
    if (at > size) result.problem = "a tag runs past the end of the file";
    if (result.frames == 0 && result.problem.empty()) result.problem = "it holds no audio";
    return result;
}

double WavSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0)
        return -1;
    int rate = 0;
    int blockAlign = 0;
    size_t at = 12;
    // Only the first 4096 bytes are searched, so a data chunk starting later gives -1; chunks are
    // padded to even lengths, hence length & 1.
    while (at + 8 <= head.size()) {
        const std::string id = head.substr(at, 4);
        const uint32_t length = le32(head, at + 4);
        if (id == "fmt " && at + 8 + 16 <= head.size()) {
            rate = static_cast<int>(le32(head, at + 12));
            blockAlign = le16(head, at + 20);
        } else if (id == "data") {
            if (rate <= 0 || blockAlign <= 0) return -1;
            // Whole sample frames over the rate: 88,200 data bytes at block align 2 and 22,050 Hz
            // give 2.00 seconds; a fmt chunk after data leaves rate 0, giving -1.
            return static_cast<double>(length / static_cast<uint32_t>(blockAlign)) / rate;
        }
        at += 8 + length + (length & 1);
    }
    return -1;
}

Problem LengthProblem(const std::string& kind, double seconds, double speechSeconds,
                      double slackSeconds) {
    // Accepted from a millisecond short of the speech up to speech plus slack: 10 s of MP3 speech
    // in 3 chunks allows up to 10 + 3 × 4608/22050 ≈ 10.63 s.
    if (seconds >= speechSeconds - 0.001 && seconds <= speechSeconds + slackSeconds) return {};
    char text[160];
    std::snprintf(text, sizeof text, "the %s lasts %.2f seconds but the speech lasts %.2f seconds",
                  kind.c_str(), seconds, speechSeconds);
    return std::string(text);
}

Problem CheckMp3(const std::string& path, double speechSeconds, int chunks) {
    if (std::string gone = OutputGone(path); !gone.empty()) return gone;
    const AudioFrames walk = WalkMp3Frames(path);
    if (!walk.problem.empty()) return "the MP3 is damaged: " + walk.problem;
    return LengthProblem("MP3", walk.seconds, speechSeconds, chunks * kEncoderSlackSecondsPerChunk);
}

}  // namespace quillon
