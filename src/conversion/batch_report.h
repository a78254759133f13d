#pragma once

#include <string>
#include <utility>
#include <vector>

#include "conversion/batch.h"

// What a batch says of itself in words: its report, its refusals, and the
// words of each outcome.
namespace quillon {

// Texts of the batch.
inline constexpr const char* kNoFilesAdded = "No files added.";
inline constexpr const char* kFolderMissing =
    "Folder does not exist. Please select another folder.";
inline constexpr const char* kDone = "Done.";
inline constexpr const char* kNoSpeakableText = "no speakable text";

// What "status" says of a document in the front end's JSON lines.
const char* StatusName(DocumentStatus status);

// Every note on a converted document, the voice's first, in one line: "a; b".
std::string AllNotes(const DocumentOutcome& outcome);

// The end-of-batch report: "Done." with every document that gave no MP3 and
// why, or after a stop, "Stopped." with those converted and those not; then
// that the word processor ran without its sandbox, when it did.
std::string BatchReport(const BatchOutcome& outcome);

// "the word processor runs without its sandbox: <why>"; empty when it did not.
std::string SandboxNote(const BatchOutcome& outcome);

// "the piece cache was not used: <why>"; empty when it was, or was not asked for.
std::string CacheNote(const BatchOutcome& outcome);

// The parts of the report, as the front ends and tests build them.
// `audio` names the audio files ("MP3", "M4B").
std::string DoneMessage(const std::vector<std::pair<std::string, std::string>>& failures,
                        int documents, const std::string& audio = "MP3");
// `reasons`: why each row that failed before the stop gave no MP3 ("" for the
// others); those are listed apart, with their reasons, from those not reached.
std::string StoppedMessage(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                           const std::vector<std::string>& reasons = {});

// Shown when a document's MP3 would replace the document itself.
std::string SameFileMessage(const std::string& documentPath, const std::string& audio = "MP3");

}  // namespace quillon
