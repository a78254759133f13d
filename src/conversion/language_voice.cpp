#include "conversion/language_voice.h"

#include <algorithm>

#include "core/input_file.h"
#include "documents/language.h"
#include "speech/speech_engine.h"

namespace quillon {

LanguageVoice VoiceForLanguageOf(const std::string& textPath, SpeechEngine& speech) {
    const std::string text =
        InputFile(textPath, "the text", kAnySize, InputFile::Links::Refuse).Read(0, 64 * 1024);
    const std::string language = DetectTextLanguage(text);
    const int own = language.empty() ? -1 : speech.VoiceForLanguage(language);
    const int index = std::max(own, 0);
    LanguageVoice voice;
    voice.key = speech.VoiceKey(index);
    voice.name = speech.VoiceDescription(index);
    if (language.empty()) {
        voice.note = "its language could not be told; spoken by " + voice.name;
    } else if (own < 0) {
        voice.note = "no voice speaks its language (" + language + "); spoken by " + voice.name;
    }
    return voice;
}

}  // namespace quillon
