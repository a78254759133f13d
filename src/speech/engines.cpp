/*
 * Builds the program's speech engines from one static table of name, factory and version function.
 * MakeSpeechEngines creates the engines in table order and wraps them in a CombinedEngine, so the
 * table order sets the voice-list order and which engine counts as first. SpeechEnginesIdentity
 * joins the same entries' names and versions into one string.
 */
#include "speech/engines.h"

#include "speech/combined_engine.h"
#include "speech/espeak_engine.h"
#include "speech/festival_engine.h"
#include "speech/flite_engine.h"
#include "speech/piper_engine.h"

namespace quillon {

const std::vector<SpeechEngineEntry>& SpeechEngines() {
    // The table is built once, on the first call, and function-local static initialization is
    // thread-safe.
    static const std::vector<SpeechEngineEntry> engines = {
        {"espeak-ng", [] { return std::unique_ptr<SpeechEngine>(new EspeakEngine); },
         EspeakVersion},
        {"flite", [] { return std::unique_ptr<SpeechEngine>(new FliteEngine); }, FliteVersion},
        {"festival", [] { return std::unique_ptr<SpeechEngine>(new FestivalEngine); },
         FestivalVersion},
        {"piper", [] { return std::unique_ptr<SpeechEngine>(new PiperEngine); }, PiperVersion},
    };
    return engines;
}

std::unique_ptr<SpeechEngine> MakeSpeechEngines() {
    std::vector<std::unique_ptr<SpeechEngine>> engines;
    // Each call creates a fresh set of engines.
    for (const SpeechEngineEntry& entry : SpeechEngines()) engines.push_back(entry.make());
    return std::make_unique<CombinedEngine>(std::move(engines));
}

std::string SpeechEnginesIdentity() {
    std::string identity;
    for (const SpeechEngineEntry& entry : SpeechEngines())
        identity +=
            (identity.empty() ? "" : " | ") + std::string(entry.name) + " " + entry.version();
    return identity;
}

}  // namespace quillon
