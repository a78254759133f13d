/*
 * Maps the stored "Voice" setting to a position in the engine's current voice list, and a position
 * back to what is stored. The position one past the last voice stands for the automatic entry,
 * which is stored as "auto".
 */
#include "speech/stored_voice.h"

#include "core/error_report.h"
#include "core/translation.h"
#include "speech/speech_engine.h"

namespace quillon {

namespace {
constexpr const char* kAutomaticKey = "auto";
}  // namespace

StoredVoice ReadStoredVoice(SettingsStore& store, SpeechEngine& speech) {
    StoredVoice voice;
    const int count = speech.VoiceCount();
    const std::string key = store.read(keys::kVoice, "");
    // With no key, the older stored index is used as it stands, unchecked against the count.
    if (key.empty()) {
        voice.index = ReadIntSetting(store, keys::kVoiceIndex, defaults::kVoiceIndex);
        return voice;
    }
    // With 5 voices, "auto" gives 5. With none, the loop below finds nothing, so the result is -1
    // with "auto" as missing.
    if (key == kAutomaticKey && count > 0) {
        voice.index = count;
        return voice;
    }
    for (int i = 0; i < count; ++i) {
        if (speech.VoiceKey(i) == key) {
            voice.index = i;
            return voice;
        }
    }
    voice.index = -1;
    voice.missing = key;
    return voice;
}

std::string StoredVoiceKey(int index, SpeechEngine& speech) {
    const int count = speech.VoiceCount();
    if (index >= 0 && index < count) return speech.VoiceKey(index);
    // This is the inverse of ReadStoredVoice's "auto" case; any other position outside the list
    // stores "".
    return index == count && count > 0 ? kAutomaticKey : "";
}

std::string MissingVoiceText(const std::string& key, SpeechEngine& speech) {
    std::string first;
    Trap::guard([&] { first = speech.VoiceDescription(0); });
    // When `first` stays empty, the message names no voice speaking instead.
    return first.empty()
               ? Arg(Tr("Voices", "The voice chosen before (%1) is not installed any more."), {key})
               : Arg(Tr("Voices",
                        "The voice chosen before (%1) is not installed any more, so %2 "
                        "speaks instead."),
                     {key, first});
}

}  // namespace quillon
