#pragma once

#include <string>

#include "core/translation.h"

namespace quillon {

class Dialogs;
class DocumentList;
class SettingsStore;

// The key the sample record is scrambled with.
inline constexpr const char* kScrambleKey = "lanterns";

// The reversible scrambler of the sample record. It works on the characters'
// ANSI codes (1..255); texts go in and come out as UTF-8, so a scrambled text is
// an ordinary string for the settings store. Yields once per character.
std::string ScrambleText(const std::string& text, const std::string& key);
std::string UnscrambleText(const std::string& text, const std::string& key);

// The folder of the sample documents beside the program.
std::string SamplesFolder();

// Adds the recorded sample files that still exist and are not yet listed, then
// offers to open the sample folder.
void LoadSampleFiles(DocumentList& list, Dialogs& dialogs, SettingsStore& settings);

// The question LoadSampleFiles asks.
inline constexpr const char* kOpenSamplesQuestion =
    QUILLON_TR_NOOP("DocumentList",
                    "Would you like this software to open the folder where these sample files "
                    "are stored (so that you can view them before working with them)?");

}  // namespace quillon
