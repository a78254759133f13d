#pragma once

#include <memory>
#include <string>
#include <vector>

#include "speech/found_voices_engine.h"
#include "speech/speech_engine.h"

namespace quillon {

// A Piper voice a user installed: NAME.onnx with NAME.onnx.json beside it.
struct PiperVoiceFiles {
    std::string name;          // "en_US-lessac-medium"
    std::string model;         // its .onnx file
    std::string config;        // its .onnx.json
    std::string language;      // "en-US", from the config's language code
    std::string languageName;  // "English (US)"
    int sampleRate = 0;        // of its speech, from the config
};

// The folders Piper voices are looked for in, in order: the one the user
// named (SetPiperVoicesFolder), $XDG_DATA_HOME/piper/voices,
// ~/.local/share/piper/voices, /usr/share/piper/voices. A speech worker, whose
// home is not the user's, is given the converter's list in
// kPiperVoicesVariable, ":" between them.
std::vector<std::string> PiperVoiceFolders();
void SetPiperVoicesFolder(const std::string& folder);
inline constexpr const char* kPiperVoicesVariable = "QUILLON_PIPER_VOICES";

// The voices in the folders, each name once (the first folder's), in name
// order; a model without a readable config is left out.
std::vector<PiperVoiceFiles> PiperVoicesIn(const std::vector<std::string>& folders);

// The user's `piper` program on PATH; empty when there is none.
std::string PiperProgram();
// What tells the program from another: its path, size and time.
std::string PiperVersion();

// The Piper voices a user installed, listed when a `piper` program is on PATH:
// "English (US) en_US-lessac-medium — Piper", key "piper:en_US-lessac-medium".
// The speech worker runs that program as its child for each piece (the text on
// standard input), reads its WAV and resamples it to 22,050 Hz.
class PiperEngine : public FoundVoicesEngine<PiperVoiceFiles> {
  public:
    PiperEngine();
    std::string VoiceDescription(int index) override;
    int VoiceNaturalness(int index) override;
    int VoiceForLanguage(const std::string& languageTag) override;
    std::string VoiceFilesIdentity(const std::string& key) override;
    std::unique_ptr<SpeechVoice> CreateVoice() override;

  private:
    std::vector<PiperVoiceFiles> findVoices() override;
};

// What the Piper program's --help says it takes: the spelling of its options.
struct PiperOptions {
    std::string outputFile;   // "--output_file" or "--output-file"
    std::string lengthScale;  // "--length_scale" or "--length-scale"; empty: none
    std::string jsonInput;    // "--json-input" or "--json_input"; empty: none
};
PiperOptions PiperOptionsFromHelp(const std::string& help);

}  // namespace quillon
