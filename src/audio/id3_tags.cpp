/*
 * Writes and reads the ID3v2 tag of an MP3 through TagLib. TagMp3 builds a whole v2.4 tag on a
 * duplicate of an open descriptor and saves it; ReadMp3SourceState reads back, by path, only the
 * user text frame TagMp3 writes under kSourceStateFrame; StartsWithTag looks at the first three
 * bytes alone.
 */
#include "audio/id3_tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace quillon {

namespace {

// Description of the user text frame holding the source state: TagMp3 writes it and
// ReadMp3SourceState finds it by this same string, so both sides must keep it equal.
constexpr const char* kSourceStateFrame = "Source State";

}  // namespace

Problem TagMp3(int fd, const AudioTags& tags) {
    // TagLib closes the descriptor it is given, so it gets a copy. Working on the
    // descriptor, never the path, means nothing planted under the name is touched.
    const int copy = ::dup(fd);
    if (copy < 0) return std::string("cannot tag the MP3: ") + std::strerror(errno);
    ::lseek(copy, 0, SEEK_SET);
    TagLib::FileStream stream(copy, false);
    if (!stream.isOpen()) {
        ::close(copy);
        return "cannot tag the MP3: it cannot be opened";
    }
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) return "cannot tag the MP3: TagLib does not read it as MPEG audio";

    // True makes TagLib create an empty ID3v2 tag when the file has none, so tag is never null
    // here; frames added to the tag are owned by it, which is why they are made with new and not
    // deleted here.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setTitle(TagLib::String(tags.title, TagLib::String::UTF8));
    if (!tags.voice.empty()) {
        const TagLib::String spoken(tags.voice, TagLib::String::UTF8);
        tag->setComment(spoken);
        auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription("Voice");
        frame->setText(spoken);
        tag->addFrame(frame);
    }
    if (!tags.sourceState.empty()) {
        auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription(kSourceStateFrame);
        frame->setText(TagLib::String(tags.sourceState, TagLib::String::UTF8));
        tag->addFrame(frame);
    }
    if (!tags.album.empty()) tag->setAlbum(TagLib::String(tags.album, TagLib::String::UTF8));
    if (!tags.artist.empty()) tag->setArtist(TagLib::String(tags.artist, TagLib::String::UTF8));
    // When Iso639Part2 gives an empty code, no TLAN frame is written.
    if (const std::string code = Iso639Part2(tags.language); !code.empty()) {
        auto* language = new TagLib::ID3v2::TextIdentificationFrame("TLAN", TagLib::String::UTF8);
        language->setText(TagLib::String(code, TagLib::String::UTF8));
        tag->addFrame(language);
    }
    if (!tags.cover.empty()) {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        // The picture's type comes from its first bytes: a cover beginning with the PNG signature
        // is marked image/png, any other bytes image/jpeg.
        picture->setMimeType(tags.cover.rfind("\x89PNG", 0) == 0 ? "image/png" : "image/jpeg");
        picture->setPicture(
            TagLib::ByteVector(tags.cover.data(), static_cast<unsigned>(tags.cover.size())));
        tag->addFrame(picture);
    }
    const std::vector<AudioChapter>& chapters = tags.chapters;
    if (!chapters.empty()) {
        auto* toc = new TagLib::ID3v2::TableOfContentsFrame("toc");
        toc->setIsTopLevel(true);
        toc->setIsOrdered(true);
        for (size_t k = 0; k < chapters.size(); ++k) {
            // Chapter ids run chp1, chp2, ... in list order; the same id goes into the CHAP frame
            // and into the table of contents, which is what links the two.
            const TagLib::ByteVector id(("chp" + std::to_string(k + 1)).c_str());
            auto* name = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
            name->setText(TagLib::String(ChapterTitle(chapters[k].title, static_cast<int>(k) + 1),
                                         TagLib::String::UTF8));
            // Byte offsets unknown (all ones): players go by the times.
            TagLib::ID3v2::FrameList embedded;
            embedded.append(name);
            auto* chapter = new TagLib::ID3v2::ChapterFrame(
                id, chapters[k].startMs, chapters[k].endMs, 0xFFFFFFFF, 0xFFFFFFFF, embedded);
            tag->addFrame(chapter);
            toc->addChildElement(id);
        }
        tag->addFrame(toc);
    }
    // Only the ID3v2 tag is written, as version 2.4; StripOthers removes any other tag kinds the
    // file holds, such as ID3v1.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                   TagLib::File::DoNotDuplicate)) {
        // TagLib gives no reason, so errno's message is used when a system call set it, and EIO's
        // when errno is zero.
        return std::string("cannot tag the MP3: ") + std::strerror(errno ? errno : EIO);
    }
    return "";
}

std::optional<std::string> ReadMp3SourceState(const std::string& path) {
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return std::nullopt;
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* tag = file.isValid() ? file.ID3v2Tag() : nullptr;
    if (tag == nullptr) return std::nullopt;
    auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, kSourceStateFrame);
    // A user text frame's field list holds the description first and the value second, so a frame
    // with fewer than two fields yields nothing.
    if (frame == nullptr || frame->fieldList().size() < 2) return std::nullopt;
    return frame->fieldList()[1].to8Bit(true);
}

bool StartsWithTag(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[3] = {};
    // False for a file shorter than three bytes or one that cannot be opened, since the read then
    // fails.
    return in.read(head, 3) && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
}

}  // namespace quillon
