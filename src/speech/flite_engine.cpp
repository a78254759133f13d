#include "speech/flite_engine.h"

#include <dlfcn.h>

extern "C" {
#include <flite/flite.h>
#include <flite/flite_version.h>
#include <soxr.h>
}

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <fstream>
#include <mutex>
#include <optional>

#include "core/codepage.h"
#include "core/failure.h"
#include "speech/espeak_engine.h"
#include "speech/wav_file.h"
#include "system/process.h"

namespace quillon {

namespace {

constexpr int kOutputRate = 22050;
// A sample this loud is sound, not the quiet around an utterance.
constexpr int kSoundLevel = 300;
// Text handed to Flite at a time: its speech is held whole in memory.
constexpr size_t kSpeakPiece = 4 * 1024;

struct FliteVoiceKind {
    const char* key;
    const char* description;
    const char* library;  // loaded only when the voice speaks: a speech worker
                          // for another voice starts without its weight
};

const FliteVoiceKind kVoices[] = {
    {"flite:cmu_us_slt", "English (US) slt \u2014 Flite", "libflite_cmu_us_slt.so.1"},
    {"flite:cmu_us_rms", "English (US) rms \u2014 Flite", "libflite_cmu_us_rms.so.1"},
    {"flite:cmu_us_awb", "English (Scotland) awb \u2014 Flite", "libflite_cmu_us_awb.so.1"},
    {"flite:cmu_us_kal16", "English (US) kal16 \u2014 Flite", "libflite_cmu_us_kal16.so.1"},
};
constexpr int kVoiceCount = static_cast<int>(sizeof kVoices / sizeof kVoices[0]);

// libflite keeps global state and changes a voice's features while it speaks:
// one synthesis at a time.
std::mutex g_flite;

cst_voice* voiceAt(int index) {
    static cst_voice* registered[kVoiceCount] = {};
    static bool initialized = false;
    if (!initialized) {
        flite_init();
        initialized = true;
    }
    if (registered[index] == nullptr) {
        // Kept loaded for the life of the program, as a voice linked in would be.
        void* library = ::dlopen(kVoices[index].library, RTLD_NOW | RTLD_LOCAL);
        using Registration = cst_voice* (*)(const char*);
        const std::string name = std::string("register_") + (kVoices[index].key + 6);
        auto registration = library != nullptr
                                ? reinterpret_cast<Registration>(::dlsym(library, name.c_str()))
                                : nullptr;
        if (registration != nullptr) registered[index] = registration(nullptr);
    }
    if (registered[index] == nullptr) {
        throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    }
    return registered[index];
}

// libflite ends the process on an internal error unless it has somewhere to jump.
// Nothing with a destructor lives between the setjmp and the library call.
cst_wave* synthesizeGuarded(const char* text, cst_voice* voice) {
    jmp_buf here;
    jmp_buf* before = cst_errjmp;
    cst_errjmp = &here;
    cst_wave* wave = nullptr;
    if (setjmp(here) == 0) wave = flite_text_to_wave(text, voice);
    cst_errjmp = before;
    return wave;
}

// Where a piece of text may end: after a sentence when there is one in the
// second half, else at the last blank, else before a character's first byte.
size_t pieceEnd(const std::string& text) {
    if (text.size() <= kSpeakPiece) return text.size();
    size_t cut = std::string::npos;
    for (size_t k = kSpeakPiece; k > kSpeakPiece / 2; --k) {
        const char c = text[k - 1];
        if ((c == '.' || c == '?' || c == '!' || c == ';') && text[k] == ' ') {
            cut = k;
            break;
        }
    }
    if (cut == std::string::npos) {
        const size_t blank = text.find_last_of(" \n\r\t", kSpeakPiece);
        if (blank != std::string::npos && blank > 0) cut = blank + 1;
    }
    if (cut == std::string::npos) {
        cut = std::max<size_t>(1, Utf8CharStart(text, kSpeakPiece));
    }
    return cut;
}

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

std::string FliteVersion() {
    return FLITE_PROJECT_VERSION;
}

std::string FliteWordsForSigns(const std::string& text) {
    // Flite says % $ + = itself; these it would pass over in silence.
    static const std::pair<const char*, const char*> kSigns[] = {
        {"\u20AC", " euros "},         {"\u00A3", " pounds "},    {"\u00A5", " yen "},
        {"\u00A2", " cents "},         {"\u00B0", " degrees "},   {"\u00A7", " section "},
        {"\u2212", " minus "},         {"\u00D7", " times "},     {"\u00F7", " divided by "},
        {"\u00B1", " plus or minus "}, {"\u2030", " per mille "}, {"&", " and "}};
    std::string out;
    out.reserve(text.size());
    for (size_t k = 0; k < text.size();) {
        bool replaced = false;
        for (const auto& [sign, words] : kSigns) {
            const size_t n = std::char_traits<char>::length(sign);
            if (text.compare(k, n, sign) == 0) {
                out += words;
                k += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[k++];
    }
    return out;
}

namespace {

class FliteVoice : public SpeechVoice {
  public:
    ~FliteVoice() override {
        try {
            CloseStream();  // the resampler's tail belongs in the file
        } catch (...) {
        }
    }

    void SelectVoice(int index) override {
        if (index < 0 || index >= kVoiceCount) {
            throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
        }
        index_ = index;
    }
    bool SelectVoiceByKey(const std::string& key) override {
        for (int k = 0; k < kVoiceCount; ++k) {
            if (key == kVoices[k].key) {
                index_ = k;
                return true;
            }
        }
        return false;
    }
    void SetVolume(int volume) override { volume_ = std::clamp(volume, 0, 100); }
    void SetRate(int rate) override { rate_ = std::clamp(rate, -10, 10); }

    void OpenWavStream(const std::string& wavPath) override {
        CloseStream();
        streamFailed_ = true;
        wav_.Open(wavPath, kOutputRate);
        resampler_.reset();
        inputRate_ = 0;
        seconds_ = 0;
        streamFailed_ = false;
    }

    void SpeakFile(const std::string& textPath) override {
        std::ifstream in(textPath, std::ios::binary);
        if (!in)
            throw Failure(errors::kFileNotFound, "The file " + textPath + " could not be read");
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        SpeakText(text);
    }

    // Flite reads a text file an utterance (a sentence) at a time; so does this,
    // so each sentence's speech begins where its mark says.
    void SpeakText(const std::string& text) override {
        if (streamFailed_) throw Failure(errors::kInvalidArgument, "The output stream is not open");
        for (size_t at = 0; at < text.size();) {
            const size_t end = at + SentenceLength(std::string_view(text).substr(at));
            const size_t first = text.find_first_not_of(" \n\r\t", at);
            if (first < end) {
                const size_t mark = marks_ != nullptr && wav_.IsOpen() ? marks_->size() : 0;
                if (marks_ != nullptr && wav_.IsOpen()) marks_->push_back({first, 0});
                speechStart_.reset();
                std::string rest = FliteWordsForSigns(text.substr(at, end - at));
                while (!rest.empty()) {
                    const size_t cut = pieceEnd(rest);
                    speakPiece(rest.substr(0, cut));
                    rest.erase(0, cut);
                }
                if (marks_ != nullptr && wav_.IsOpen())
                    (*marks_)[mark].sample =
                        std::llround(speechStart_.value_or(seconds_) * kOutputRate);
            }
            at = end;
        }
    }

    void CloseStream() override {
        if (!wav_.IsOpen()) return;
        if (resampler_) write(resampler_->flush());
        resampler_.reset();
        wav_.Close();
    }

  private:
    void speakPiece(const std::string& piece) {
        if (piece.find_first_not_of(" \n\r\t") == std::string::npos) return;
        std::unique_ptr<cst_wave, void (*)(cst_wave*)> wave(nullptr, delete_wave);
        {
            std::lock_guard<std::mutex> lock(g_flite);
            cst_voice* voice = voiceAt(index_);
            flite_feat_set_float(voice->features, "duration_stretch",
                                 static_cast<float>(FliteDurationStretch(rate_)));
            wave.reset(synthesizeGuarded(piece.c_str(), voice));
        }
        if (!wave) throw Failure(errors::kInvalidArgument, "The Flite voice could not speak");
        const int count = cst_wave_num_samples(wave.get());
        short* samples = cst_wave_samples(wave.get());
        // 100 is the voice's own loudness, as with espeak-ng's amplitude.
        for (int k = 0; k < count; ++k) samples[k] = static_cast<short>(samples[k] * volume_ / 100);
        if (!wav_.IsOpen()) {
            if (count > 0 && play_wave(wave.get()) != CST_OK_FORMAT) {
                throw Failure(errors::kInvalidArgument, "No audio output to play the speech on");
            }
            return;
        }
        const int rate = cst_wave_sample_rate(wave.get());
        if (rate > 0) {
            // An utterance begins with a pause: its speech begins at its first sound.
            if (!speechStart_) {
                for (int k = 0; k < count; ++k) {
                    if (std::abs(samples[k]) >= kSoundLevel) {
                        speechStart_ = seconds_ + static_cast<double>(k) / rate;
                        break;
                    }
                }
            }
            seconds_ += static_cast<double>(count) / rate;
        }
        if (rate != inputRate_) {
            if (resampler_) write(resampler_->flush());
            resampler_.reset();
            if (rate != kOutputRate) resampler_ = std::make_unique<Resampler>(rate, kOutputRate);
            inputRate_ = rate;
        }
        if (resampler_) {
            write(resampler_->process(samples, static_cast<size_t>(count)));
        } else {
            wav_.Append(samples, static_cast<size_t>(count));
            wav_.Check();
        }
    }

    void write(const std::vector<int16_t>& samples) {
        wav_.Append(samples.data(), samples.size());
        wav_.Check();
    }

    int index_ = 0;
    int volume_ = 100;
    int rate_ = 0;
    WavFile wav_;
    bool streamFailed_ = false;
    std::unique_ptr<Resampler> resampler_;
    int inputRate_ = 0;
    double seconds_ = 0;                 // of speech written; the resampler's output lags it
    std::optional<double> speechStart_;  // of the sentence being spoken
};

}  // namespace

double FliteDurationStretch(int rate) {
    return static_cast<double>(EspeakSpeedForRate(0)) / EspeakSpeedForRate(rate);
}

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
        std::vector<int16_t> buffer(static_cast<size_t>(std::ceil((count - used) * state_->ratio)) +
                                    256);
        size_t taken = 0;
        size_t made = 0;
        const soxr_error_t error = soxr_process(state_->soxr, samples + used, count - used, &taken,
                                                buffer.data(), buffer.size(), &made);
        if (error != nullptr) throw Failure(errors::kInvalidArgument, error);
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(made));
        used += taken;
        if (taken == 0 && made == 0) break;
    }
    return out;
}

std::vector<int16_t> Resampler::flush() {
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(4096);
    for (;;) {
        size_t made = 0;
        const soxr_error_t error =
            soxr_process(state_->soxr, nullptr, 0, nullptr, buffer.data(), buffer.size(), &made);
        if (error != nullptr) throw Failure(errors::kInvalidArgument, error);
        if (made == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(made));
    }
    return out;
}

int FliteEngine::VoiceCount() {
    return kVoiceCount;
}

std::string FliteEngine::VoiceDescription(int index) {
    if (index < 0 || index >= kVoiceCount) {
        throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
    }
    return kVoices[index].description;
}

std::string FliteEngine::VoiceKey(int index) {
    VoiceDescription(index);  // throws for a voice that is not there
    return kVoices[index].key;
}

std::unique_ptr<SpeechVoice> FliteEngine::CreateVoice() {
    return std::make_unique<FliteVoice>();
}

}  // namespace quillon
