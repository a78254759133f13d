/*
 * Wraps one libsoxr stream that converts 16-bit mono samples at high quality and without dither.
 * State hides the soxr handle and the ratio of output to input rate, which sizes the output
 * buffers. process may be called many times on one stream, and flush drains what the filter still
 * holds and ends it.
 */
#include "speech/resampler.h"

#include <soxr.h>

#include <cmath>
#include <string>

#include "core/failure.h"

namespace quillon {

struct Resampler::State {
    soxr_t soxr = nullptr;
    double ratio = 1;
};

Resampler::Resampler(double fromRate, double toRate) : state_(std::make_unique<State>()) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;  // silence stays silence, as with espeak-ng
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    state_->soxr = soxr_create(fromRate, toRate, 1, &error, &io, &quality, nullptr);
    // Example: 16,000 Hz to 22,050 Hz gives a ratio of 1.378125 outputs per input sample.
    state_->ratio = toRate / fromRate;
    if (error != nullptr || state_->soxr == nullptr) {
        throw Failure(errors::kInvalidArgument,
                      std::string("Resampler: ") + (error != nullptr ? error : "no memory"));
    }
}

Resampler::~Resampler() {
    if (state_->soxr != nullptr) soxr_delete(state_->soxr);
}

std::vector<int16_t> Resampler::process(const int16_t* samples, size_t count) {
    std::vector<int16_t> out;
    size_t used = 0;
    while (used < count) {
        // Room for the expected output plus 256 spare; 1,000 samples at ratio 1.378125 need
        // ceil(1378.125) = 1,379, so 1,635 slots.
        std::vector<int16_t> buffer(static_cast<size_t>(std::ceil((count - used) * state_->ratio)) +
                                    256);
        size_t taken = 0;
        size_t made = 0;
        const soxr_error_t error = soxr_process(state_->soxr, samples + used, count - used, &taken,
                                                buffer.data(), buffer.size(), &made);
        if (error != nullptr) throw Failure(errors::kInvalidArgument, error);
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(made));
        used += taken;
        // Stops the loop when soxr neither takes input nor makes output, so it cannot spin without
        // progress.
        if (taken == 0 && made == 0) break;
    }
    return out;
}

std::vector<int16_t> Resampler::flush() {
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(4096);
    for (;;) {
        size_t made = 0;
        // Null input tells soxr the input has ended; it is called until it makes nothing, in
        // chunks of up to 4,096 samples.
        const soxr_error_t error =
            soxr_process(state_->soxr, nullptr, 0, nullptr, buffer.data(), buffer.size(), &made);
        if (error != nullptr) throw Failure(errors::kInvalidArgument, error);
        if (made == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(made));
    }
    return out;
}

}  // namespace quillon
