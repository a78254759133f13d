/*
 * Records the sample documents beside the program in the settings and adds them back to the list
 * on request. TakeSamplesSnapshot joins the sample paths with '|' and stores the record scrambled.
 * LoadSampleFiles unscrambles that record and appends each path that still exists and is not yet
 * listed. It then asks whether to open the sample folder. Scrambling works on code page bytes, so
 * only paths the code page can represent are recorded.
 */
#include "doclist/samples.h"

#include <vector>

#include "core/codepage.h"
#include "core/dialogs.h"
#include "core/text.h"
#include "core/translation.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "doclist/walk.h"
#include "settings/settings.h"
#include "system/event_pump.h"
#include "system/file_helpers.h"
#include "system/places.h"

namespace quillon {

namespace {

// Adds (direction +1) or subtracts (-1) the key's codes byte by byte, cycling through the key, and
// wraps within 1..255. A code of 200 with key code 100 gives 300 - 255 = 45, and unscrambling
// gives 45 - 100 = -55, plus 255 = 200 again.
std::string scramble(const std::string& text, const std::string& key, int direction) {
    const std::string codes = ToAnsi(text);
    const std::string keyCodes = ToAnsi(key);
    std::string out;
    out.reserve(codes.size());
    size_t k = 0;
    for (const char c : codes) {
        YieldEvents();
        const int a = static_cast<unsigned char>(c);
        const int b = keyCodes.empty() ? 0 : static_cast<unsigned char>(keyCodes[k]);
        if (!keyCodes.empty()) k = (k + 1) % keyCodes.size();
        int v = a + direction * b;
        if (direction > 0 && v >= 256) v -= 255;
        if (direction < 0 && v <= 0) v += 255;
        out += static_cast<char>(v);
    }
    return FromAnsi(out);
}

bool representableInAnsi(const std::string& text) {
    for (const char32_t c : DecodeUtf8(text)) {
        // A replacement character, or one with no code page code (CodePointToAnsi below 0), keeps
        // the path out of the record.
        if (c == U'\uFFFD' || CodePointToAnsi(c) < 0) return false;
    }
    return true;
}

}  // namespace

std::string ScrambleText(const std::string& text, const std::string& key) {
    return scramble(text, key, +1);
}

std::string UnscrambleText(const std::string& text, const std::string& key) {
    return scramble(text, key, -1);
}

std::string SamplesFolder() {
    return AppFolder() + "/Samples";
}

void TakeSamplesSnapshot(SettingsStore& settings) {
    std::string record;
    for (const auto& name : ListFilesInFolder(SamplesFolder(), "*.*")) {
        const std::string path = SamplesFolder() + "/" + name;
        // The record keeps code page codes, so a path the code page cannot
        // write is never recorded.
        if (representableInAnsi(path)) record += path + "|";
    }
    // Drops the separator after the last path.
    if (!record.empty()) record.pop_back();
    settings.write(keys::kSnapshot, ScrambleText(record, kScrambleKey));
}

void LoadSampleFiles(DocumentList& list, Dialogs& dialogs, SettingsStore& settings) {
    const std::string record = UnscrambleText(settings.read(keys::kSnapshot, ""), kScrambleKey);
    // Each path must still exist and not already be listed, so loading twice adds nothing new.
    for (const auto& path : SplitAt(record, '|')) {
        if (PathExists(path) && !PathInList(list, path)) list.Append(path);
    }
    // The question is asked even when nothing was added.
    if (AskYesNo(dialogs, Tr("DocumentList", kOpenSamplesQuestion)))
        dialogs.openExternal(SamplesFolder() + "/");
}

}  // namespace quillon
