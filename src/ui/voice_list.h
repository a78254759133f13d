#pragma once

#include <string>

#include "core/translation.h"

namespace quillon {

class Dialogs;
class SettingsStore;
struct Services;

// The voice drop-down as the voice handlers see it. Filling it by code never
// counts as the user's choice.
class VoiceDropDown {
  public:
    virtual ~VoiceDropDown() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text) = 0;
    virtual int ListCount() = 0;
    virtual int ListIndex() = 0;  // -1: nothing selected
    // Throws Failure 380 for an index below -1 or past the last entry.
    virtual void SetListIndex(int index) = 0;
};

namespace texts {
inline constexpr const char* kNoVoices = QUILLON_TR_NOOP(
    "Voices", "No voices found within the espeak-ng speech engine's voice packages.");
inline constexpr const char* kRefreshed =
    QUILLON_TR_NOOP("Voices",
                    "List has been refreshed with the latest voices found within the espeak-ng "
                    "speech engine's voice packages.");
}  // namespace texts

// Fills the drop-down with the engine's voices in its order and selects the
// stored choice. False when any step failed; the message is shown unless silent.
bool FillVoiceList(VoiceDropDown& combo, bool silent, Services& services);

// Click or text change of the drop-down: stores the selected index. A failed
// write is reported and the window goes on.
void VoiceChosen(VoiceDropDown& combo, Services& services);

// "Refresh List".
void RefreshVoices(VoiceDropDown& combo, Services& services);
// "Add Voices".
void AddVoices(Dialogs& dialogs);
// "Add Lang".
void AddLanguages(Dialogs& dialogs);

std::string AddVoicesText();
// Shown when the page of either "Add" button cannot be opened.
std::string NoBrowserText(const std::string& address);
std::string AddLanguagesText();

}  // namespace quillon
