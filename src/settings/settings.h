#pragma once

// settings/: the settings, their keys and defaults, and the store they are
// kept in. Uses core and system.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "settings/settings_store.h"

namespace quillon {

// Keys of the settings store.
namespace keys {
inline constexpr const char* kVolume = "Volume Level";
inline constexpr const char* kRate = "Speech Rate";
// The voice list's row, as older versions stored it.
inline constexpr const char* kVoiceIndex = "Combo";
// The chosen voice by its engine's key ("espeak-ng:gmw/en"), or "auto" for the
// automatic entry: it stays the voice's while others are installed or removed.
// Written beside "Combo", which older versions read.
inline constexpr const char* kVoice = "Voice";
inline constexpr const char* kOutputFolder = "Text1";
// Where the results go, one flag each, as the two option buttons were stored.
inline constexpr const char* kIntoFolder = "Option1";
inline constexpr const char* kBesideEachDocument = "Option2";
inline constexpr const char* kLastFolder = "LastFolder";
inline constexpr const char* kLastFolderDot = "LastFolderDot";
inline constexpr const char* kExtension = "Extension";
inline constexpr const char* kSnapshot = "Snapshot";
// The piece cache's limit: "2G", "500M", a number of bytes; "0" for none.
inline constexpr const char* kPieceCacheSize = "Piece Cache Size";
// What the speech is saved as, an audio format's word ("m4b"), and the
// subtitles beside it, a subtitle format's word or "none".
inline constexpr const char* kAudioFormat = "Audio Format";
// A folder of Piper voices (NAME.onnx with NAME.onnx.json) besides the usual ones.
inline constexpr const char* kVoicesFolder = "Voices Folder";
inline constexpr const char* kSubtitles = "Subtitles";
}  // namespace keys

// Defaults supplied by the readers, as the store returns them.
namespace defaults {
inline constexpr int kVolume = 100;
inline constexpr int kRate = -3;
inline constexpr int kVoiceIndex = 0;
inline constexpr const char* kIntoFolder = "1";
inline constexpr const char* kBesideEachDocument = "0";
// Word-processor documents and books; several extensions are separated by ";".
inline constexpr const char* kExtension = "do*;odt;rtf;txt;epub;pdf;md;markdown";
inline constexpr std::uintmax_t kPieceCacheBytes = 2ULL << 30;
}  // namespace defaults

// What the volume and rate controls and options take.
namespace ranges {
inline constexpr int kVolumeMin = 0;
inline constexpr int kVolumeMax = 100;
inline constexpr int kRateMin = -10;
inline constexpr int kRateMax = 10;
}  // namespace ranges

// Where the MP3s go: into one chosen folder (the first option button) or
// beside each document (the second).
enum class OutputPlace { IntoFolder, BesideEachDocument };

// The conversion's settings as stored, for the window at start-up and for the
// front end. A stored value that cannot be read, or lies outside its control's
// range, gives way to its default, and the failure is kept with its key.
struct StoredSettings {
    int volume = defaults::kVolume;
    int rate = defaults::kRate;
    int voice = defaults::kVoiceIndex;
    // The two option buttons as stored ("Option1", "Option2").
    bool intoFolder = true;
    bool besideEachDocument = false;
    std::string folder;  // the first-run default when none is stored
    std::uintmax_t pieceCacheBytes = defaults::kPieceCacheBytes;  // 0: no piece cache
    // The words of the audio and subtitle formats (audio/); the default format
    // and "none" when none is stored.
    std::string audioFormat;
    std::string subtitles;
    // The place the buttons show: as they are applied one after the other, the
    // second one checked wins; with neither, beside each document.
    OutputPlace place() const {
        return besideEachDocument || !intoFolder ? OutputPlace::BesideEachDocument
                                                 : OutputPlace::IntoFolder;
    }

    struct Problem {
        std::string key;
        Failure failure;
    };
    std::vector<Problem> problems;
    // The failure of the key's value, or null when it was good.
    const Failure* problem(const std::string& key) const;
};
StoredSettings ReadStoredSettings(SettingsStore& store);

// A size as the piece cache's setting and --cache-size give it: "2G", "500M",
// "64k" (or with a B after), or a number of bytes; "0" for none. Empty when the
// text is not one.
std::optional<std::uintmax_t> ParseCacheSize(const std::string& text);

// The leading number of a text: leading blanks skipped, "12abc" reads 12, letters
// read 0, rounded to the nearest whole number with halves to the even neighbour.
int ReadNumber(const std::string& text);

// True/False (any case) or a number (0 is false). Anything else throws Failure 13.
bool ReadBoolean(const std::string& text);

std::string BooleanText(bool value);  // "True" or "False"

int ReadIntSetting(SettingsStore& store, const std::string& key, int defaultValue);

}  // namespace quillon
