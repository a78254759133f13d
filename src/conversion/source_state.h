#pragma once

#include <optional>
#include <string>

#include "core/input_file.h"

// What a document was when its audio was made, kept in the audio's own tag, so
// a later run can tell whether the audio still speaks the document as it is.
namespace quillon {

// The document's state as the tag keeps it: "size=N modified=S.NNNNNNNNN".
std::string SourceStateOf(const FileIdentity& identity);

// The state kept in the tag of the MP3 or M4B at `audioPath`; none when it has
// none (made by an earlier version, or by another program) or cannot be read.
std::optional<std::string> ReadSourceState(const std::string& audioPath);

// Adds the state to the M4B open on `fd` as a freeform item of its own, on the
// descriptor, never the name. Empty on success, otherwise why not.
[[nodiscard]] std::string TagM4bSourceState(int fd, const std::string& state);

// The ID3v2 user text frame and the MP4 freeform item that hold it.
inline constexpr const char* kSourceStateFrame = "Source State";
inline constexpr const char* kSourceStateItem = "----:com.tarnwell.quillon:Source State";

}  // namespace quillon
