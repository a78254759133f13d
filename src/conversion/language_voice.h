#pragma once

#include <string>

// The voice of a document's own language, for the automatic entry.
namespace quillon {

class SpeechEngine;

// A document's own language's voice, for the automatic entry: its key and
// name, and what to say when the language has none and the first voice speaks.
struct LanguageVoice {
    std::string key;
    std::string name;
    std::string note;
    std::string language;  // the voice's, for its spoken forms
};

// Told from the first 64 KB of the document's text at `textPath`, and the
// language it declares where that does not tell or names a region: the best
// voice for its language, else the first voice with a note.
LanguageVoice VoiceForLanguageOf(const std::string& textPath, SpeechEngine& speech);

}  // namespace quillon
