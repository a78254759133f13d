/*
 * Encodes one piece of 16-bit mono speech into AAC in ADTS frames, written straight to a file
 * descriptor. The samples from ReadSpeech are scaled to floats and fed to libavcodec's AAC encoder
 * one frame at a time. Each packet that comes out goes to libavformat's ADTS muxer, whose I/O
 * context writes through writeOut. The deleters free each libav object on every return, and Output
 * keeps the first write error so it can be reported by its errno.
 */
#include "encoder/aac_encoding.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "encoder/wav_speech.h"

namespace quillon {

namespace {

// The same rate sets the coder, its time base and every frame, so a timestamp counts samples.
constexpr int kRate = 22050;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
// The custom I/O context and its buffer are freed here, before the format context. pb->buffer is
// freed rather than the pointer first allocated, because the I/O context may swap in a buffer of
// its own.
struct FormatFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb != nullptr) {
            av_freep(&f->pb->buffer);
            avio_context_free(&f->pb);
        }
        avformat_free_context(f);
    }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

struct Output {
    int fd;
    int error = 0;  // errno of the first write that failed
};

// Writes the whole block, retrying after EINTR. A write of zero bytes is recorded as EIO, so
// out->error is never 0 after a failure.
int writeOut(void* opaque, uint8_t* data, int size) {
    auto* out = static_cast<Output*>(opaque);
    for (int done = 0; done < size;) {
        const ssize_t n = ::write(out->fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out->error = n < 0 ? errno : EIO;
            return AVERROR(out->error);
        }
        done += static_cast<int>(n);
    }
    return size;
}

}  // namespace

std::string AacEncoderVersion() {
    return std::string(LIBAVCODEC_IDENT) + " aac " + av_version_info();
}

Problem EncodeAacPiece(int wavFd, int outFd, int bitRate) {
    std::vector<int16_t> samples;
    if (Problem wrong = ReadSpeech(wavFd, samples)) return wrong;
    const size_t count = samples.size();

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) return "no AAC encoder in libavcodec";
    std::unique_ptr<AVCodecContext, CodecFree> coder(avcodec_alloc_context3(codec));
    coder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    coder->sample_rate = kRate;
    coder->time_base = {1, kRate};
    av_channel_layout_default(&coder->ch_layout, 1);
    coder->bit_rate = bitRate;
    // The fast coder encodes about five times as fast as the default one, and
    // mono speech at 22,050 Hz is clear with it at 32 kb/s.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "aac_coder", "fast", 0);
    int status = avcodec_open2(coder.get(), codec, &options);
    av_dict_free(&options);
    if (status < 0) return "the AAC encoder cannot start: " + avError(status);

    AVFormatContext* made = nullptr;
    status = avformat_alloc_output_context2(&made, nullptr, "adts", nullptr);
    if (status < 0 || made == nullptr) return "no ADTS writer in libavformat: " + avError(status);
    std::unique_ptr<AVFormatContext, FormatFree> adts(made);
    Output out{outFd};
    constexpr int kBuffer = 1 << 16;
    // Until avio_alloc_context succeeds the buffer belongs to no one and is freed by hand; after
    // that FormatFree frees it through pb.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    adts->pb = avio_alloc_context(buffer, kBuffer, 1, &out, nullptr, writeOut, nullptr);
    if (adts->pb == nullptr) {
        av_free(buffer);
        return "no memory for the AAC audio";
    }
    AVStream* stream = avformat_new_stream(adts.get(), nullptr);
    if (stream == nullptr) return "no memory for the AAC audio";
    avcodec_parameters_from_context(stream->codecpar, coder.get());
    stream->time_base = coder->time_base;
    // When a write has failed, libav's code only echoes that failure, so the saved errno is given
    // instead.
    auto failed = [&](const char* what, int code) -> Problem {
        if (out.error != 0)
            return "cannot write the AAC audio: " + std::string(std::strerror(out.error));
        return std::string(what) + ": " + avError(code);
    };
    if ((status = avformat_write_header(adts.get(), nullptr)) < 0)
        return failed("cannot begin the AAC audio", status);

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // EAGAIN means the coder wants more input and EOF means it is flushed; both end a drain
    // without error. Packets are rescaled because write_header may change the stream's time base.
    auto drain = [&]() -> int {
        for (;;) {
            int got = avcodec_receive_packet(coder.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
            if (got < 0) return got;
            av_packet_rescale_ts(packet.get(), coder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((got = av_write_frame(adts.get(), packet.get())) < 0) return got;
            av_packet_unref(packet.get());
        }
    };
    // 1024 is used when the coder states no frame size. For example, 2,500 samples go as frames of
    // 1024, 1024 and 452.
    const size_t frameSize = coder->frame_size > 0 ? static_cast<size_t>(coder->frame_size) : 1024;
    for (size_t at = 0; at < count; at += frameSize) {
        const size_t n = count - at < frameSize ? count - at : frameSize;
        av_frame_unref(frame.get());
        frame->nb_samples = static_cast<int>(n);
        frame->format = coder->sample_fmt;
        frame->sample_rate = kRate;
        av_channel_layout_copy(&frame->ch_layout, &coder->ch_layout);
        if ((status = av_frame_get_buffer(frame.get(), 0)) < 0)
            return failed("no memory for the speech", status);
        auto* to = reinterpret_cast<float*>(frame->data[0]);
        // Scales to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
        for (size_t k = 0; k < n; ++k) to[k] = samples[at + k] * (1.0f / 32768.0f);
        // With a time base of 1/22050, the index of the first sample is the frame's timestamp.
        frame->pts = static_cast<int64_t>(at);
        if ((status = avcodec_send_frame(coder.get(), frame.get())) < 0 || (status = drain()) < 0)
            return failed("cannot encode the speech", status);
    }
    // A null frame flushes the frames the coder still holds, and the final drain writes their
    // packets.
    if ((status = avcodec_send_frame(coder.get(), nullptr)) < 0 || (status = drain()) < 0)
        return failed("cannot encode the speech", status);
    if ((status = av_write_trailer(adts.get())) < 0)
        return failed("cannot end the AAC audio", status);
    // avio_flush reports nothing, so a failed write of the last buffered bytes shows only in
    // out.error.
    avio_flush(adts->pb);
    if (out.error != 0)
        return "cannot write the AAC audio: " + std::string(std::strerror(out.error));
    return {};
}

}  // namespace quillon
