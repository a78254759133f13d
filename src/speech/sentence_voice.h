#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/speech_engine.h"
#include "speech/wav_file.h"

namespace quillon {

class Resampler;

// One utterance's speech at the engine's own sample rate.
struct Utterance {
    std::vector<int16_t> samples;
    int rate = 0;
};

// How long a text's first sentence is, as these engines speak it as an
// utterance: through its . ? ! before a blank or the end, or through its line
// break.
size_t SentenceLength(std::string_view text);

// Plays speech on the default audio output; false when there is none.
bool PlaySamples(const Utterance& speech);

// A voice of an engine that speaks an utterance at a time (Flite, Festival,
// Piper): each sentence is an utterance of its own, as these engines read a
// file, so its mark is where its first sound is. The speech is scaled by the
// volume (100 the voice's own loudness, as with espeak-ng's amplitude) and
// resampled to 22,050 Hz with libsoxr.
class SentenceVoice : public SpeechVoice {
  public:
    SentenceVoice();
    ~SentenceVoice() override;
    void SetVolume(int volume) override;
    void SetRate(int rate) override;
    void OpenWavStream(const std::string& wavPath) override;
    void SpeakFile(const std::string& textPath) override;
    void SpeakText(const std::string& text) override;
    void CloseStream() override;

  protected:
    int volume() const { return volume_; }
    int rate() const { return rate_; }
    // The text of a sentence (or of part of a long one), spoken.
    virtual Utterance synthesize(const std::string& text) = 0;
    // The sentence as the engine should be given it (words for signs it would
    // pass over, another character set).
    virtual std::string prepared(const std::string& sentence) { return sentence; }
    // The most text the engine takes at once; a longer sentence goes in parts.
    virtual size_t mostAtOnce() const { return 4 * 1024; }
    // Speaks the sentences of `text`, each between beginSentence (with its
    // first byte in `text`) and endSentence: by default each part of a
    // sentence synthesized as an utterance and taken in turn.
    virtual void speakSentences(const std::string& text);
    void beginSentence(size_t first);
    // Adds speech to the stream (or plays it), its first sound noted for the
    // sentence's mark.
    void take(const Utterance& speech);
    void endSentence();

  private:
    void write(const std::vector<int16_t>& samples);

    int volume_ = 100;
    int rate_ = 0;
    WavFile wav_;
    bool streamFailed_ = false;
    std::unique_ptr<Resampler> resampler_;
    int inputRate_ = 0;
    double seconds_ = 0;                 // of speech taken; the resampler's output lags it
    std::optional<double> speechStart_;  // of the sentence being spoken
    std::optional<size_t> mark_;         // its mark among the marks
};

// Where a text of at most `most` bytes ends: after a sentence when there is
// one in the second half, else at the last blank, else before a character's
// first byte.
size_t TextPartEnd(const std::string& text, size_t most);

}  // namespace quillon
