/*
 * Prepares one document of a batch for speaking. It claims an output path, extracts the text into
 * the run folder, reads and deletes the side files the extraction leaves beside it, then cuts the
 * text into chunk files and moves them into the document's own numbered folder. Nearly every step
 * is guarded by going(), which holds only while d has no failure reason and no stop was requested,
 * so once a reason is set the later guarded steps are skipped. The order follows the text's life:
 * the automatic voice's language and the subtitle copy are taken before CutIntoChunks deletes
 * output.txt.
 */
#include "conversion/document_reading.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "conversion/batch_report.h"
#include "conversion/batch_types.h"
#include "conversion/chunking.h"
#include "conversion/document_work.h"
#include "conversion/extraction.h"
#include "conversion/language_voice.h"
#include "conversion/output_paths.h"
#include "conversion/pieces.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "conversion/subtitle_track.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/path_names.h"
#include "core/stop.h"
#include "core/text_side_files.h"
#include "documents/word_processor.h"
#include "speech/speech_engine.h"
#include "system/file_helpers.h"
#include "system/temp_folders.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// True when writing the output would overwrite the document itself.
bool sameFile(const std::string& documentPath, const std::string& outputPath) {
    // The error_code overload keeps a missing or unreadable path from throwing, and any error
    // counts as not the same file.
    std::error_code ec;
    return fs::equivalent(documentPath, outputPath, ec) && !ec;
}

// The voice's name for the tag; none selected is the engine's first voice.
std::string voiceUsed(int voice, Services& services) {
    // A negative voice (none selected) becomes index 0. Any exception from the engine gives an
    // empty name, so the tag simply goes without one.
    try {
        return services.speech.VoiceDescription(std::max(voice, 0));
    } catch (const std::exception&) {
        return "";
    }
}

// True when the chunk files hold a letter or digit to speak.
bool hasSpeakableText(const RunFolder& run, int chunks) {
    // Chunks are numbered 1 through chunks, since CutIntoChunks returns the last chunk's number.
    // The scan stops at the first speakable piece, so text of only blanks and punctuation gives
    // false.
    for (int j = 1; j <= chunks; ++j) {
        PieceReader reader(run.File("output" + ChunkNumber(j) + ".txt"));
        std::string piece;
        while (reader.next(piece)) {
            if (HasSpeakableCharacters(piece)) return true;
        }
    }
    return false;
}

}  // namespace

// k names the document's folder inside the run. claimed holds the output paths already taken in
// this batch, so two documents never get the same output.
void PrepareDocument(DocumentWork& d, const std::string& path, int k, const std::string& refusal,
                     const std::optional<FileIdentity>& identity, std::set<std::string>& claimed,
                     const DocumentReading& with) {
    d.path = path;
    d.identity = identity;
    const std::string text = with.run.File("output.txt");
    auto going = [&] { return d.reason.empty() && !with.stop.Requested(); };
    with.trap.step(
        154, [&] { d.output = ClaimOutputPath(OutputPathFor(d.path, with.settings), claimed); });
    // Checked on the claimed path before the pending output is created, so a document is never
    // overwritten by its own audio.
    if (sameFile(d.path, d.output)) {
        d.sameFile = true;
        d.fail(std::string("the ") + with.settings.format->noun +
               " file would replace the document itself");
    }
    if (going()) d.fail(d.pending.Create(d.output, with.run));
    if (going()) d.fail(refusal);
    if (going()) {
        // Text left by an earlier document must never stand in for this one's.
        with.trap.step(136, [&] { DeleteFileQuietly(text); });
        for (const std::string& beside : BesideFilesOf(text)) DeleteFileQuietly(beside);
        std::string extraction;
        with.trap.step(136, [&] {
            extraction = ExtractText(d.path, text, with.services, WordRun{with.run, with.stop});
        });
        bool haveText = false;
        with.trap.step(138, [&] { haveText = PathExists(text); });
        // No output.txt after extraction means no text. The document's own change or removal is
        // tested before the extractor's message is taken as the reason.
        if (!haveText) {
            // A document that went or changed since its check fails for that, whatever
            // its reader made of the change.
            if (IdentityOf(d.path) != identity)
                d.fail("the document was removed or changed during the conversion");
            d.fail(extraction.empty() ? "the word processor produced no text" : extraction);
        }
        if (going()) d.fail(RoomToCut(text));
    }
    std::optional<LanguageVoice> ownLanguage;
    if (going() && with.automaticVoice) {
        // Read before the cut, which removes the text.
        if (const auto failed =
                Trap::guard([&] { ownLanguage = VoiceForLanguageOf(text, with.services.speech); }))
            d.fail("the speech engine failed on part 1: " + std::string(failed->what()));
    }
    if (going()) {
        // Headings are keyed by line number. Each side file is deleted right after it is read, so
        // the next document in the run cannot pick it up.
        for (const TextHeading& h : ReadHeadings(HeadingsPathOf(text)))
            d.headings[h.line] = h.title;
        DeleteFileQuietly(HeadingsPathOf(text));
        d.readingNotes = ReadNotes(NotesPathOf(text));
        DeleteFileQuietly(NotesPathOf(text));
        d.language = ReadDeclaredLanguage(LanguagePathOf(text));
        DeleteFileQuietly(LanguagePathOf(text));
        d.metadata = ReadMetadata(MetadataPathOf(text));
        DeleteFileQuietly(MetadataPathOf(text));
        // A cover that is missing, too large or a link is skipped without a failure, and the
        // document goes on without one.
        try {
            // The reader kept it only as a JPEG or PNG of at most kMostCoverBytes.
            d.cover =
                InputFile(CoverPathOf(text), "the cover", kMostCoverBytes, InputFile::Links::Refuse)
                    .ReadAll();
        } catch (const Failure&) {
        }
        DeleteFileQuietly(CoverPathOf(text));
    }
    // The text as the document has it, for its subtitles; the cut cleans it.
    const std::string shown = with.run.File("shown.txt");
    const bool subtitled = with.settings.subtitles != nullptr;
    if (going() && subtitled) {
        // copy_file without options fails when the target already exists, hence the removal first.
        DeleteFileQuietly(shown);
        std::error_code ec;
        // A refusal by InputFile becomes an I/O error code, so both kinds of failure end in the
        // same message.
        try {
            const InputFile from(text, "the text", kAnySize, InputFile::Links::Refuse);
            fs::copy_file(from.Path(), shown, ec);
        } catch (const Failure&) {
            ec = std::make_error_code(std::errc::io_error);
        }
        if (ec) d.fail("Cannot keep the text for its subtitles: " + ec.message());
    }
    int chunks = 0;
    if (going()) {
        // The voice's language says how numbers and the like are read; none
        // when the engine cannot tell.
        if (ownLanguage) {
            d.speechLanguage = ownLanguage->language;
        } else {
            // A failing engine leaves speechLanguage as it was rather than failing the document.
            Trap::guard([&] {
                d.speechLanguage =
                    with.services.speech.VoiceLanguage(std::max(with.settings.voice, 0));
            });
        }
        with.trap.step(160, [&] {
            chunks = CutIntoChunks(text, with.settings.rate, with.settings.pronunciationList,
                                   d.speechLanguage, with.services.dialogs);
        });
        // Chunks can exist and still hold nothing to say; such a text fails here instead of making
        // silent audio.
        if (!hasSpeakableText(with.run, chunks)) d.fail(kNoSpeakableText);
    }
    const SpeechChoice choice{with.settings.voice, with.settings.volume, with.settings.rate};
    if (going()) {
        std::string failure;
        // PreparedSpeech returns nothing and fills failure when the engine cannot be set up.
        std::optional<SpeechRequest> speech = PreparedSpeech(choice, with.services, failure);
        if (speech)
            d.speech = *speech;
        else
            d.fail("the speech engine failed on part 1: " + failure);
    }
    if (going()) {
        // The selected voice's name comes first. An automatic voice then replaces the key, name
        // and note.
        d.voiceName = voiceUsed(with.settings.voice, with.services);
        if (ownLanguage) {
            d.speech.voiceKey = ownLanguage->key;
            d.voiceName = ownLanguage->name;
            d.note = ownLanguage->note;
        }
        // A voice of files (a model, a voice folder) is keyed by them too.
        Trap::guard([&] {
            d.speech.voiceFiles = with.services.speech.VoiceFilesIdentity(d.speech.voiceKey);
        });
        d.folder = with.run.File(std::to_string(k));
        std::error_code ec;
        // An existing folder of that name is not an error for create_directory.
        fs::create_directory(d.folder, ec);
        if (ec) d.fail("Cannot make the folder " + d.folder + ": " + ec.message());
    }
    d.format = with.settings.format;
    // Pieces join into the output itself, or into a stream of the document's own.
    if (going() && !d.format->joinsIntoOutput) {
        d.stream = d.folder + "/joined." + d.format->pieceExtension;
        // O_EXCL with O_NOFOLLOW makes the stream a new file: an existing file or link at that
        // path fails instead of being written through. Mode 0600 limits it to the owner.
        d.streamFd =
            ::open(d.stream.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (d.streamFd < 0) d.fail("Cannot make " + d.stream + ": " + std::strerror(errno));
    }
    std::unique_ptr<SubtitleTrack> subtitles;
    if (going() && subtitled) {
        std::error_code ec;
        // Moving shown.txt into the document's folder frees the run-folder name for the next
        // document's copy. The subtitle track reads it from the new place.
        fs::rename(shown, d.folder + "/shown.txt", ec);
        if (ec) d.fail("Cannot move " + shown + ": " + ec.message());
        subtitles = std::make_unique<SubtitleTrack>(d.folder + "/shown.txt", d.speechLanguage);
        d.subtitleFormat = with.settings.subtitles;
    }
    // The timeline is made even after a failure. subtitles stays null when the document has none
    // or the move failed.
    d.timeline =
        std::make_unique<DocumentTimeline>(*d.format, !d.headings.empty(), std::move(subtitles));
    // Each chunk leaves the run folder, where the next document's cut writes the same names, and
    // textBytes sums the moved chunks' sizes.
    for (int j = 1; going() && j <= chunks; ++j) {
        const std::string name = "output" + ChunkNumber(j) + ".txt";
        std::error_code ec;
        fs::rename(with.run.File(name), d.folder + "/" + name, ec);
        if (ec) d.fail("Cannot move " + with.run.File(name) + ": " + ec.message());
        d.chunks.push_back(d.folder + "/" + name);
        d.textBytes += fs::file_size(d.chunks.back(), ec);
    }
    // d.read marks a document whose preparation ended early through a failure or a stop.
    if (!going()) d.read = true;
}

}  // namespace quillon
