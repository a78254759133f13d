#pragma once

// speech/: the speech engines (engines.h lists them; eSpeak NG, Flite, all as
// one), WAV files, the speech worker program (worker_main.cpp) and the client
// that runs it.
// Uses core, system and settings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

// Where a stretch of the spoken text begins in the speech: subtitles are timed
// by these.
struct SpeechMark {
    size_t byte = 0;     // its first byte in the text spoken
    int64_t sample = 0;  // the sample of the WAV at which its speech begins
};

// One voice object of the speech engine, made fresh for every synthesis call.
class SpeechVoice {
  public:
    virtual ~SpeechVoice() = default;
    // While the voice speaks into a WAV, the engine's marks go here (words for
    // eSpeak NG, sentences for Flite), in the order spoken; null for none.
    void RecordMarks(std::vector<SpeechMark>* marks) { marks_ = marks; }
    // Chooses the engine's voice at this position of VoiceCount() order. Throws when
    // there is no such voice.
    virtual void SelectVoice(int index) = 0;
    // Chooses the voice SpeechEngine::VoiceKey names without reading the voice
    // list (a worker speaks one piece, so the list would cost more than the
    // speech). False when this voice object cannot; then SelectVoice is used.
    virtual bool SelectVoiceByKey(const std::string& /*key*/) { return false; }
    virtual void SetVolume(int volume) = 0;  // 0..100
    virtual void SetRate(int rate) = 0;      // -10..10
    // Creates (replacing) a 22,050 Hz 16-bit mono WAV file and sends speech to it.
    virtual void OpenWavStream(const std::string& wavPath) = 0;
    // Speaks the whole content of a text file, synchronously. Throws Failure with
    // the engine's description on failure.
    virtual void SpeakFile(const std::string& textPath) = 0;
    // Speaks a text, synchronously, on the default audio output (or into the open stream).
    virtual void SpeakText(const std::string& text) = 0;
    // Completes and closes the WAV file.
    virtual void CloseStream() = 0;

  protected:
    std::vector<SpeechMark>* marks_ = nullptr;
};

class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;
    // Reads the engine's voice list again, so voices installed or removed since
    // show; the list then stays as read until the next call.
    virtual void RereadVoices() {}
    // Voices in one stable order that every fill and synthesis shares. Throws when
    // the engine cannot be reached.
    virtual int VoiceCount() = 0;
    // The display name of the voice at a position. Throws when it cannot be read.
    virtual std::string VoiceDescription(int index) = 0;
    // What names the voice at a position to a speech worker: unlike the
    // position, it stays the voice's while voices are installed or removed.
    // Throws when there is no such voice.
    virtual std::string VoiceKey(int index) { return VoiceDescription(index); }
    // The language the voice at a position speaks, as a tag ("en-US", "de");
    // empty when the engine does not say.
    virtual std::string VoiceLanguage(int /*index*/) { return ""; }
    // How natural the voice at a position sounds, for choosing among engines:
    // 1 formant (eSpeak NG), 2 diphone, 3 statistical (Flite's clustergen), 4
    // HTS, 5 neural.
    virtual int VoiceNaturalness(int /*index*/) { return 1; }
    // The position of the engine's best voice for a language tag ("fr",
    // "pt-br"); -1 when it has none.
    virtual int VoiceForLanguage(const std::string& /*languageTag*/) { return -1; }
    // What tells the files a voice is made of (a model, a voice folder) from
    // others put in their place: their sizes and times. Empty for a voice
    // built into the engine, whose version says it all.
    virtual std::string VoiceFilesIdentity(const std::string& /*key*/) { return ""; }
    // Throws Failure 429 when the engine cannot be reached.
    virtual std::unique_ptr<SpeechVoice> CreateVoice() = 0;
    // False when speech cannot be played: no audio device to play it on.
    virtual bool AudioOutputAvailable() { return true; }
};

}  // namespace quillon
