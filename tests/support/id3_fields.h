#pragma once

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <string>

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

}  // namespace quillon::test
