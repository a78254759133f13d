/*
 * Chooses a voice for a document from the language its text reads as and the language it declares.
 * It falls back to the engine's first voice with a note when the language is unknown or has no
 * voice.
 */
#include "conversion/language_voice.h"

#include <algorithm>

#include "core/input_file.h"
#include "core/text.h"
#include "core/text_side_files.h"
#include "documents/language.h"
#include "speech/speech_engine.h"

namespace quillon {

LanguageVoice VoiceForLanguageOf(const std::string& textPath, SpeechEngine& speech) {
    const std::string text =
        InputFile(textPath, "the text", kAnySize, InputFile::Links::Refuse).Read(0, 64 * 1024);
    // What the document declares decides when its words cannot tell, and
    // names the region when they tell the same language ("en-US": American).
    const std::string detected = DetectTextLanguage(text);
    const std::string declared = LowerAscii(ReadDeclaredLanguage(LanguagePathOf(textPath)));
    const std::string base = declared.substr(0, declared.find_first_of("-_"));
    std::string language = detected;
    // Worked examples: detected "en" and declared "en_US" give base "en", which matches, so the
    // language becomes "en_us" and then "en-us". Detected "fr" with declared "en-US" keeps "fr".
    if (!declared.empty() && (detected.empty() || detected == base)) language = declared;
    std::replace(language.begin(), language.end(), '_', '-');
    const int own = language.empty() ? -1 : speech.VoiceForLanguage(language);
    // Both an unknown language (-1) and a language with no voice fall back to voice 0.
    const int index = std::max(own, 0);
    LanguageVoice voice;
    voice.key = speech.VoiceKey(index);
    voice.name = speech.VoiceDescription(index);
    voice.language = speech.VoiceLanguage(index);
    if (language.empty()) {
        voice.note = "its language could not be told; spoken by " + voice.name;
    } else if (own < 0) {
        voice.note = "no voice speaks its language (" + language + "); spoken by " + voice.name;
    }
    return voice;
}

}  // namespace quillon
