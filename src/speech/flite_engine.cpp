/*
 * Speaks with four built-in Flite voices, whose keys, descriptions, languages and naturalness come
 * from a fixed table. FliteEngine answers every voice query from that table. FliteVoice keeps only
 * a table index and passes each sentence through FliteWordsForSigns before synthesis. Each voice's
 * library is opened and its voice registered on first use. Every synthesis runs under one mutex
 * with an error jump set, so a libflite error becomes a failure instead of ending the process.
 */
#include "speech/flite_engine.h"

#include <dlfcn.h>

extern "C" {
#include <flite/flite.h>
#include <flite/flite_version.h>
}

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <fstream>
#include <mutex>
#include <optional>

#include "core/codepage.h"
#include "core/failure.h"
#include "core/text.h"
#include "speech/espeak_engine.h"
#include "speech/sentence_voice.h"
#include "system/process.h"

namespace quillon {

namespace {

struct FliteVoiceKind {
    const char* key;
    const char* description;
    const char* library;  // loaded only when the voice speaks: a speech worker
                          // for another voice starts without its weight
    const char* language;
    int naturalness;  // clustergen voices 3, the diphone voice 2
};

// The part of each key after "flite:" names the library's registration function, as voiceAt
// derives it.
const FliteVoiceKind kVoices[] = {
    {"flite:cmu_us_slt", "English (US) slt \u2014 Flite", "libflite_cmu_us_slt.so.1", "en-US", 3},
    {"flite:cmu_us_rms", "English (US) rms \u2014 Flite", "libflite_cmu_us_rms.so.1", "en-US", 3},
    {"flite:cmu_us_awb", "English (Scotland) awb \u2014 Flite", "libflite_cmu_us_awb.so.1",
     "en-GB", 3},
    {"flite:cmu_us_kal16", "English (US) kal16 \u2014 Flite", "libflite_cmu_us_kal16.so.1",
     "en-US", 2},
};
constexpr int kVoiceCount = static_cast<int>(sizeof kVoices / sizeof kVoices[0]);

// libflite keeps global state and changes a voice's features while it speaks:
// one synthesis at a time.
std::mutex g_flite;

// Its static state is used only under g_flite, which synthesize holds. A voice whose library or
// registration function is missing stays null, so it is looked up again on the next call.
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
        // Skipping the six characters of "flite:" turns "flite:cmu_us_slt" into
        // "register_cmu_us_slt".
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
    // The earlier jump target is saved and restored, so an outer handler is back in place once
    // this call returns.
    jmp_buf* before = cst_errjmp;
    cst_errjmp = &here;
    cst_wave* wave = nullptr;
    // After an error jump, setjmp returns nonzero and wave keeps its nullptr, which the caller
    // treats as failure.
    if (setjmp(here) == 0) wave = flite_text_to_wave(text, voice);
    cst_errjmp = before;
    return wave;
}

}  // namespace

std::string FliteVersion() {
    return FLITE_PROJECT_VERSION;
}

// The text is scanned byte by byte, matching each sign as its UTF-8 bytes and copying any other
// byte unchanged: "5€ & 3£" becomes "5 euros   and  3 pounds ".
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

class FliteVoice : public SentenceVoice {
  public:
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

  protected:
    std::string prepared(const std::string& sentence) override {
        return FliteWordsForSigns(sentence);
    }

    Utterance synthesize(const std::string& text) override {
        // delete_wave releases the wave on every path out, including the throws below.
        std::unique_ptr<cst_wave, void (*)(cst_wave*)> wave(nullptr, delete_wave);
        {
            // The lock covers the voice lookup, the stretch written into the shared voice's
            // features and the synthesis, so one caller's stretch cannot reach another caller's
            // speech.
            std::lock_guard<std::mutex> lock(g_flite);
            cst_voice* voice = voiceAt(index_);
            flite_feat_set_float(voice->features, "duration_stretch",
                                 static_cast<float>(FliteDurationStretch(rate())));
            wave.reset(synthesizeGuarded(text.c_str(), voice));
        }
        if (!wave) throw Failure(errors::kInvalidArgument, "The Flite voice could not speak");
        Utterance speech;
        const int count = cst_wave_num_samples(wave.get());
        const short* samples = cst_wave_samples(wave.get());
        speech.samples.assign(samples, samples + count);
        speech.rate = cst_wave_sample_rate(wave.get());
        return speech;
    }

  private:
    int index_ = 0;
};

}  // namespace

double FliteDurationStretch(int rate) {
    return static_cast<double>(EspeakSpeedForRate(0)) / EspeakSpeedForRate(rate);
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

std::string FliteEngine::VoiceLanguage(int index) {
    VoiceDescription(index);  // throws for a voice that is not there
    return kVoices[index].language;
}

int FliteEngine::VoiceNaturalness(int index) {
    VoiceDescription(index);
    return kVoices[index].naturalness;
}

int FliteEngine::VoiceForLanguage(const std::string& languageTag) {
    // English only: its most natural voice of the region asked for, else of any.
    const std::string wanted = LowerAscii(languageTag);
    // A tag with no "-" is its own main language, so "en" passes and "de" gives -1.
    if (wanted.substr(0, wanted.find('-')) != "en") return -1;
    int best = -1;
    for (int k = 0; k < kVoiceCount; ++k) {
        const bool region = LowerAscii(kVoices[k].language) == wanted;
        // Asked "en-gb", awb scores 7 against 6 for slt and rms and wins; asked "en-us", slt and
        // rms both score 7, and the strict comparison keeps slt; asked "en", no region matches, so
        // slt wins with 6.
        const int score = kVoices[k].naturalness * 2 + (region ? 1 : 0);
        const int bestScore =
            best < 0 ? 0
                     : kVoices[best].naturalness * 2 +
                           (LowerAscii(kVoices[best].language) == wanted ? 1 : 0);
        if (score > bestScore) best = k;
    }
    return best;
}

std::unique_ptr<SpeechVoice> FliteEngine::CreateVoice() {
    // A new voice starts at index 0, the first voice in the table.
    return std::make_unique<FliteVoice>();
}

}  // namespace quillon
