#pragma once

#include <string>

#include "settings/settings.h"

namespace quillon {

class SpeechEngine;

// The stored voice's place in the engine's list as it is now (its count for the
// automatic entry): found by its key when one is stored, else the place older
// versions stored. A stored key that no longer names an installed voice gives
// -1, the engine's first voice, and `missing` names it. Throws when the
// engine cannot be reached.
struct StoredVoice {
    int index = defaults::kVoiceIndex;
    std::string missing;
};
StoredVoice ReadStoredVoice(SettingsStore& store, SpeechEngine& speech);

// What "Voice" holds for the entry at `index`: a voice's key, "auto" for the
// automatic entry, "" for none.
std::string StoredVoiceKey(int index, SpeechEngine& speech);

// Said once when the stored voice is not installed any more.
std::string MissingVoiceText(const std::string& key, SpeechEngine& speech);

}  // namespace quillon
