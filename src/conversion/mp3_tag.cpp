/*
 * Builds the ID3v2.4 tag of a finished MP3 through TagLib, working on an open descriptor, and
 * provides two helpers the tag needs: chapter titles cleaned of control and format characters and
 * capped in bytes, and a language tag turned into an ISO 639-2 code. TagMp3 runs each chapter's
 * title through ChapterTitle and the book's language through Iso639Part2 before it writes.
 * StartsWithTag only looks at a file's first three bytes.
 */
#include "conversion/mp3_tag.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <QLocale>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "conversion/source_state.h"
#include "core/codepage.h"

namespace quillon {

// Walks the heading one QChar (UTF-16 unit) at a time; a space is written only before the next
// kept character and only once something is kept, so leading, trailing and repeated white space
// collapse: "  A \t B " becomes "A B".
std::string ChapterTitle(const std::string& heading, int number) {
    QString title;
    bool space = false;
    for (const QChar c :
         QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()))) {
        const auto category = c.category();
        // Tabs and line breaks are control characters too, but they count as white space so that
        // they still separate words.
        if (category == QChar::Other_Control && !c.isSpace()) continue;
        if (category == QChar::Other_Format) continue;
        if (c.isSpace()) {
            space = !title.isEmpty();
            continue;
        }
        if (space) title += u' ';
        space = false;
        title += c;
    }
    std::string text = title.toStdString();
    // A heading made only of white space or invisible characters gets the numbered title.
    if (text.empty()) return "Chapter " + std::to_string(number);
    if (text.size() <= kChapterTitleBytes) return text;
    const std::string ellipsis = "\u2026";
    // The ellipsis takes three UTF-8 bytes, so the cut falls on a character's first byte no later
    // than byte 117, and the result stays within 120 bytes.
    std::string cut = text.substr(0, Utf8CharStart(text, kChapterTitleBytes - ellipsis.size()));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + ellipsis;
}

std::string Iso639Part2(const std::string& languageTag) {
    // Underscores become hyphens so "de_AT" reads like "de-AT"; only the part before the first
    // hyphen is looked up, so the region and script are dropped.
    QString tag = QString::fromStdString(languageTag).replace(u'_', u'-');
    const QLocale::Language language = QLocale::codeToLanguage(tag.section(u'-', 0, 0));
    // An unknown code and the C locale have no language, so the result is empty and TagMp3 writes
    // no TLAN frame.
    if (language == QLocale::AnyLanguage || language == QLocale::C) return "";
    return QLocale::languageToCode(language, QLocale::ISO639Part2).toStdString();
}

std::string TagMp3(int fd, const std::string& title, const std::string& voice,
                   const std::vector<Mp3Chapter>& chapters, const Mp3Book& book,
                   const std::string& sourceState) {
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

    // The argument true creates an ID3v2 tag when the file has none.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setTitle(TagLib::String(title, TagLib::String::UTF8));
    if (!voice.empty()) {
        const TagLib::String spoken(voice, TagLib::String::UTF8);
        tag->setComment(spoken);
        auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription("Voice");
        frame->setText(spoken);
        tag->addFrame(frame);
    }
    if (!sourceState.empty()) {
        auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription(kSourceStateFrame);
        frame->setText(TagLib::String(sourceState, TagLib::String::UTF8));
        tag->addFrame(frame);
    }
    if (!book.album.empty()) tag->setAlbum(TagLib::String(book.album, TagLib::String::UTF8));
    if (!book.artist.empty()) tag->setArtist(TagLib::String(book.artist, TagLib::String::UTF8));
    if (const std::string code = Iso639Part2(book.language); !code.empty()) {
        auto* language = new TagLib::ID3v2::TextIdentificationFrame("TLAN", TagLib::String::UTF8);
        language->setText(TagLib::String(code, TagLib::String::UTF8));
        tag->addFrame(language);
    }
    if (!book.cover.empty()) {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        // A cover that starts with the PNG signature is labelled PNG; anything else is labelled
        // JPEG.
        picture->setMimeType(book.cover.rfind("\x89PNG", 0) == 0 ? "image/png" : "image/jpeg");
        picture->setPicture(
            TagLib::ByteVector(book.cover.data(), static_cast<unsigned>(book.cover.size())));
        tag->addFrame(picture);
    }
    if (!chapters.empty()) {
        auto* toc = new TagLib::ID3v2::TableOfContentsFrame("toc");
        toc->setIsTopLevel(true);
        toc->setIsOrdered(true);
        for (size_t k = 0; k < chapters.size(); ++k) {
            // Chapter IDs count from 1, so the third chapter is "chp3"; the same ID goes into the
            // table of contents below, which keeps the table and the CHAP frames in step.
            const TagLib::ByteVector id(("chp" + std::to_string(k + 1)).c_str());
            auto* name = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
            // The fallback number matches the ID's number, so an untitled third chapter reads
            // "Chapter 3".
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
        // The table is added after every chapter, marked top-level and ordered, so its entries
        // follow the chapters' order.
        tag->addFrame(toc);
    }
    // Only the ID3v2 tag is written, as version 2.4; StripOthers removes any other kinds of tag,
    // and DoNotDuplicate keeps this tag's fields from being copied into them.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                   TagLib::File::DoNotDuplicate)) {
        // TagLib can fail with errno still zero, and EIO then gives a readable reason.
        return std::string("cannot tag the MP3: ") + std::strerror(errno ? errno : EIO);
    }
    return "";
}

bool StartsWithTag(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[3] = {};
    // A file shorter than three bytes, or one that cannot be opened, fails the read and gives
    // false.
    return in.read(head, 3) && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
}

}  // namespace quillon
