#include "conversion/document_finish.h"

#include <cerrno>
#include <cstring>

#include "conversion/document_work.h"
#include "conversion/join.h"
#include "conversion/m4b.h"
#include "conversion/mp3_check.h"
#include "conversion/mp3_tag.h"
#include "conversion/progress.h"
#include "conversion/services.h"
#include "conversion/source_state.h"
#include "conversion/speak.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/path_names.h"
#include "core/stop.h"
#include "system/file_helpers.h"
#include "system/temp_folders.h"

namespace quillon {

namespace {

// Only a whole MP3 of the whole speech takes the document's name.
void finishMp3(DocumentWork& d, const std::function<bool()>& going) {
    if (const std::string problem = CheckMp3(d.pending.tempPath(), d.seconds, d.pieces);
        !problem.empty()) {
        d.audioCheckFailed = true;
        d.fail(problem);
    }
    if (going()) {
        const Mp3Book book{d.metadata.title, d.metadata.author, d.language, d.cover};
        d.fail(TagMp3(d.pending.fd(), RemoveExtension(FileNameOf(d.path)), d.voiceName, d.chapters,
                      book, d.identity ? SourceStateOf(*d.identity) : ""));
    }
    // The tag goes in front of the audio, and a write that fails half-way
    // (a full disk) can pass unseen: the tagged file is checked again.
    if (going()) {
        std::string again = CheckMp3(d.pending.tempPath(), d.seconds, d.pieces);
        if (again.empty() && !StartsWithTag(d.pending.tempPath())) again = "no tag came";
        if (!again.empty()) d.fail(d.pending.WithFullDisk("cannot tag the MP3: " + again));
    }
}

// The joined AAC goes into the M4B with the tags, chapters and cover, and the
// M4B is read back whole before it takes the document's name.
void finishM4b(DocumentWork& d, Services& services, const StopSignal& stop) {
    const AacFrames joined = WalkAdtsFrames(d.joined);
    if (!joined.problem.empty()) {
        d.audioCheckFailed = true;
        d.fail("the joined AAC audio is damaged: " + joined.problem);
        return;
    }
    // Its pieces' own length, before anything else goes in with it.
    if (const std::string problem = LengthProblem("AAC audio", joined.seconds, d.seconds,
                                                  d.pieces * kAacSlackSecondsPerPiece);
        !problem.empty()) {
        d.audioCheckFailed = true;
        d.fail(problem);
        return;
    }
    // An MP4's chapter track starts with the audio, so the words before the
    // first heading are a chapter of their own, under the book's title; left
    // out, players would show them as the first heading's.
    const std::string name = RemoveExtension(FileNameOf(d.path));
    if (!d.chapters.empty() && d.chapters.front().startMs > 0) {
        d.chapters.insert(
            d.chapters.begin(),
            {FrontChapterTitle(d.metadata.title, name, d.chapters), 0, d.chapters.front().startMs});
    }
    const Mp3Book book{d.metadata.title, d.metadata.author, d.language, d.cover};
    const std::string metadata = d.folder + "/m4b-metadata.txt";
    const std::string cover = d.cover.empty() ? "" : d.folder + "/cover";
    if (!WriteOwnFile(metadata, ChapterMetadata(name, book, d.voiceName, d.chapters)) ||
        (!cover.empty() && !WriteOwnFile(cover, d.cover))) {
        d.fail("cannot write the M4B's tags: " + std::string(std::strerror(errno)));
        return;
    }
    auto mux = [&](const std::string& coverPath) {
        ProcessEnd end;
        Invocation command =
            M4bMuxCommand(d.joined, metadata, coverPath, Iso639Part2(d.language), d.pending.fd());
        command.stderrPath = d.folder + "/ffmpeg-errors.txt";
        RunAndWaitWithProgress(command, services.processes, stop, nullptr, "", std::nullopt,
                               std::nullopt, &end);
        return end;
    };
    ProcessEnd end = mux(cover);
    if (end.stopped) return;
    // A picture that looks like a JPEG or PNG but is damaged inside stops
    // ffmpeg: the book is made without it, as an MP3 would be.
    if (!cover.empty() && !DescribeProcessEnd("ffmpeg", end).empty()) {
        ProcessEnd plain = mux("");
        if (plain.stopped) return;
        if (DescribeProcessEnd("ffmpeg", plain).empty()) {
            d.readingNotes.push_back("its cover picture is damaged and was left out");
            d.cover.clear();
        }
        end = plain;
    }
    const std::string muxed = DescribeProcessEnd("ffmpeg", end);
    if (!muxed.empty()) {
        d.fail(d.pending.WithFullDisk("cannot make the M4B: " + muxed));
        return;
    }
    if (d.identity) {
        if (const std::string tagged =
                TagM4bSourceState(d.pending.fd(), SourceStateOf(*d.identity));
            !tagged.empty()) {
            d.fail(d.pending.WithFullDisk(tagged));
            return;
        }
    }
    M4bProbe probe;
    std::string problem = ProbeM4b(d.pending.tempPath(), services.processes, stop,
                                   d.folder + "/ffprobe-errors.txt", probe);
    if (stop.Requested()) return;
    if (problem.empty()) {
        std::vector<std::string> titles;
        for (size_t k = 0; k < d.chapters.size(); ++k)
            titles.push_back(ChapterTitle(d.chapters[k].title, static_cast<int>(k) + 1));
        problem = CheckM4b(probe, d.seconds, d.pieces, static_cast<int>(d.chapters.size()), titles);
    }
    if (!problem.empty()) d.fail(d.pending.WithFullDisk(problem));
}

}  // namespace

bool FinishDocument(DocumentWork& d, Services& services, const StopSignal& stop,
                    const RunFolder& run, Trap& trap, const std::function<void()>& tick) {
    bool stopped = false;
    auto going = [&] {
        if (stop.Requested()) stopped = true;
        return d.reason.empty() && !stopped;
    };
    if (d.classNotRegistered) ShowClassNotRegistered(services);
    if (d.pieces > 0) trap.step(188, [&] { tick(); });
    if (d.pieces > 1 && going()) {
        // The join's one line, for the record; the pieces went onto the MP3 in order.
        trap.step(196, [&] { tick(); });
        std::string command;
        trap.step(208, [&] { command = JoinCommandText(d.pieces, d.folder, d.output); });
        trap.step(210, [&] { WriteTextFile(command, run.File("JoinMP3.bat")); });
        trap.step(214, [&] { DeleteFileQuietly(run.File("JoinMP3.bat")); });
    }
    for (size_t c = 0; c < d.chapters.size(); ++c) {
        d.chapters[c].endMs = c + 1 < d.chapters.size() ? d.chapters[c + 1].startMs
                                                        : ChapterMilliseconds(d.appendedSeconds);
    }
    if (going()) {
        if (d.format == AudioFormat::M4b)
            finishM4b(d, services, stop);
        else
            finishMp3(d, going);
    }
    // Subtitles are written whole before anything takes its name.
    PendingOutput subtitles;
    std::string subtitlesPath;
    if (going() && d.subtitles) {
        subtitlesPath = RemoveExtension(d.output) + "." + SubtitleExtension(d.subtitleFormat);
        d.fail(subtitles.Create(subtitlesPath, run));
        if (going()) {
            const auto cues = d.subtitles->Cues();
            const std::string text = d.subtitleFormat == SubtitleFormat::Lrc
                                         ? LrcText(cues, d.metadata.title, d.metadata.author)
                                         : SrtText(cues);
            if (!WriteWhole(subtitles.fd(), text))
                d.fail(subtitles.WithFullDisk("cannot write the subtitles: " +
                                              std::string(std::strerror(errno))));
        }
    }
    // Only audio of the document as it still is takes its name: one edited
    // since its words were read would be spoken as it was.
    if (going() && d.identity) {
        const std::optional<FileIdentity> now = IdentityOf(d.path);
        if (!now)
            d.fail("the document was removed or changed during the conversion");
        else if (*now != *d.identity)
            d.fail("the document was changed during the conversion");
    }
    // The audio and its subtitles take their names together, or neither does.
    if (going()) {
        d.fail(d.subtitles ? CommitTogether({&d.pending, &subtitles}) : d.pending.Commit());
        if (going() && d.subtitles) d.subtitlesPath = subtitlesPath;
    }
    subtitles.Discard();
    d.pending.Discard();
    return !stopped;
}

}  // namespace quillon
