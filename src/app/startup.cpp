/*
 * Gathers the window's startup helpers: finding optional files beside the program, reading a
 * cursor file's hot spot, and checking that the temporary folder can be written to and read back.
 * TempFolderTest runs each file step through a quiet Trap, and its result rests only on whether
 * the text read back equals the text written. Only a failed round trip shows the message that
 * TempFolderMessage builds.
 */
#include "app/startup.h"

#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "core/translation.h"
#include "system/file_helpers.h"
#include "system/places.h"
#include "system/temp_folders.h"

namespace quillon {

std::string StartUpLocation() {
    return ReportLocation(where::kLoad);
}

namespace {
std::string besideProgram(const std::string& name) {
    const std::string folder = AppFolder();
    // A slash is added only when the folder lacks one, so "/opt/q" and "/opt/q/" both give
    // "/opt/q/name". A path that is missing or is a folder yields an empty string.
    const std::string path = (folder.back() == '/' ? folder : folder + "/") + name;
    return PathExists(path) && !IsFolderPath(path) ? path : std::string();
}

std::string removeAll(std::string text, const std::string& what) {
    // The search resumes at the place of the erase, not from the start. Removing "ab" from "aabb"
    // therefore leaves "ab".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.erase(at, what.size());
    }
    return text;
}

std::string trimSpaces(const std::string& text) {
    // Only plain spaces are trimmed, and a text made only of spaces gives an empty string.
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}
}  // namespace

std::string SkinFilePath() {
    return besideProgram("x/o.cjs");
}
std::string HandCursorFilePath() {
    return besideProgram("HAND-M.CUR");
}

std::optional<std::pair<int, int>> CursorHotSpot(const std::string& bytes) {
    // ICONDIR (reserved 0, type 2 = cursor, count) then the first entry, whose
    // planes and bit-count fields hold the hot spot in a cursor file.
    auto word = [&](size_t at) {
        // Reads a little-endian 16-bit value from two bytes.
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    // 22 bytes cover the 6-byte directory and a 16-byte first entry, so offsets 10 and 12 are that
    // entry's fields at 4 and 6, returned as x then y.
    if (bytes.size() < 22 || word(0) != 0 || word(2) != 2 || word(4) < 1) return std::nullopt;
    return std::make_pair(word(10), word(12));
}

std::string TempFolderMessage(const std::string& folder) {
    const std::string gap = "\r\n\r\n";
    return Tr("Startup", "Software cannot access your TEMP folder.") + gap +
           Tr("Startup", "It needs to access the TEMP folder to work correctly.") + gap +
           Tr("Startup", "Please delete files in your") + gap + folder + gap +
           Tr("Startup", "folder") + gap +
           Arg(Tr("Startup", "Please email %1 if you have any questions."), {kSupportEmail});
}

bool TempFolderTest(Dialogs& dialogs) {
    Trap trap = Trap::quiet();
    // The folder shown to the user: the private one when it could be made.
    std::string folder = TempBase();
    std::string path;
    // When this step leaves the path empty, every file step is skipped, the test fails, and the
    // message names the base folder.
    trap.step(1, [&] {
        folder = TempFolder();
        path = CleanPath(folder + "/TempTest.txt");
    });
    const std::string written = "Tarnwell Temp Folder Test file";
    std::string readBack;
    if (!path.empty()) {
        // A file left over from an earlier run is removed first, so it cannot pass the read-back
        // check.
        trap.step(2, [&] { DeleteFileQuietly(path); });
        trap.step(4, [&] { WriteTextFile(written, path); });
        trap.step(5, [&] {
            if (!PathExists(path)) return;
            std::string text = ReadWholeFile(path);
            // Line breaks of any style are stripped, so they play no part in the comparison.
            text = removeAll(text, "\r\n");
            text = removeAll(text, "\r");
            text = removeAll(text, "\n");
            readBack = trimSpaces(text);
        });
        trap.step(6, [&] { DeleteFileQuietly(path); });
    }
    // An empty read-back means the file was missing or could not be read, and counts as a failure.
    const bool passed = !readBack.empty() && readBack == written;
    if (!passed) trap.step(8, [&] { ShowInfo(dialogs, TempFolderMessage(folder)); });
    return passed;
}

}  // namespace quillon
