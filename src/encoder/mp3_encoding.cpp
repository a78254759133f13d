#include "encoder/mp3_encoding.h"

#include <lame/lame.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "encoder/wav_speech.h"

namespace quillon {

namespace {

struct LameClose {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// Whole, or false with errno set.
bool writeAt(int fd, const unsigned char* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

}  // namespace

std::string Mp3EncoderVersion() {
    return std::string("LAME ") + get_lame_version();
}

Problem EncodeMp3Piece(int wavFd, int outFd) {
    std::vector<int16_t> samples;
    if (Problem wrong = ReadSpeech(wavFd, samples)) return wrong;
    std::unique_ptr<lame_global_flags, LameClose> lame(lame_init());
    if (!lame) return "no memory for the MP3 encoder";
    // lame -h on such a WAV: its rate and one channel, quality 2, and every
    // other setting the program's own default.
    lame_set_in_samplerate(lame.get(), 22050);
    lame_set_num_channels(lame.get(), 1);
    lame_set_quality(lame.get(), 2);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) return "the MP3 encoder cannot start";

    // The encoder's worst case for a block: 1.25 times its samples and 7,200 bytes.
    constexpr int kBlock = 1 << 16;
    std::vector<unsigned char> mp3(kBlock * 5 / 4 + 7200);
    off_t at = 0;
    auto put = [&](int made) -> Problem {
        if (made < 0) return "the MP3 encoder failed (" + std::to_string(made) + ")";
        if (!writeAt(outFd, mp3.data(), static_cast<size_t>(made), at))
            return "cannot write the MP3: " + std::string(std::strerror(errno));
        at += made;
        return {};
    };
    for (size_t from = 0; from < samples.size(); from += kBlock) {
        const int n = static_cast<int>(std::min<size_t>(kBlock, samples.size() - from));
        if (Problem failed = put(lame_encode_buffer(lame.get(), samples.data() + from, nullptr, n,
                                                    mp3.data(), static_cast<int>(mp3.size()))))
            return failed;
    }
    if (Problem failed =
            put(lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size()))))
        return failed;
    // The first frame was kept for the LAME tag, which only the whole audio can fill.
    unsigned char tag[4096];
    const size_t tagged = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagged > sizeof tag) return "the MP3's LAME tag is too large";
    if (tagged > 0 && !writeAt(outFd, tag, tagged, 0))
        return "cannot write the MP3: " + std::string(std::strerror(errno));
    return {};
}

}  // namespace quillon
