#pragma once

#include <cstddef>

// The Festival module: Festival's library, loaded by the speech worker only
// when a Festival voice speaks, so no other piece's worker pays its start.
// Its functions, by these names; each gives 0, or nonzero with why in `error`.
extern "C" {

// Loads Festival and the voice `name` (as voice.list names it: letters,
// digits and "_"), its speech `stretch` times as long as its own.
using QuillonFestivalOpen = int (*)(const char* name, double stretch, char* error,
                                    size_t errorSize);
// Speaks one utterance of `text` (ISO-8859-1): `count` samples at `rate` a
// second in `samples`, freed with QuillonFestivalFree.
using QuillonFestivalSpeak = int (*)(const char* text, short** samples, int* count, int* rate,
                                     char* error, size_t errorSize);
using QuillonFestivalFree = void (*)(short* samples);
}

namespace quillon {

inline constexpr const char* kFestivalModuleName = "quillon-festival.so";
inline constexpr const char* kFestivalOpenName = "quillon_festival_open";
inline constexpr const char* kFestivalSpeakName = "quillon_festival_speak";
inline constexpr const char* kFestivalFreeName = "quillon_festival_free";

// True for a name Festival's voice list could hold, which goes into its
// Scheme as it is.
inline bool IsFestivalVoiceName(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    for (const char* c = name; *c != '\0'; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                        (*c >= '0' && *c <= '9') || *c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace quillon
