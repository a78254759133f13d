#include "speech/combined_engine.h"

#include <optional>

#include "core/failure.h"

namespace quillon {

namespace {

// Holds the voice of whichever engine speaks the chosen voice; volume and rate
// set before the choice carry over to it.
class CombinedVoice : public SpeechVoice {
  public:
    CombinedVoice(SpeechEngine& first, SpeechEngine& second, int secondCount)
        : first_(first), second_(second), secondCount_(secondCount), inner_(first.CreateVoice()) {}

    void SelectVoice(int index) override {
        const int firstCount = first_.VoiceCount();
        if (index >= firstCount && index < firstCount + secondCount_) {
            switchTo(second_, false);
            inner_->SelectVoice(index - firstCount);
        } else {
            switchTo(first_, true);
            inner_->SelectVoice(index);  // throws for a voice that is not there
        }
    }
    bool SelectVoiceByKey(const std::string& key) override {
        switchTo(first_, true);
        if (inner_->SelectVoiceByKey(key)) return true;
        if (secondCount_ > 0) {
            switchTo(second_, false);
            if (inner_->SelectVoiceByKey(key)) return true;
        }
        switchTo(first_, true);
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
    void switchTo(SpeechEngine& engine, bool first) {
        if (first == onFirst_) return;
        auto voice = engine.CreateVoice();
        if (volume_) voice->SetVolume(*volume_);
        if (rate_) voice->SetRate(*rate_);
        inner_ = std::move(voice);
        onFirst_ = first;
    }

    SpeechEngine& first_;
    SpeechEngine& second_;
    int secondCount_;
    std::unique_ptr<SpeechVoice> inner_;
    bool onFirst_ = true;
    std::optional<int> volume_;
    std::optional<int> rate_;
};

}  // namespace

CombinedEngine::CombinedEngine(std::unique_ptr<SpeechEngine> first,
                               std::unique_ptr<SpeechEngine> second)
    : first_(std::move(first)), second_(std::move(second)) {}

void CombinedEngine::RereadVoices() {
    first_->RereadVoices();
    second_->RereadVoices();
}

// The second engine's voices only count when it can be reached, so the first
// engine's list is never lost to it.
int CombinedEngine::secondCount() {
    try {
        return second_->VoiceCount();
    } catch (const std::exception&) {
        return 0;
    }
}

int CombinedEngine::VoiceCount() {
    return first_->VoiceCount() + secondCount();
}

std::string CombinedEngine::VoiceDescription(int index) {
    const int firstCount = first_->VoiceCount();
    if (index >= firstCount && index < firstCount + secondCount()) {
        return second_->VoiceDescription(index - firstCount);
    }
    return first_->VoiceDescription(index);
}

std::string CombinedEngine::VoiceKey(int index) {
    const int firstCount = first_->VoiceCount();
    if (index >= firstCount && index < firstCount + secondCount()) {
        return second_->VoiceKey(index - firstCount);
    }
    return first_->VoiceKey(index);
}

// The first engine's voices first: the second only speaks a language the first lacks.
int CombinedEngine::VoiceForLanguage(const std::string& languageTag) {
    const int first = first_->VoiceForLanguage(languageTag);
    if (first >= 0 || secondCount() == 0) return first;
    const int second = second_->VoiceForLanguage(languageTag);
    return second >= 0 ? first_->VoiceCount() + second : -1;
}

std::unique_ptr<SpeechVoice> CombinedEngine::CreateVoice() {
    return std::make_unique<CombinedVoice>(*first_, *second_, secondCount());
}

bool CombinedEngine::AudioOutputAvailable() {
    return first_->AudioOutputAvailable();
}

}  // namespace quillon
