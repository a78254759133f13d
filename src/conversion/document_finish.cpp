#include "conversion/document_finish.h"

#include <cerrno>
#include <cstring>

#include "audio/audio_format.h"
#include "audio/join.h"
#include "audio/output_file.h"
#include "audio/subtitle_format.h"
#include "conversion/document_work.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/path_names.h"
#include "core/stop.h"
#include "system/file_helpers.h"
#include "system/temp_folders.h"

namespace quillon {

namespace {

// Its audio made whole from the joined pieces, with its tag, by its format.
void finishAudio(DocumentWork& d, Services& services, const StopSignal& stop) {
    AudioToFinish audio;
    audio.stream = d.format->joinsIntoOutput ? d.pending.tempPath() : d.stream;
    audio.output = &d.pending;
    audio.speechSeconds = d.seconds;
    audio.pieces = d.pieces;
    audio.tags = {RemoveExtension(FileNameOf(d.path)),
                  d.voiceName,
                  d.metadata.title,
                  d.metadata.author,
                  d.language,
                  d.cover,
                  d.identity ? SourceStateOf(*d.identity) : "",
                  d.timeline->Chapters()};
    audio.folder = d.folder;
    audio.processes = &services.processes;
    audio.stop = &stop;
    FinishedAudio finished = d.format->finish(audio);
    if (stop.Requested()) return;
    d.piecesWrong = finished.piecesWrong;
    d.fail(finished.problem);
    for (std::string& note : finished.notes) d.readingNotes.push_back(std::move(note));
    d.cover = audio.tags.cover;
    d.chapterCount = static_cast<int>(audio.tags.chapters.size());
}

// Its subtitles written whole beside where its audio goes, not yet under their name.
void writeSubtitles(DocumentWork& d, PendingOutput& subtitles, const RunFolder& run) {
    d.subtitlesPath = RemoveExtension(d.output) + "." + d.subtitleFormat->name;
    d.fail(subtitles.Create(d.subtitlesPath, run));
    if (!d.reason.empty()) return;
    const std::string text =
        d.subtitleFormat->write(d.timeline->Cues(), d.metadata.title, d.metadata.author);
    if (!WriteWhole(subtitles.fd(), text))
        d.fail(subtitles.WithFullDisk("cannot write the subtitles: " +
                                      std::string(std::strerror(errno))));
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
        // The join's one line, for the record; the pieces went onto the stream in order.
        trap.step(196, [&] { tick(); });
        std::string command;
        trap.step(208, [&] { command = JoinCommandText(d.pieces, d.folder, d.output); });
        trap.step(210, [&] { WriteTextFile(command, run.File("JoinMP3.bat")); });
        trap.step(214, [&] { DeleteFileQuietly(run.File("JoinMP3.bat")); });
    }
    if (going()) finishAudio(d, services, stop);
    // Subtitles are written whole before anything takes its name.
    PendingOutput subtitles;
    if (going() && d.subtitleFormat != nullptr) writeSubtitles(d, subtitles, run);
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
    if (going())
        d.fail(d.subtitleFormat != nullptr ? CommitTogether({&d.pending, &subtitles})
                                           : d.pending.Commit());
    if (!d.reason.empty() || stopped) d.subtitlesPath.clear();
    subtitles.Discard();
    d.pending.Discard();
    return !stopped;
}

}  // namespace quillon
