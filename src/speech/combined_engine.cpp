#include "speech/combined_engine.h"

#include <optional>

#include "core/failure.h"

namespace quillon {

int CountVoices(SpeechEngine& engine) {
    try {
        return engine.VoiceCount();
    } catch (const std::exception&) {
        return 0;
    }
}

namespace {

// The engine that speaks the voice at `index` of the combined list, and the
// voice's index in that engine's own list; the first engine for an index
// past the end, which it refuses.
struct Place {
    size_t engine = 0;
    int index = 0;
};

Place placeOf(const std::vector<SpeechEngine*>& engines, const std::vector<int>& counts,
              int index) {
    int before = 0;
    for (size_t k = 0; k < engines.size(); ++k) {
        if (index >= before && index < before + counts[k]) return {k, index - before};
        before += counts[k];
    }
    return {0, index};
}

// Counts of each engine's voices: the first engine's its own (it throws when
// that engine cannot be reached), the others' none when they cannot be.
std::vector<int> countsOf(const std::vector<SpeechEngine*>& engines) {
    std::vector<int> counts;
    for (size_t k = 0; k < engines.size(); ++k)
        counts.push_back(k == 0 ? engines[k]->VoiceCount() : CountVoices(*engines[k]));
    return counts;
}

// Holds the voice of whichever engine speaks the chosen voice; volume and rate
// set before the choice carry over to it. No engine's voice list is read
// unless a voice is chosen by its place in the list.
class CombinedVoice : public SpeechVoice {
  public:
    explicit CombinedVoice(std::vector<SpeechEngine*> engines)
        : engines_(std::move(engines)), inner_(engines_.front()->CreateVoice()) {}

    void SelectVoice(int index) override {
        const Place place = placeOf(engines_, countsOf(engines_), index);
        switchTo(place.engine);
        inner_->SelectVoice(place.index);  // throws for a voice that is not there
    }
    bool SelectVoiceByKey(const std::string& key) override {
        for (size_t k = 0; k < engines_.size(); ++k) {
            try {
                switchTo(k);
                if (inner_->SelectVoiceByKey(key)) return true;
            } catch (const std::exception&) {
                if (k == 0) throw;  // a later engine that cannot be reached has no voice
            }
        }
        switchTo(0);
        return false;
    }
    void SetVolume(int volume) override {
        volume_ = volume;
        inner_->SetVolume(volume);
    }
    void SetRate(int rate) override {
        rate_ = rate;
        inner_->SetRate(rate);
    }
    void OpenWavStream(const std::string& wavPath) override {
        inner_->RecordMarks(marks_);
        inner_->OpenWavStream(wavPath);
    }
    void SpeakFile(const std::string& textPath) override { inner_->SpeakFile(textPath); }
    void SpeakText(const std::string& text) override { inner_->SpeakText(text); }
    void CloseStream() override { inner_->CloseStream(); }

  private:
    void switchTo(size_t engine) {
        if (engine == current_) return;
        auto voice = engines_[engine]->CreateVoice();
        if (volume_) voice->SetVolume(*volume_);
        if (rate_) voice->SetRate(*rate_);
        inner_ = std::move(voice);
        current_ = engine;
    }

    std::vector<SpeechEngine*> engines_;
    std::unique_ptr<SpeechVoice> inner_;
    size_t current_ = 0;
    std::optional<int> volume_;
    std::optional<int> rate_;
};

}  // namespace

CombinedEngine::CombinedEngine(std::vector<std::unique_ptr<SpeechEngine>> engines)
    : engines_(std::move(engines)) {}

std::vector<SpeechEngine*> CombinedEngine::engines() {
    std::vector<SpeechEngine*> all;
    for (const auto& engine : engines_) all.push_back(engine.get());
    return all;
}

void CombinedEngine::RereadVoices() {
    for (const auto& engine : engines_) engine->RereadVoices();
}

// The first engine's count is its own (it throws when it cannot be reached);
// the others' only count when they can be, so the first's list is never lost.
int CombinedEngine::VoiceCount() {
    int count = 0;
    for (int each : countsOf(engines())) count += each;
    return count;
}

std::string CombinedEngine::VoiceDescription(int index) {
    const Place place = placeOf(engines(), countsOf(engines()), index);
    return engines_[place.engine]->VoiceDescription(place.index);
}

std::string CombinedEngine::VoiceKey(int index) {
    const Place place = placeOf(engines(), countsOf(engines()), index);
    return engines_[place.engine]->VoiceKey(place.index);
}

std::string CombinedEngine::VoiceLanguage(int index) {
    const Place place = placeOf(engines(), countsOf(engines()), index);
    return engines_[place.engine]->VoiceLanguage(place.index);
}

int CombinedEngine::VoiceNaturalness(int index) {
    const Place place = placeOf(engines(), countsOf(engines()), index);
    return engines_[place.engine]->VoiceNaturalness(place.index);
}

int CombinedEngine::VoiceForLanguage(const std::string& languageTag) {
    int before = 0;
    int best = -1;
    int bestNaturalness = 0;
    for (size_t k = 0; k < engines_.size(); ++k) {
        const int count = k == 0 ? engines_[k]->VoiceCount() : CountVoices(*engines_[k]);
        if (count > 0) {
            const int found = engines_[k]->VoiceForLanguage(languageTag);
            if (found >= 0 && engines_[k]->VoiceNaturalness(found) > bestNaturalness) {
                best = before + found;
                bestNaturalness = engines_[k]->VoiceNaturalness(found);
            }
        }
        before += count;
    }
    return best;
}

std::string CombinedEngine::VoiceFilesIdentity(const std::string& key) {
    for (const auto& engine : engines_) {
        if (CountVoices(*engine) == 0) continue;
        if (std::string identity = engine->VoiceFilesIdentity(key); !identity.empty())
            return identity;
    }
    return "";
}

std::unique_ptr<SpeechVoice> CombinedEngine::CreateVoice() {
    return std::make_unique<CombinedVoice>(engines());
}

bool CombinedEngine::AudioOutputAvailable() {
    return engines_.front()->AudioOutputAvailable();
}

}  // namespace quillon
