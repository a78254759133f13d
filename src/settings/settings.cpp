/*
 * Turns the settings store's text into typed settings. ReadNumber and ReadBoolean parse leniently,
 * both built on numberPrefix, and ParseCacheSize reads sizes with binary units. ReadStoredSettings
 * presets every field to its default, then reads each key inside a wrapper that records any
 * failure under that key. A bad value therefore leaves only its own field at the default and does
 * not stop the others being read.
 */
#include "settings/settings.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "audio/audio_format.h"
#include "audio/subtitle_format.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/text.h"
#include "system/file_helpers.h"

namespace quillon {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Length of the longest prefix of text (from pos) that forms a decimal number.
size_t numberPrefix(const std::string& text, size_t pos) {
    // Accepts an optional sign, digits with an optional fraction, and then an exponent only if it
    // has digits. "12abc" gives 2, "-.5" gives 3, "1e" gives 1, "1.5e+3x" gives 6, and "." or "-"
    // gives 0.
    size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    size_t digits = i - digitsStart;
    if (i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        digits += j - i - 1;
        // A dot with no digits on either side is not consumed, so "." stays no number.
        if (digits > 0) i = j;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const size_t expStart = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j > expStart) i = j;
    }
    return i - pos;
}

}  // namespace

int ReadNumber(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    const size_t len = numberPrefix(text, pos);
    if (len == 0) return 0;
    // strtod sees exactly the matched prefix, so trailing text cannot change the value.
    const double value = std::strtod(text.substr(pos, len).c_str(), nullptr);
    // With the default rounding mode, " 2.5" reads 2, "3.5" reads 4 and "-7x" reads -7.
    const double rounded = std::nearbyint(value);  // default rounding: halves to even
    // Written as a negated range test so infinity from "1e999" also throws Overflow, just as
    // "1e10" does.
    if (!(rounded >= INT_MIN && rounded <= INT_MAX)) {
        throw Failure(errors::kOverflow, "Overflow");
    }
    return static_cast<int>(rounded);
}

bool ReadBoolean(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    // Blanks are trimmed from both ends, and case is ignored only for the words.
    std::string word = text.substr(begin, end - begin);
    const std::string lower = LowerAscii(word);
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Only a whole-word number counts: "0.0" is false and "2" is true, but "1x" or an empty text
    // throws 13.
    if (!word.empty() && numberPrefix(word, 0) == word.size()) {
        return std::strtod(word.c_str(), nullptr) != 0.0;
    }
    throw Failure(errors::kTypeMismatch, "Type mismatch");
}

std::string BooleanText(bool value) {
    return value ? "True" : "False";
}

const Failure* StoredSettings::problem(const std::string& key) const {
    for (const Problem& p : problems) {
        // Returns the first problem recorded for the key, with a linear search.
        if (p.key == key) return &p.failure;
    }
    return nullptr;
}

std::optional<std::uintmax_t> ParseCacheSize(const std::string& text) {
    // A number is at most 15 digits, optionally followed by k, m, g or t in either case, then an
    // optional B. "500MB" gives 500 << 20, while "10B" has the unit "B" and is refused.
    if (text.empty() || text.size() > 24) return std::nullopt;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 15) return std::nullopt;
    std::string unit = text.substr(digits);
    if (unit.size() == 2 && (unit[1] == 'B' || unit[1] == 'b')) unit.pop_back();
    int shift = 0;
    if (unit == "k" || unit == "K") {
        shift = 10;
    } else if (unit == "m" || unit == "M") {
        shift = 20;
    } else if (unit == "g" || unit == "G") {
        shift = 30;
    } else if (unit == "t" || unit == "T") {
        shift = 40;
    } else if (!unit.empty()) {
        return std::nullopt;
    }
    const std::uintmax_t number = std::stoull(text.substr(0, digits));
    // Caps the result at 2^62 bytes: with T, at most 4194304 is accepted. Fifteen digits cannot
    // overflow stoull.
    if (number > (std::uintmax_t{1} << (62 - shift))) return std::nullopt;
    return number << shift;
}

StoredSettings ReadStoredSettings(SettingsStore& store) {
    StoredSettings s;
    // Presets are needed because word() passes the current field value to the store as its
    // fallback.
    s.audioFormat = DefaultAudioFormat().name;
    s.subtitles = kNoSubtitles;
    // A Failure is recorded as it is, and other exceptions become kInvalidArgument with their
    // message. Each apply assigns only after all its checks pass, so a failed field keeps its
    // preset.
    auto read = [&](const char* key, auto&& apply) {
        try {
            apply();
        } catch (const Failure& failure) {
            s.problems.push_back({key, failure});
        } catch (const std::exception& e) {
            s.problems.push_back({key, Failure(errors::kInvalidArgument, e.what())});
        }
    };
    // Values outside [low, high] are refused, so a stored volume of 150 is recorded as a problem
    // and 100 is kept.
    auto number = [&](const char* key, int fallback, int low, int high, int& into) {
        read(key, [&] {
            const int value = ReadIntSetting(store, key, fallback);
            if (value < low || value > high)
                throw Failure(errors::kInvalidPropertyValue, "Invalid property value");
            into = value;
        });
    };
    number(keys::kVolume, defaults::kVolume, ranges::kVolumeMin, ranges::kVolumeMax, s.volume);
    number(keys::kRate, defaults::kRate, ranges::kRateMin, ranges::kRateMax, s.rate);
    // The voice index has no range check here.
    read(keys::kVoiceIndex,
         [&] { s.voice = ReadIntSetting(store, keys::kVoiceIndex, defaults::kVoiceIndex); });
    read(keys::kIntoFolder,
         [&] { s.intoFolder = ReadBoolean(store.read(keys::kIntoFolder, defaults::kIntoFolder)); });
    read(keys::kBesideEachDocument, [&] {
        s.besideEachDocument =
            ReadBoolean(store.read(keys::kBesideEachDocument, defaults::kBesideEachDocument));
    });
    read(keys::kPieceCacheSize, [&] {
        const std::string text = store.read(keys::kPieceCacheSize, "");
        // A missing or empty value keeps the 2 GiB default; "0" parses to zero, meaning no piece
        // cache.
        if (text.empty()) return;
        const auto bytes = ParseCacheSize(text);
        if (!bytes) throw Failure(errors::kInvalidPropertyValue, "Invalid property value");
        s.pieceCacheBytes = *bytes;
    });
    // One of a table's words, in any case.
    auto word = [&](const char* key, const auto& known, std::string& into) {
        read(key, [&] {
            // The value is lowercased before lookup, so "MP3" is stored as "mp3"; an absent key
            // returns the preset fallback.
            const std::string text = LowerAscii(store.read(key, into));
            if (!known(text))
                throw Failure(errors::kInvalidPropertyValue, "Invalid property value");
            into = text;
        });
    };
    word(
        keys::kAudioFormat,
        [](const std::string& text) { return FindAudioFormat(text) != nullptr; }, s.audioFormat);
    word(
        keys::kSubtitles,
        [](const std::string& text) {
            // Besides the subtitle formats, kNoSubtitles is also accepted.
            return text == kNoSubtitles || FindSubtitleFormat(text) != nullptr;
        },
        s.subtitles);
    read(keys::kOutputFolder, [&] {
        std::string desktop;
        // A failure to find the default folder is held back and thrown only when the store also
        // yields an empty folder, so a stored folder wins.
        const auto noDefault = Trap::guard([&] { desktop = DefaultOutputFolder(); });
        s.folder = store.read(keys::kOutputFolder, desktop);
        if (s.folder.empty() && noDefault) throw *noDefault;
    });
    return s;
}

int ReadIntSetting(SettingsStore& store, const std::string& key, int defaultValue) {
    // The default goes in as text, so an absent key passes through the same ReadNumber parse as a
    // stored one.
    return ReadNumber(store.read(key, std::to_string(defaultValue)));
}

}  // namespace quillon
