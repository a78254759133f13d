#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillon {

// Streams 16-bit mono PCM from one sample rate to another with libsoxr.
class Resampler {
  public:
    Resampler(double fromRate, double toRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Takes samples and returns those ready so far.
    std::vector<int16_t> process(const int16_t* samples, size_t count);
    // The samples still held back; the stream then ends.
    std::vector<int16_t> flush();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillon
