// Speech played on the default audio output through Flite's audio code, which
// every engine that speaks an utterance at a time shares.
extern "C" {
#include <flite/flite.h>
}

#include <algorithm>
#include <memory>

#include "speech/sentence_voice.h"

namespace quillon {

bool PlaySamples(const Utterance& speech) {
    std::unique_ptr<cst_wave, void (*)(cst_wave*)> wave(new_wave(), delete_wave);
    cst_wave_resize(wave.get(), static_cast<int>(speech.samples.size()), 1);
    wave->sample_rate = speech.rate;
    std::copy(speech.samples.begin(), speech.samples.end(), wave->samples);
    return play_wave(wave.get()) == CST_OK_FORMAT;
}

}  // namespace quillon
