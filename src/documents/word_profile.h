#pragma once

#include <filesystem>

// The word processor's profile (its settings folder) for a run: begun from a
// finished one so a start is quick, and set so that a document cannot reach
// out (no macros, no linked content, no web).
namespace quillon {

// Makes the run's profile at `profile` and returns where the finished one that
// later runs begin from is kept.
std::filesystem::path PrepareWordProfile(const std::filesystem::path& profile);

// Keeps the profile of a run whose conversion worked for the next runs' start.
void KeepFinishedProfile(const std::filesystem::path& profile,
                         const std::filesystem::path& finished);

}  // namespace quillon
