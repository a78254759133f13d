#pragma once

#include <string>

// Where the program's own files and the user's folders are.
namespace quillon {

// The folder that holds the files which belong beside the program (Samples,
// x/o.cjs, HAND-M.CUR, drag.ico), without a trailing "/": the program's own
// folder in a build tree, its data folder when installed.
std::string AppFolder();
// For a test: another folder in its place ("" for none); gives back the one it replaces.
std::string SetAppFolderForTesting(const std::string& folder);

// The data folder for a program in `programFolder`: <prefix>/share/quillon-converter
// when the program sits in <prefix>/bin and that folder exists, else programFolder.
std::string DataFolderFor(const std::string& programFolder);

// The shell's special folders by CSIDL number, from the XDG user folders.
// Empty when there is no path for the number.
inline constexpr int kDesktopFolder = 0;
inline constexpr int kMusicFolder = 13;
std::string SpecialFolderPath(int csidl);

// $HOME without a trailing "/"; empty when unset.
std::string HomeFolder();

// An environment variable's value; empty when unset.
std::string EnvironmentValue(const char* name);

}  // namespace quillon
