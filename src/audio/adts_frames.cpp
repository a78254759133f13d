/*
 * Walks an ADTS audio file frame by frame through a BlockReader and sums the frame count and
 * duration into an AudioFrames. The walk stops at the first damage and reports it as the problem:
 * unreadable bytes, bytes that are no frame header, a frame running past the end of the file, or a
 * change of sampling rate.
 */
#include <algorithm>
#include <cstddef>
#include <string>

#include "audio/block_reader.h"
#include "audio/frames.h"

namespace quillon {

namespace {

constexpr int kAdtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};

struct AdtsHeader {
    size_t length = 0;  // 0 when the bytes are no frame header
    int rate = 0;
    int blocks = 0;
};

// An ADTS header in the 7 bytes at `p`.
AdtsHeader parseAdts(const unsigned char* p) {
    AdtsHeader h;
    // Bytes without the sync pattern return the header with length 0, which the caller reads as
    // "no frame here".
    if (p[0] != 0xff || (p[1] & 0xf0) != 0xf0 || (p[1] & 0x06) != 0) return h;
    const int rateIndex = (p[2] >> 2) & 0x0f;
    if (rateIndex > 12) return h;
    const size_t header = (p[1] & 1) != 0 ? 7 : 9;  // a CRC follows unless protection is absent
    // The 13-bit frame length spans bytes 3 to 5 and includes the header, so it must exceed 7 or
    // 9.
    const size_t length = static_cast<size_t>((p[3] & 3) << 11 | p[4] << 3 | p[5] >> 5);
    if (length <= header) return h;
    h.length = length;
    h.rate = kAdtsRates[rateIndex];
    // The field stores the block count minus one.
    h.blocks = (p[6] & 3) + 1;
    return h;
}

}  // namespace

AudioFrames WalkAdtsFrames(const std::string& path) {
    AudioFrames result;
    BlockReader reader(path);
    if (!reader.opened()) {
        result.problem = "it cannot be read";
        return result;
    }
    const size_t size = reader.size();
    int rate = 0;
    for (size_t at = 0; at < size;) {
        const size_t left = size - at;
        // Near the end, asks only for the bytes left, so that a short tail can still be examined.
        const unsigned char* p = reader.at(at, std::min<size_t>(left, 7));
        if (p == nullptr) {
            result.problem = "it cannot be read";
            return result;
        }
        const AdtsHeader h = left >= 7 ? parseAdts(p) : AdtsHeader{};
        if (h.length == 0) {
            // Fewer than 7 bytes left that begin like a sync word count as a truncated last frame.
            // Anything else is reported as garbage at that offset.
            const bool syncStart = p[0] == 0xff && (left < 2 || (p[1] & 0xf6) == 0xf0);
            result.problem = left < 7 && syncStart ? "its last frame is cut short"
                                                   : "no ADTS frame at byte " + std::to_string(at);
            return result;
        }
        if (h.length > left) {
            result.problem = "its last frame is cut short";
            return result;
        }
        if (rate != 0 && h.rate != rate) {
            result.problem = "the sampling rate changes at byte " + std::to_string(at);
            return result;
        }
        rate = h.rate;
        result.frames += 1;
        // Each block holds 1024 samples. One block at 44100 Hz adds 1024 / 44100 ≈ 0.0232 seconds.
        result.seconds += h.blocks * 1024.0 / h.rate;
        at += h.length;
    }
    // An empty file gets this problem, since its loop never runs.
    if (result.frames == 0) result.problem = "it holds no audio";
    return result;
}

}  // namespace quillon
