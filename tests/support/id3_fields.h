#pragma once

#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

#include <string>
#include <vector>

namespace quillon::test {

// The title and the voice an MP3's ID3v2 tag names.
struct Id3Fields {
    std::string title;
    std::string voice;
};

inline Id3Fields ReadId3(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), false);
    Id3Fields fields;
    if (TagLib::ID3v2::Tag* tag = file.ID3v2Tag()) {
        fields.title = tag->title().to8Bit(true);
        if (auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, "Voice")) {
            const auto texts = frame->fieldList();
            if (texts.size() > 1) fields.voice = texts[1].to8Bit(true);
        }
    }
    return fields;
}

// A chapter as the MP3's tag gives it.
struct Id3Chapter {
    std::string title;
    unsigned startMs = 0;
    unsigned endMs = 0;
    bool operator==(const Id3Chapter&) const = default;
};

// The chapters in the order of the tag's top-level table of contents; none
// without one. A listed chapter without its CHAP frame reads as "missing".
inline std::vector<Id3Chapter> ReadChapters(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), false);
    std::vector<Id3Chapter> chapters;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    if (tag == nullptr) return chapters;
    auto* toc = TagLib::ID3v2::TableOfContentsFrame::findTopLevel(tag);
    if (toc == nullptr || !toc->isOrdered()) return chapters;
    for (const auto& id : toc->childElements()) {
        auto* chapter = TagLib::ID3v2::ChapterFrame::findByElementID(tag, id);
        if (chapter == nullptr) {
            chapters.push_back({"missing", 0, 0});
            continue;
        }
        Id3Chapter c;
        const auto& titles = chapter->embeddedFrameListMap()["TIT2"];
        if (!titles.isEmpty()) c.title = titles.front()->toString().to8Bit(true);
        c.startMs = chapter->startTime();
        c.endMs = chapter->endTime();
        chapters.push_back(c);
    }
    return chapters;
}

}  // namespace quillon::test
