#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quillon {

class Dialogs;

// The error-report location of the window's load procedure.
std::string StartUpLocation();

// The look-and-feel files beside the program; empty when absent.
std::string SkinFilePath();        // "x/o.cjs", a style sheet
std::string HandCursorFilePath();  // "HAND-M.CUR"

// The hot spot stored in a cursor file's first image, when the bytes are one.
std::optional<std::pair<int, int>> CursorHotSpot(const std::string& fileBytes);

// The message shown when the temporary folder does not work.
std::string TempFolderMessage(const std::string& folder);

// Writes a test file into the program's temporary folder and reads it back.
// On failure tells the user and returns false. Never shows the error report.
bool TempFolderTest(Dialogs& dialogs);

}  // namespace quillon
