#pragma once

#include <memory>
#include <string>
#include <vector>

#include "speech/speech_engine.h"

// The speech engines the program speaks with: one entry per engine in one
// list, built in one place for the window, the command line and the speech
// worker alike. Adding an engine is one file with its engine and one entry in
// engines.cpp.
namespace quillon {

struct SpeechEngineEntry {
    const char* name;                         // "espeak-ng": as the piece cache names it
    std::unique_ptr<SpeechEngine> (*make)();  // the engine, its voices not yet read
    std::string (*version)();                 // its version, as the piece cache keys it
};

// Every engine, in the order their voices come in the voice list: the first
// engine's voices keep their indices.
const std::vector<SpeechEngineEntry>& SpeechEngines();

// All the engines as one, their voices in one list.
std::unique_ptr<SpeechEngine> MakeSpeechEngines();

// The engines' names and versions, as the piece cache keys them:
// "espeak-ng 1.51 | flite 2.2".
std::string SpeechEnginesIdentity();

}  // namespace quillon
