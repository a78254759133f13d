/*
 * Base of voices that turn text into utterances: text is split into sentences and then into parts
 * of at most mostAtOnce, and each part is synthesized and passed to take. take scales the samples
 * by volume, then plays them at once when no WAV is open or appends them to the WAV at 22,050 Hz,
 * resampling whenever the input rate changes. beginSentence and endSentence bracket each sentence
 * to record, when marks are wanted and a WAV is open, the output sample at which its first sound
 * lands.
 */
#include "speech/sentence_voice.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "core/codepage.h"
#include "core/failure.h"
#include "speech/resampler.h"

namespace quillon {

namespace {

constexpr int kOutputRate = 22050;
// A sample this loud is sound, not the quiet around an utterance.
constexpr int kSoundLevel = 300;

}  // namespace

size_t SentenceLength(std::string_view text) {
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '\n') return k + 1;
        if ((c == '.' || c == '?' || c == '!') &&
            (k + 1 == text.size() || text[k + 1] == ' ' || text[k + 1] == '\n'))
            return k + 1;
    }
    return text.size();
}

// Prefers a cut just after . ? ! or ; followed by a space, searching back from most to just past
// half of it; next, just after the last blank at or before most. Example: most 10 in "Hello there
// world" cuts after the blank at 5, giving "Hello ".
size_t TextPartEnd(const std::string& text, size_t most) {
    if (text.size() <= most) return text.size();
    size_t cut = std::string::npos;
    for (size_t k = most; k > most / 2; --k) {
        const char c = text[k - 1];
        if ((c == '.' || c == '?' || c == '!' || c == ';') && text[k] == ' ') {
            cut = k;
            break;
        }
    }
    if (cut == std::string::npos) {
        const size_t blank = text.find_last_of(" \n\r\t", most);
        if (blank != std::string::npos && blank > 0) cut = blank + 1;
    }
    // The last resort cuts at Utf8CharStart(text, most), never below 1, so every call makes
    // progress.
    if (cut == std::string::npos) cut = std::max<size_t>(1, Utf8CharStart(text, most));
    return cut;
}

SentenceVoice::SentenceVoice() = default;

SentenceVoice::~SentenceVoice() {
    try {
        // A destructor must not throw, so any error from the final flush is swallowed.
        CloseStream();  // the resampler's tail belongs in the file
    } catch (...) {
    }
}

void SentenceVoice::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 100);
}

void SentenceVoice::SetRate(int rate) {
    rate_ = std::clamp(rate, -10, 10);
}

void SentenceVoice::OpenWavStream(const std::string& wavPath) {
    CloseStream();
    // The flag stays set while opening, so if Open throws, SpeakText refuses until a later open
    // succeeds.
    streamFailed_ = true;
    wav_.Open(wavPath, kOutputRate);
    resampler_.reset();
    inputRate_ = 0;
    seconds_ = 0;
    streamFailed_ = false;
}

void SentenceVoice::SpeakFile(const std::string& textPath) {
    std::ifstream in(textPath, std::ios::binary);
    if (!in) throw Failure(errors::kFileNotFound, "The file " + textPath + " could not be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SpeakText(text);
}

void SentenceVoice::SpeakText(const std::string& text) {
    if (streamFailed_) throw Failure(errors::kInvalidArgument, "The output stream is not open");
    speakSentences(text);
}

void SentenceVoice::speakSentences(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = at + SentenceLength(std::string_view(text).substr(at));
        const size_t first = text.find_first_not_of(" \n\r\t", at);
        if (first < end) {
            beginSentence(first);
            // The piece from at, leading blanks included, goes through prepared; parts of blanks
            // only are not synthesized.
            std::string rest = prepared(text.substr(at, end - at));
            while (!rest.empty()) {
                const size_t cut = TextPartEnd(rest, mostAtOnce());
                const std::string part = rest.substr(0, cut);
                rest.erase(0, cut);
                if (part.find_first_not_of(" \n\r\t") != std::string::npos) take(synthesize(part));
            }
            endSentence();
        }
        at = end;
    }
}

void SentenceVoice::beginSentence(size_t first) {
    mark_.reset();
    // Marks are recorded only when writing a file; the sample is filled in by endSentence.
    if (marks_ != nullptr && wav_.IsOpen()) {
        mark_ = marks_->size();
        marks_->push_back({first, 0});
    }
    speechStart_.reset();
}

void SentenceVoice::endSentence() {
    if (mark_)
        (*marks_)[*mark_].sample = std::llround(speechStart_.value_or(seconds_) * kOutputRate);
    mark_.reset();
}

void SentenceVoice::take(const Utterance& given) {
    Utterance speech = given;
    // Volume 50 turns a sample of 1,000 into 500; the product is computed in int, so it cannot
    // overflow.
    for (int16_t& sample : speech.samples) sample = static_cast<int16_t>(sample * volume_ / 100);
    if (!wav_.IsOpen()) {
        if (!speech.samples.empty() && !PlaySamples(speech))
            throw Failure(errors::kInvalidArgument, "No audio output to play the speech on");
        return;
    }
    const int rate = speech.rate;
    // An utterance without a positive rate adds nothing to the file.
    if (rate <= 0) return;
    const size_t count = speech.samples.size();
    // An utterance begins with a pause: its speech begins at its first sound.
    if (!speechStart_) {
        for (size_t k = 0; k < count; ++k) {
            if (std::abs(speech.samples[k]) >= kSoundLevel) {
                speechStart_ = seconds_ + static_cast<double>(k) / rate;
                break;
            }
        }
    }
    // seconds_ counts input time before resampling, and it places the marks.
    seconds_ += static_cast<double>(count) / rate;
    // On a rate change the old resampler's held tail is written first so samples stay in order;
    // input already at 22,050 Hz is written with no resampler.
    if (rate != inputRate_) {
        if (resampler_) write(resampler_->flush());
        resampler_.reset();
        if (rate != kOutputRate) resampler_ = std::make_unique<Resampler>(rate, kOutputRate);
        inputRate_ = rate;
    }
    if (resampler_) {
        write(resampler_->process(speech.samples.data(), count));
    } else {
        write(speech.samples);
    }
}

void SentenceVoice::CloseStream() {
    if (!wav_.IsOpen()) return;
    if (resampler_) write(resampler_->flush());
    resampler_.reset();
    wav_.Close();
}

void SentenceVoice::write(const std::vector<int16_t>& samples) {
    wav_.Append(samples.data(), samples.size());
    wav_.Check();
}

}  // namespace quillon
