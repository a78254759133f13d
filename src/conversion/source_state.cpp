/*
 * Keeps a document's size and modification time in the tag of the audio made from it, and reads
 * that text back. SourceStateOf builds the text. ReadSourceState opens an MP3 or M4B by name,
 * read-only, and returns the stored text. TagM4bSourceState writes the text into an M4B through a
 * descriptor that is already open. MP3s keep the text in an ID3v2 user text frame and M4Bs in a
 * freeform MP4 item.
 */
#include "conversion/source_state.h"

#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/text.h"

namespace quillon {

std::string SourceStateOf(const FileIdentity& identity) {
    char nanoseconds[16];
    // The nanoseconds are padded to nine digits so the fraction reads correctly: size 1200,
    // seconds 42 and nanoseconds 5 give "size=1200 modified=42.000000005".
    std::snprintf(nanoseconds, sizeof nanoseconds, "%09lld", identity.changedNanoseconds);
    return "size=" + std::to_string(identity.size) +
           " modified=" + std::to_string(identity.changedSeconds) + "." + nanoseconds;
}

std::optional<std::string> ReadSourceState(const std::string& audioPath) {
    // The second argument opens the stream read-only, because reading the state never changes the
    // file.
    TagLib::FileStream stream(audioPath.c_str(), true);
    if (!stream.isOpen()) return std::nullopt;
    // The extension is lower-cased, so ".M4B" counts too. Every other extension, ".mp3" or not, is
    // read as MPEG with an ID3v2 tag.
    const std::string extension = LowerAscii(std::filesystem::path(audioPath).extension().string());
    if (extension == ".m4b") {
        // The false argument skips reading audio properties, because only the tag is needed.
        TagLib::MP4::File file(&stream, false);
        TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
        if (tag == nullptr || !tag->contains(kSourceStateItem)) return std::nullopt;
        const TagLib::StringList values = tag->item(kSourceStateItem).toStringList();
        if (values.isEmpty()) return std::nullopt;
        // Only the first value of the item counts, converted to UTF-8.
        return values.front().to8Bit(true);
    }
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* tag = file.isValid() ? file.ID3v2Tag() : nullptr;
    if (tag == nullptr) return std::nullopt;
    auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, kSourceStateFrame);
    // In a user text frame the first field is the description and the second is the value, so a
    // frame with fewer than two fields holds no state.
    if (frame == nullptr || frame->fieldList().size() < 2) return std::nullopt;
    return frame->fieldList()[1].to8Bit(true);
}

std::string TagM4bSourceState(int fd, const std::string& state) {
    // TagLib closes the descriptor it is given, so it gets a copy.
    const int copy = ::dup(fd);
    if (copy < 0) return std::string("cannot tag the M4B: ") + std::strerror(errno);
    ::lseek(copy, 0, SEEK_SET);
    // The copy shares its file offset with `fd`, so the seek above makes TagLib read from the
    // start. From here on the stream owns the copy, which is why the failure returns below do not
    // close it.
    TagLib::FileStream stream(copy, false);
    if (!stream.isOpen()) {
        ::close(copy);
        return "cannot tag the M4B: it cannot be opened";
    }
    TagLib::MP4::File file(&stream, false);
    if (!file.isValid() || file.tag() == nullptr)
        return "cannot tag the M4B: TagLib does not read it as MP4";
    file.tag()->setItem(kSourceStateItem,
                        TagLib::StringList(TagLib::String(state, TagLib::String::UTF8)));
    // If the failed save left errno at zero, the message falls back to the text for EIO.
    if (!file.save())
        return std::string("cannot tag the M4B: ") + std::strerror(errno ? errno : EIO);
    // An empty string is the success value the caller checks for.
    return "";
}

}  // namespace quillon
