#include "speech/espeak_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "core/codepage.h"
#include "core/failure.h"
#include "core/text.h"
#include "speech/wav_file.h"
#include "system/process.h"

namespace quillon {

namespace {

constexpr size_t kSpeakPiece = 64 * 1024;

std::string statusText(espeak_ng_STATUS status) {
    char buffer[512] = {0};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return buffer[0] != 0 ? std::string(buffer) : "Speech engine error " + std::to_string(status);
}

// Where synthesized samples go while a Synthesize call runs; libespeak-ng is one
// global engine and is only ever used from one thread.
WavFile* g_sink = nullptr;

// Where the words of the text being synthesized go as marks: the engine counts
// a word's place in characters from 1 and its sample from the call's start.
struct MarkTarget {
    std::vector<SpeechMark>* marks = nullptr;
    std::vector<size_t> charStarts;  // each character's first byte in the call's text
    size_t byteBase = 0;             // the call's text in the whole text spoken
    int64_t sampleBase = 0;          // the samples written before the call
};
MarkTarget g_markTarget;

int synthCallback(short* samples, int count, espeak_EVENT* events) {
    if (g_markTarget.marks != nullptr) {
        for (espeak_EVENT* e = events; e != nullptr && e->type != espeakEVENT_LIST_TERMINATED;
             ++e) {
            if (e->type != espeakEVENT_WORD || e->text_position < 1) continue;
            const auto index = static_cast<size_t>(e->text_position - 1);
            if (index >= g_markTarget.charStarts.size()) continue;
            g_markTarget.marks->push_back(
                {g_markTarget.byteBase + g_markTarget.charStarts[index],
                 g_markTarget.sampleBase + static_cast<int64_t>(e->sample)});
        }
    }
    if (samples != nullptr && count > 0 && g_sink != nullptr) {
        g_sink->Append(samples, static_cast<size_t>(count));
    }
    return 0;  // a worker that must stop is ended whole
}

// libespeak-ng is one global engine: the speech of a conversion runs on its own
// thread while the window may read the voice list, so every use holds this.
std::recursive_mutex g_engineLock;
using EngineLock = std::lock_guard<std::recursive_mutex>;

// Output mode currently set up in the engine: 0 none, 1 to memory, 2 to audio.
int g_outputMode = 0;

void ensureEngine(int mode) {
    static bool initialized = false;
    static bool failed = false;
    if (failed) throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    if (!initialized) {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK) {
            failed = true;
            throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
        }
        espeak_SetSynthCallback(synthCallback);
        initialized = true;
    }
    if (mode != 0 && mode != g_outputMode) {
        const espeak_ng_OUTPUT_MODE outputMode =
            mode == 2 ? static_cast<espeak_ng_OUTPUT_MODE>(ENOUTPUT_MODE_SYNCHRONOUS |
                                                           ENOUTPUT_MODE_SPEAK_AUDIO)
                      : ENOUTPUT_MODE_SYNCHRONOUS;
        const espeak_ng_STATUS status = espeak_ng_InitializeOutput(outputMode, 0, nullptr);
        if (status != ENS_OK) {
            g_outputMode = 0;
            throw Failure(errors::kInvalidArgument, statusText(status));
        }
        g_outputMode = mode;
    }
}

std::vector<VoiceEntry> engineVoices() {
    std::vector<VoiceEntry> voices;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list != nullptr && list[i] != nullptr; ++i) {
        VoiceEntry entry;
        entry.name = list[i]->name != nullptr ? list[i]->name : "";
        entry.identifier = list[i]->identifier != nullptr ? list[i]->identifier : entry.name;
        // languages: a priority byte, a NUL-terminated tag, repeated; ends with a zero byte
        for (const char* p = list[i]->languages; p != nullptr && *p != 0;) {
            const int priority = static_cast<unsigned char>(*p);
            const std::string tag = p + 1;
            entry.languages.emplace_back(priority, LowerAscii(tag));
            p += tag.size() + 2;
        }
        voices.push_back(std::move(entry));
    }
    return voices;
}

// The engine's voices in the program's order, as last read.
std::vector<VoiceEntry> g_voices;
bool g_voicesRead = false;

const std::vector<VoiceEntry>& orderedVoices() {
    if (!g_voicesRead) {
        ensureEngine(0);
        g_voices = OrderVoicesForLanguage(engineVoices(), UserLanguageTag());
        g_voicesRead = true;
    }
    return g_voices;
}

class EspeakVoice : public SpeechVoice {
  public:
    void SelectVoice(int index) override {
        EngineLock lock(g_engineLock);
        const auto& voices = orderedVoices();
        if (index < 0 || index >= static_cast<int>(voices.size())) {
            throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
        }
        identifier_ = voices[static_cast<size_t>(index)].identifier;
    }
    // The engine finds the voice by its identifier; one it does not have fails
    // the speech with the engine's own words.
    bool SelectVoiceByKey(const std::string& key) override {
        constexpr std::string_view kPrefix = "espeak-ng:";
        if (key.size() <= kPrefix.size() || key.compare(0, kPrefix.size(), kPrefix) != 0)
            return false;
        identifier_ = key.substr(kPrefix.size());
        return true;
    }
    void SetVolume(int volume) override { volume_ = std::clamp(volume, 0, 100); }
    void SetRate(int rate) override { rate_ = std::clamp(rate, -10, 10); }

    void OpenWavStream(const std::string& wavPath) override {
        EngineLock lock(g_engineLock);
        CloseStream();
        streamFailed_ = true;
        ensureEngine(1);
        wav_.Open(wavPath, espeak_ng_GetSampleRate());
        streamFailed_ = false;
    }

    void SpeakFile(const std::string& textPath) override {
        EngineLock lock(g_engineLock);
        std::ifstream in(textPath, std::ios::binary);
        if (!in)
            throw Failure(errors::kFileNotFound, "The file " + textPath + " could not be read");
        prepare();
        // The chunk files are UTF-8. Spoken in pieces cut at a blank, so a long file
        // is never held whole.
        std::string carry;
        size_t spoken = 0;  // bytes of the file before `carry`
        std::vector<char> buffer(kSpeakPiece);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            carry.append(buffer.data(), static_cast<size_t>(in.gcount()));
            if (!in) break;
            size_t cut = carry.find_last_of(" \n\r\t");
            if (cut == std::string::npos || cut < carry.size() / 2) {
                if (carry.size() < 4 * kSpeakPiece) continue;
                // No blank in sight: cut before a character's first byte, never inside it.
                cut = Utf8CharStart(carry, carry.size() - 1);
                if (cut == 0) cut = carry.size();
                --cut;
            }
            synthesize(carry.substr(0, cut + 1), false, spoken);
            carry.erase(0, cut + 1);
            spoken += cut + 1;
        }
        if (!carry.empty()) synthesize(carry, true, spoken);
    }

    void SpeakText(const std::string& text) override {
        EngineLock lock(g_engineLock);
        prepare();
        synthesize(text, true);
    }

    void CloseStream() override { wav_.Close(); }

  private:
    // Applies this voice object's settings to the one engine.
    void prepare() {
        if (streamFailed_) throw Failure(errors::kInvalidArgument, "The output stream is not open");
        ensureEngine(wav_.IsOpen() ? 1 : 2);
        espeak_ng_STATUS status = ENS_OK;
        if (!identifier_.empty()) {
            status = espeak_ng_SetVoiceByName(identifier_.c_str());
        } else if (!orderedVoices().empty()) {
            status = espeak_ng_SetVoiceByName(orderedVoices().front().identifier.c_str());
        }
        if (status != ENS_OK) throw Failure(errors::kInvalidArgument, statusText(status));
        espeak_ng_SetParameter(espeakVOLUME, volume_, 0);
        espeak_ng_SetParameter(espeakRATE, EspeakSpeedForRate(rate_), 0);
    }

    // The last piece of a text ends with the pause the engine leaves after a
    // text it speaks whole.
    void synthesize(const std::string& text, bool last, size_t byteBase = 0) {
        if (text.empty()) return;
        g_sink = wav_.IsOpen() ? &wav_ : nullptr;
        g_markTarget = {};
        if (g_sink != nullptr && marks_ != nullptr) {
            g_markTarget.marks = marks_;
            for (size_t k = 0; k < text.size(); ++k) {
                if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
                    g_markTarget.charStarts.push_back(k);
            }
            g_markTarget.byteBase = byteBase;
            g_markTarget.sampleBase = wav_.Samples();
        }
        const espeak_ng_STATUS status =
            espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                 espeakCHARS_UTF8 | (last ? espeakENDPAUSE : 0), nullptr, nullptr);
        g_sink = nullptr;
        g_markTarget = {};
        if (status != ENS_OK) throw Failure(errors::kInvalidArgument, statusText(status));
        if (wav_.IsOpen()) wav_.Check();
    }

    std::string identifier_;
    int volume_ = 100;
    int rate_ = 0;
    WavFile wav_;
    bool streamFailed_ = false;
};

}  // namespace

std::string EspeakVersion() {
    const char* version = espeak_Info(nullptr);
    return version != nullptr ? version : "";
}

std::string UserLanguageTag() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == 0) continue;
        std::string locale = value;
        locale = locale.substr(0, locale.find_first_of(".@"));
        std::replace(locale.begin(), locale.end(), '_', '-');
        locale = LowerAscii(locale);
        if (locale == "c" || locale == "posix" || locale.size() < 2) return "en";
        return locale;
    }
    return "en";
}

int BestVoiceForLanguage(const std::vector<VoiceEntry>& voices, const std::string& languageTag) {
    const std::string tag = LowerAscii(languageTag);
    auto best = [&](const std::string& wanted) -> int {
        int found = -1;
        int bestPriority = 1 << 30;
        for (size_t i = 0; i < voices.size(); ++i) {
            for (const auto& [priority, language] : voices[i].languages) {
                if (language == wanted && priority < bestPriority) {
                    bestPriority = priority;
                    found = static_cast<int>(i);
                }
            }
        }
        return found;
    };
    if (tag.empty()) return -1;
    const int exact = best(tag);
    return exact >= 0 ? exact : best(tag.substr(0, tag.find('-')));
}

std::vector<VoiceEntry> OrderVoicesForLanguage(std::vector<VoiceEntry> voices,
                                               const std::string& languageTag) {
    int first = BestVoiceForLanguage(voices, languageTag);
    if (first < 0) first = BestVoiceForLanguage(voices, "en");
    if (first > 0) {
        VoiceEntry chosen = std::move(voices[static_cast<size_t>(first)]);
        voices.erase(voices.begin() + first);
        voices.insert(voices.begin(), std::move(chosen));
    }
    return voices;
}

int EspeakSpeedForRate(int rate) {
    // Geometric on each side of the engine's normal speed, so every slider step
    // is the same ratio and -10 and +10 reach the engine's own limits. At its
    // nominal maximum the engine switches to another speed-up that speaks more
    // slowly than one word a minute less, so the top is the speed just below.
    const int r = std::clamp(rate, -10, 10);
    const double normal = espeakRATE_NORMAL;
    const double end = r < 0 ? espeakRATE_MINIMUM : espeakRATE_MAXIMUM - 1;
    const double speed = normal * std::pow(end / normal, std::abs(r) / 10.0);
    return static_cast<int>(std::lround(speed));
}

void EspeakEngine::RereadVoices() {
    EngineLock lock(g_engineLock);
    g_voicesRead = false;
    orderedVoices();
}

int EspeakEngine::VoiceCount() {
    EngineLock lock(g_engineLock);
    return static_cast<int>(orderedVoices().size());
}

std::string EspeakEngine::VoiceDescription(int index) {
    EngineLock lock(g_engineLock);
    const auto& voices = orderedVoices();
    if (index < 0 || index >= static_cast<int>(voices.size())) {
        throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
    }
    return voices[static_cast<size_t>(index)].name;
}

std::string EspeakEngine::VoiceKey(int index) {
    EngineLock lock(g_engineLock);
    const auto& voices = orderedVoices();
    if (index < 0 || index >= static_cast<int>(voices.size())) {
        throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
    }
    return "espeak-ng:" + voices[static_cast<size_t>(index)].identifier;
}

std::string EspeakEngine::VoiceLanguage(int index) {
    EngineLock lock(g_engineLock);
    const auto& voices = orderedVoices();
    if (index < 0 || index >= static_cast<int>(voices.size())) {
        throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
    }
    const auto& languages = voices[static_cast<size_t>(index)].languages;
    if (languages.empty()) return "";
    // The engine's own tags are lower case: "en-us", "pt-br".
    std::string tag = languages.front().second;
    const size_t dash = tag.find('-');
    if (dash != std::string::npos && tag.size() - dash == 3)
        for (size_t k = dash + 1; k < tag.size(); ++k)
            tag[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(tag[k])));
    return tag;
}

int EspeakEngine::VoiceForLanguage(const std::string& languageTag) {
    EngineLock lock(g_engineLock);
    return BestVoiceForLanguage(orderedVoices(), languageTag);
}

std::unique_ptr<SpeechVoice> EspeakEngine::CreateVoice() {
    EngineLock lock(g_engineLock);
    ensureEngine(0);
    return std::make_unique<EspeakVoice>();
}

}  // namespace quillon

namespace quillon {

bool EspeakEngine::AudioOutputAvailable() {
    EngineLock lock(g_engineLock);
    // Speaking nothing opens the audio device as speaking does; without one the
    // engine answers with its audio error.
    try {
        ensureEngine(2);
    } catch (const Failure&) {
        return false;
    }
    g_sink = nullptr;
    const espeak_ng_STATUS status =
        espeak_ng_Synthesize("", 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr, nullptr);
    return status != ENS_AUDIO_ERROR;
}

}  // namespace quillon
