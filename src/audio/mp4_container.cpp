/*
 * Builds the ffmpeg and ffprobe command lines that put an AAC stream, its metadata file, a cover
 * and a language into an M4B, and checks what comes out. ChapterMetadata writes the FFMETADATA1
 * text that M4bMuxCommand feeds ffmpeg as its second input. ProbeM4b runs ProbeCommand into an
 * in-memory file, turns the JSON into an M4bProbe with ParseProbe, then lets walkMp4 add the box
 * findings to the same struct. CheckM4b judges that struct, so ProbeM4b must run first.
 * TagMp4SourceState and ReadMp4SourceState write and read one TagLib freeform item under a shared
 * key.
 */
#include "audio/mp4_container.h"

#include <sys/mman.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

#include "audio/frames.h"
#include "core/stop.h"
#include "system/process_runs.h"

namespace quillon {

namespace {

// Control characters left out (a tab as a space); the newline stays, for the
// escape to keep.
QString withoutControls(const std::string& text) {
    QString clean;
    // QString iterates UTF-16 units, so a character outside the basic plane arrives as two
    // surrogate halves; neither counts as a control, so both are kept.
    for (const QChar c : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {
        if (c == u'\t') {
            clean += u' ';
        } else if (c == u'\n' || c.category() != QChar::Other_Control) {
            clean += c;
        }
    }
    return clean;
}

// A value as ffmpeg's metadata reader takes it back: its special characters
// and the newline after a backslash.
std::string metadataValue(const std::string& text) {
    std::string escaped;
    for (const char c : withoutControls(text).toStdString()) {
        // Controls are removed before escaping, so only kept characters are escaped: "A=B;C"
        // becomes "A\=B\;C", and a newline becomes a backslash followed by the newline.
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Big-endian unsigned read of 1 to 8 bytes: the bytes 00 00 00 18 give 24.
uint64_t be(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// Bytes outside printable ASCII become '?', so a damaged type still reads safely in a problem
// message.
std::string boxType(const unsigned char* p) {
    std::string type(reinterpret_cast<const char*>(p), 4);
    for (char& c : type) {
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return type;
}

using BoxVisit = std::function<std::string(const std::string& type, uint64_t body, uint64_t end)>;

// Walks the boxes that fill [start, end) of the file, `within` naming what holds
// them; empty when they fill it exactly and no visit finds a problem.
std::string walkBoxes(std::ifstream& in, uint64_t start, uint64_t end, const std::string& within,
                      const BoxVisit& visit) {
    // Each box is at least 8 bytes long (checked below), so `at` always moves forward and the loop
    // ends.
    for (uint64_t at = start; at < end;) {
        // Zeroed so that a short read near the end leaves no stale bytes. Up to 16 bytes are read,
        // enough for a 64-bit length.
        unsigned char head[16] = {};
        const uint64_t left = end - at;
        // An earlier read that hit the end leaves eof or fail set, and seekg would then do
        // nothing.
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(head),
                static_cast<std::streamsize>(std::min<uint64_t>(left, sizeof head)));
        // Fewer bytes than could be there is a read failure, not a short box.
        if (static_cast<uint64_t>(in.gcount()) < std::min<uint64_t>(left, 8))
            return "it cannot be read";
        if (left < 8) return within + " ends inside a box header at byte " + std::to_string(at);
        const std::string type = boxType(head + 4);
        uint64_t size = be(head, 4);
        uint64_t header = 8;
        // Length 1 means the real length is the 64-bit value after the type, and the header is 16
        // bytes.
        if (size == 1) {
            if (left < 16) return within + " ends inside the " + type + " box's header";
            size = be(head + 8, 8);
            header = 16;
        } else if (size == 0) {
            // Length 0 means the box runs to the end of the range holding it. `left` is at least 8
            // here, so the box still has room for its header.
            size = left;  // to the end
        }
        // A length smaller than its own header, such as 4, would overlap the next header.
        if (size < header)
            return "the " + type + " box at byte " + std::to_string(at) + " has a wrong length";
        if (size > left) return within + " ends inside its " + type + " box";
        // The visit sees the body range after the header. Its first problem stops the whole walk
        // and is passed up unchanged.
        if (std::string problem = visit(type, at + header, at + size); !problem.empty())
            return problem;
        at += size;
    }
    return "";
}

// Whether the file's boxes fill it exactly, and whether moov/udta holds a
// Nero chapter list.
void walkMp4(const std::string& path, M4bProbe& probe) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        probe.damage = "it cannot be read";
        return;
    }
    // The file's length becomes the end of the outermost walk.
    in.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(in.tellg());
    bool moov = false;
    bool mdat = false;
    probe.damage = walkBoxes(
        in, 0, size, "the file",
        [&](const std::string& type, uint64_t body, uint64_t end) -> std::string {
            // Only top-level boxes are checked for mdat. Only moov is entered, and inside it only
            // udta, where a chpl box marks the Nero list.
            mdat = mdat || type == "mdat";
            if (type != "moov") return "";
            moov = true;
            return walkBoxes(in, body, end, "the moov box",
                             [&](const std::string& child, uint64_t childBody, uint64_t childEnd) {
                                 if (child != "udta") return std::string();
                                 return walkBoxes(
                                     in, childBody, childEnd, "the udta box",
                                     [&](const std::string& inner, uint64_t, uint64_t) {
                                         probe.neroChapters = probe.neroChapters || inner == "chpl";
                                         return std::string();
                                     });
                             });
        });
    // The moov and mdat checks count only when the walk itself found nothing, so the first problem
    // found is the one kept.
    if (probe.damage.empty() && !moov) probe.damage = "it has no moov box";
    if (probe.damage.empty() && !mdat) probe.damage = "it has no mdat box";
}

double seconds(const QJsonValue& value) {
    // ffprobe writes its times as strings.
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

std::string text(const QJsonObject& object, const char* key) {
    return object[QLatin1String(key)].toString().toStdString();
}

// Shared by TagMp4SourceState and ReadMp4SourceState. The "----:" form makes it a freeform item.
constexpr const char* kSourceStateItem = "----:com.tarnwell.quillon:Source State";

}  // namespace

std::string FileUrl(const std::string& path) {
    return "file:" + path;
}

std::string ChapterMetadata(const AudioTags& tags) {
    const std::vector<AudioChapter>& chapters = tags.chapters;
    // This header line marks the text as ffmpeg's metadata format.
    std::string file = ";FFMETADATA1\n";
    file += "title=" + metadataValue(tags.title) + "\n";
    if (!tags.album.empty()) file += "album=" + metadataValue(tags.album) + "\n";
    if (!tags.artist.empty()) file += "artist=" + metadataValue(tags.artist) + "\n";
    if (!tags.voice.empty()) file += "comment=" + metadataValue(tags.voice) + "\n";
    file += "genre=Audiobook\n";
    file += "media_type=2\n";  // iTunes' "stik" for an audiobook
    for (size_t k = 0; k < chapters.size(); ++k) {
        const AudioChapter& chapter = chapters[k];
        file += "[CHAPTER]\nTIMEBASE=1/1000\n";
        file += "START=" + std::to_string(chapter.startMs) + "\n";
        // An end before its start is raised to the start: START=5000, END=4000 writes END=5000.
        file += "END=" + std::to_string(std::max(chapter.endMs, chapter.startMs)) + "\n";
        file +=
            "title=" + metadataValue(ChapterTitle(chapter.title, static_cast<int>(k) + 1)) + "\n";
    }
    return file;
}

Invocation M4bMuxCommand(const std::string& aacPath, const std::string& metadataPath,
                         const std::string& coverPath, const std::string& languageIso6392,
                         int outputFd) {
    Invocation command;
    command.program = "ffmpeg";
    auto& a = command.args;
    // The input order fixes the indices used below: 0 is the audio, 1 the metadata, 2 the cover.
    a = {"-nostdin", "-hide_banner",   "-loglevel", "error",      "-f", "aac",
         "-i",       FileUrl(aacPath), "-f",        "ffmetadata", "-i", FileUrl(metadataPath)};
    if (!coverPath.empty()) a.insert(a.end(), {"-i", FileUrl(coverPath)});
    // The ADTS headers become the MP4's audio configuration without a new encoding.
    a.insert(a.end(), {"-map", "0:a", "-map_metadata", "1", "-map_chapters", "1", "-c:a", "copy"});
    // "2:v" exists only when the cover was added as the third input.
    if (!coverPath.empty())
        a.insert(a.end(), {"-map", "2:v", "-c:v", "copy", "-disposition:v:0", "attached_pic"});
    if (!languageIso6392.empty())
        a.insert(a.end(), {"-metadata:s:a:0", "language=" + languageIso6392});
    // The index goes in front, so players start without reading to the end;
    // that second pass reads the file back through the same name.
    a.insert(a.end(), {"-brand", "M4B ", "-movflags", "+faststart", "-f", "ipod", "-y",
                       FileUrl(DescriptorPath(1))});
    command.stdoutFd = outputFd;
    return command;
}

Invocation ProbeCommand(const std::string& path) {
    Invocation command;
    command.program = "ffprobe";
    command.args = {"-v",           "error",          "-print_format", "json",
                    "-show_format", "-show_chapters", "-show_streams", FileUrl(path)};
    return command;
}

M4bProbe ParseProbe(const std::string& json) {
    M4bProbe probe;
    // Input that is not JSON yields an empty object. Then `format` is empty and `read` stays
    // false.
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    const QJsonObject format = root["format"].toObject();
    if (format.isEmpty()) return probe;
    probe.read = true;
    probe.seconds = seconds(format["duration"]);
    const QJsonObject tags = format["tags"].toObject();
    probe.title = text(tags, "title");
    probe.album = text(tags, "album");
    probe.artist = text(tags, "artist");
    probe.comment = text(tags, "comment");
    for (const QJsonValue& value : root["streams"].toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream["codec_type"].toString();
        if (type == "audio" && probe.audioCodec.empty()) {
            probe.audioCodec = text(stream, "codec_name");
            probe.audioLanguage = text(stream["tags"].toObject(), "language");
            // The first audio stream's own duration, when present, replaces the format's.
            if (stream.contains("duration")) probe.seconds = seconds(stream["duration"]);
        }
        // A cover on any stream counts, not only the first.
        if (stream["disposition"].toObject()["attached_pic"].toInt() == 1) probe.cover = true;
        // A data or subtitle stream tagged "text" counts as the QuickTime chapter track.
        if ((type == "data" || type == "subtitle") && stream["codec_tag_string"] == "text")
            probe.chapterTrack = true;
    }
    for (const QJsonValue& value : root["chapters"].toArray()) {
        const QJsonObject chapter = value.toObject();
        probe.chapters.push_back({text(chapter["tags"].toObject(), "title"),
                                  seconds(chapter["start_time"]), seconds(chapter["end_time"])});
    }
    return probe;
}

Problem CheckM4b(const M4bProbe& probe, double speechSeconds, int pieces, int chapters,
                 const std::vector<std::string>& titles) {
    // Checks run in this order, and only the first failure is reported.
    if (!probe.read) return "ffprobe cannot read the M4B";
    if (!probe.damage.empty()) return "the M4B is damaged: " + probe.damage;
    if (probe.audioCodec.empty()) return "the M4B holds no audio";
    if (probe.audioCodec != "aac") return "the M4B holds " + probe.audioCodec + " audio, not AAC";
    // The allowed excess grows with `pieces`.
    if (Problem length =
            LengthProblem("M4B", probe.seconds, speechSeconds, pieces * kAacSlackSecondsPerPiece))
        return length;
    // A negative expected count is treated as zero.
    if (probe.chapters.size() != static_cast<size_t>(std::max(0, chapters)))
        return "the M4B holds " + std::to_string(probe.chapters.size()) + " chapters where " +
               std::to_string(chapters) + " were written";
    if (chapters > 0 && !probe.chapterTrack) return "the M4B has no chapter track";
    if (chapters > 0 && !probe.neroChapters) return "the M4B has no Nero chapter list";
    // Only as many titles as both lists hold are compared, so a shorter `titles` leaves later
    // chapters unchecked.
    for (size_t k = 0; k < titles.size() && k < probe.chapters.size(); ++k) {
        if (probe.chapters[k].title != titles[k])
            return "the M4B's chapter " + std::to_string(k + 1) + " reads back as \"" +
                   probe.chapters[k].title + "\" where \"" + titles[k] + "\" was written";
    }
    return "";
}

Problem ProbeM4b(const std::string& path, ProcessRunner& processes, const StopSignal& stop,
                 const std::string& errorsPath, M4bProbe& out) {
    // The report lives in memory: no file of it anyone could read or replace.
    const int report = ::memfd_create("ffprobe-report", MFD_CLOEXEC);
    if (report < 0) return std::string("cannot run ffprobe: ") + std::strerror(errno);
    Invocation command = ProbeCommand(path);
    command.stdoutFd = report;
    command.stderrPath = errorsPath;
    const ProcessEnd end = RunToEnd(command, processes, stop);
    std::string json;
    char block[16 * 1024];
    off_t at = 0;
    // pread from offset 0 reads the whole report without moving the descriptor's offset, which
    // ffprobe's writes had left at the end. The loop stops at end of file or on an error.
    for (ssize_t n; (n = ::pread(report, block, sizeof block, at)) > 0; at += n)
        json.append(block, static_cast<size_t>(n));
    ::close(report);
    // The report is read and closed before the exit is judged, so the descriptor is closed on
    // every path.
    if (const std::string failed = DescribeProcessEnd("ffprobe", end); !failed.empty())
        return failed;
    out = ParseProbe(json);
    if (!out.read) return "ffprobe's report on the M4B cannot be read";
    // The box walk runs only after a readable report, and it fills `damage` and `neroChapters` in
    // the same struct.
    walkMp4(path, out);
    return "";
}

Problem TagMp4SourceState(int fd, const std::string& state) {
    // TagLib closes the descriptor it is given, so it gets a copy.
    const int copy = ::dup(fd);
    if (copy < 0) return std::string("cannot tag the M4B: ") + std::strerror(errno);
    ::lseek(copy, 0, SEEK_SET);
    // The false flag opens the stream for writing.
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
    if (!file.save())
        return std::string("cannot tag the M4B: ") + std::strerror(errno ? errno : EIO);
    return "";
}

std::optional<std::string> ReadMp4SourceState(const std::string& path) {
    // The true flag opens read-only.
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return std::nullopt;
    TagLib::MP4::File file(&stream, false);
    TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
    if (tag == nullptr || !tag->contains(kSourceStateItem)) return std::nullopt;
    const TagLib::StringList values = tag->item(kSourceStateItem).toStringList();
    if (values.isEmpty()) return std::nullopt;
    // The true flag makes to8Bit return UTF-8.
    return values.front().to8Bit(true);
}

}  // namespace quillon
