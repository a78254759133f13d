#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillon {

class ConversionHost;
struct Services;

// "Start Converting To MP3": one batch over every row of the document list, in
// a fresh folder of its own. A document counts as converted only when every
// program it ran succeeded and its whole MP3 was renamed into place; every other
// document is listed with its reason after "Done.". A stop request
// (ConversionHost::RequestStop) ends the batch after the running step.
void PushButton1_Click(ConversionHost& host, Services& services);

// Encoders a batch runs at once unless told: one per core.
int DefaultJobs();

// The MP3 path of a document under the host's output options.
std::string OutputPathFor(const std::string& documentPath, ConversionHost& host);

// Texts of the batch.
inline constexpr const char* kNoFilesAdded = "No files added.";
inline constexpr const char* kFolderMissing =
    "Folder does not exist. Please select another folder.";
inline constexpr const char* kDone = "Done.";

inline constexpr const char* kNoSpeakableText = "no speakable text";

// "Done.", and when some documents gave no MP3, the list of them with their
// reasons, in one message.
std::string DoneMessage(const std::vector<std::pair<std::string, std::string>>& failures,
                        int documents);

// True when the chunk files of the run hold a letter or digit to speak.
bool HasSpeakableText(int chunks);

// Shown when a document's MP3 would replace the document itself.
std::string SameFileMessage(const std::string& documentPath);

}  // namespace quillon
