// M4B: each piece encoded to AAC (ADTS) by the encoder worker, the pieces
// joined end to end into a stream in the run's folder, and that stream put into an MP4 with
// its tags, chapters and cover, as audiobook players take it.
#include <QString>
#include <cerrno>
#include <cstring>

#include "audio/audio_format.h"
#include "audio/frames.h"
#include "audio/mp4_container.h"
#include "audio/output_file.h"
#include "core/stop.h"
#include "system/file_helpers.h"
#include "system/process_runs.h"

namespace quillon {

namespace {

// The pieces go to the converter's own encoder worker, one a job, rather than
// to an ffmpeg started for each piece: a start of ffmpeg costs about as much
// CPU as encoding a piece. The fast coder encodes about five times as fast as
// the default one, and mono speech at 22,050 Hz is clear with it at 32 kb/s,
// about the MP3's rate.
Invocation aacWorker() {
    return EncoderWorkerRun({"--aac", "32000"});
}

// The opening chapter's title, for the words before the first heading: the
// book's title, else the document's name, else "Opening": never the title of
// one of its chapters, so no title repeats.
std::string openingTitle(const AudioTags& tags) {
    auto taken = [&](const std::string& title) {
        const QString shown = QString::fromStdString(ChapterTitle(title, 0));
        for (size_t k = 0; k < tags.chapters.size(); ++k) {
            const QString other = QString::fromStdString(
                ChapterTitle(tags.chapters[k].title, static_cast<int>(k) + 1));
            if (shown.compare(other, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    };
    for (const std::string& title : {tags.album, tags.title}) {
        if (!QString::fromStdString(title).trimmed().isEmpty() && !taken(title)) return title;
    }
    return "Opening";
}

// The joined AAC goes into the M4B with the tags, chapters and cover, and the
// M4B is read back whole before it takes the document's name.
FinishedAudio finish(AudioToFinish& audio) {
    FinishedAudio done;
    PendingOutput& output = *audio.output;
    const StopSignal& stop = *audio.stop;
    const AudioFrames joined = WalkAdtsFrames(audio.stream);
    if (!joined.problem.empty())
        done.problem = "the joined AAC audio is damaged: " + joined.problem;
    // Its pieces' own length, before anything else goes in with it.
    if (!done.problem)
        done.problem = LengthProblem("AAC audio", joined.seconds, audio.speechSeconds,
                                     audio.pieces * kAacSlackSecondsPerPiece);
    if (done.problem) {
        done.piecesWrong = true;
        return done;
    }
    // An MP4's chapter track starts with the audio, so the words before the
    // first heading are a chapter of their own; left out, players would show
    // them as the first heading's.
    std::vector<AudioChapter>& chapters = audio.tags.chapters;
    if (!chapters.empty() && chapters.front().startMs > 0)
        chapters.insert(chapters.begin(), {openingTitle(audio.tags), 0, chapters.front().startMs});
    const std::string metadata = audio.folder + "/m4b-metadata.txt";
    const std::string cover = audio.tags.cover.empty() ? "" : audio.folder + "/cover";
    if (!WriteOwnFile(metadata, ChapterMetadata(audio.tags)) ||
        (!cover.empty() && !WriteOwnFile(cover, audio.tags.cover))) {
        done.problem = "cannot write the M4B's tags: " + std::string(std::strerror(errno));
        return done;
    }
    auto mux = [&](const std::string& coverPath) {
        Invocation command = M4bMuxCommand(audio.stream, metadata, coverPath,
                                           Iso639Part2(audio.tags.language), output.fd());
        command.stderrPath = audio.folder + "/ffmpeg-errors.txt";
        return RunToEnd(command, *audio.processes, stop);
    };
    ProcessEnd end = mux(cover);
    if (end.stopped) return done;
    // A picture that looks like a JPEG or PNG but is damaged inside stops
    // ffmpeg: the book is made without it, as an MP3 would be.
    if (!cover.empty() && !DescribeProcessEnd("ffmpeg", end).empty()) {
        const ProcessEnd plain = mux("");
        if (plain.stopped) return done;
        if (DescribeProcessEnd("ffmpeg", plain).empty()) {
            done.notes.push_back("its cover picture is damaged and was left out");
            audio.tags.cover.clear();
        }
        end = plain;
    }
    if (const std::string muxed = DescribeProcessEnd("ffmpeg", end); !muxed.empty()) {
        done.problem = output.WithFullDisk("cannot make the M4B: " + muxed);
        return done;
    }
    if (!audio.tags.sourceState.empty()) {
        if (const Problem tagged = TagMp4SourceState(output.fd(), audio.tags.sourceState)) {
            done.problem = output.WithFullDisk(tagged.why());
            return done;
        }
    }
    M4bProbe probe;
    done.problem = ProbeM4b(output.tempPath(), *audio.processes, stop,
                            audio.folder + "/ffprobe-errors.txt", probe);
    if (stop.Requested()) return done;
    if (!done.problem) {
        std::vector<std::string> titles;
        for (size_t k = 0; k < chapters.size(); ++k)
            titles.push_back(ChapterTitle(chapters[k].title, static_cast<int>(k) + 1));
        done.problem = CheckM4b(probe, audio.speechSeconds, audio.pieces,
                                static_cast<int>(chapters.size()), titles);
    }
    if (done.problem) done.problem = output.WithFullDisk(done.problem.why());
    return done;
}

}  // namespace

extern const AudioFormat kM4bFormat;
const AudioFormat kM4bFormat = {
    .name = "m4b",
    .noun = "M4B",
    .choice = QUILLON_TR_NOOP("AudioFormat", "M4B (audiobook)"),
    .description = QUILLON_TR_NOOP(
        "AudioFormat", "M4B, the audiobook players' AAC in MP4 with chapters, tags and cover"),
    .pieceExtension = "aac",
    .encoderWorker = aacWorker,
    .joinsIntoOutput = false,
    .walk = WalkAdtsFrames,
    .slackSecondsPerPiece = kAacSlackSecondsPerPiece,
    .finish = finish,
    .readSourceState = ReadMp4SourceState,
};

}  // namespace quillon
