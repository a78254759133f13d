#pragma once

#include <string>

namespace quillon {

class ConversionHost;
struct Services;

// "Start Converting To MP3": one batch over every row of the document list.
void PushButton1_Click(ConversionHost& host, Services& services);

// The MP3 path of a document under the host's output options.
std::string OutputPathFor(const std::string& documentPath, ConversionHost& host);

// Texts of the batch.
inline constexpr const char* kNoFilesAdded = "No files added.";
inline constexpr const char* kFolderMissing =
    "Folder does not exist. Please select another folder.";
inline constexpr const char* kDone = "Done.";

// Shown when a document's MP3 would replace the document itself.
std::string SameFileMessage(const std::string& documentPath);

}  // namespace quillon
