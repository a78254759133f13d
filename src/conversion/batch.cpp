#include "conversion/batch.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "conversion/chunking.h"
#include "conversion/conversion_state.h"
#include "conversion/driver.h"
#include "conversion/encoders.h"
#include "conversion/extraction.h"
#include "conversion/join.h"
#include "conversion/mp3_check.h"
#include "conversion/mp3_tag.h"
#include "conversion/output_file.h"
#include "conversion/paths.h"
#include "conversion/pieces.h"
#include "conversion/progress.h"
#include "conversion/sentence_marks.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "conversion/speech_workers.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/input_file.h"
#include "core/report_locations.h"
#include "documents/headings.h"
#include "documents/input_check.h"
#include "documents/language.h"
#include "documents/word_processor.h"
#include "speech/speech_engine.h"
#include "system/environment.h"
#include "system/event_pump.h"
#include "system/file_helpers.h"
#include "system/posix_process.h"

namespace quillon {

namespace fs = std::filesystem;

const char* StatusName(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::Converted:
            return "converted";
        case DocumentStatus::Failed:
            return "failed";
        case DocumentStatus::Skipped:
            return "skipped";
        case DocumentStatus::Stopped:
            break;
    }
    return "stopped";
}

std::string AllNotes(const DocumentOutcome& outcome) {
    std::string all = outcome.note;
    for (const std::string& note : outcome.readingNotes) all += (all.empty() ? "" : "; ") + note;
    return all;
}

std::string DoneMessage(const std::vector<std::pair<std::string, std::string>>& failures,
                        int documents) {
    if (failures.empty()) return kDone;
    std::string text = std::string(kDone) + "\r\n\r\n" + "No MP3 file was made for " +
                       std::to_string(failures.size()) + " of " + std::to_string(documents) +
                       (documents == 1 ? " document:" : " documents:") + "\r\n";
    for (const auto& [path, reason] : failures) text += "\r\n" + path + ": " + reason;
    return text;
}

namespace {

std::string documentLines(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                          bool which) {
    std::string lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (converted[i] == which) lines += "\r\n" + rows[i];
    }
    return lines;
}

}  // namespace

std::string StoppedMessage(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                           const std::vector<std::string>& reasons) {
    const std::string of = " of " + std::to_string(rows.size());
    std::vector<bool> notReached(rows.size());
    std::string failed;
    size_t done = 0, failures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool reason = i < reasons.size() && !reasons[i].empty();
        done += converted[i] ? 1 : 0;
        notReached[i] = !converted[i] && !reason;
        if (!converted[i] && reason) {
            ++failures;
            failed += "\r\n" + rows[i] + ": " + reasons[i];
        }
    }
    std::string text = std::string("Stopped.") + "\r\n\r\n" + "Converted: " + std::to_string(done) +
                       of + documentLines(rows, converted, true);
    if (failures > 0) text += "\r\n\r\nFailed: " + std::to_string(failures) + of + failed;
    const auto left = static_cast<size_t>(std::count(notReached.begin(), notReached.end(), true));
    return text + "\r\n\r\n" + "Not converted: " + std::to_string(left) + of +
           documentLines(rows, notReached, true);
}

std::string SandboxNote(const BatchOutcome& outcome) {
    if (outcome.sandboxProblem.empty()) return "";
    return "the word processor runs without its sandbox: " + outcome.sandboxProblem;
}

namespace {

std::string reportText(const BatchOutcome& outcome) {
    if (outcome.stopped) {
        std::vector<std::string> rows, reasons;
        std::vector<bool> converted;
        for (const DocumentOutcome& d : outcome.documents) {
            rows.push_back(d.document);
            converted.push_back(d.status == DocumentStatus::Converted ||
                                d.status == DocumentStatus::Skipped);
            reasons.push_back(d.status == DocumentStatus::Failed ? d.reason : "");
        }
        return StoppedMessage(rows, converted, reasons);
    }
    std::vector<std::pair<std::string, std::string>> failures;
    for (const DocumentOutcome& d : outcome.documents) {
        if (d.status == DocumentStatus::Failed) failures.emplace_back(d.document, d.reason);
    }
    return DoneMessage(failures, static_cast<int>(outcome.documents.size()));
}

}  // namespace

std::string BatchReport(const BatchOutcome& outcome) {
    if (!outcome.refusal.empty()) return outcome.refusal;
    std::string text = reportText(outcome);
    std::string notes, reading;
    for (const DocumentOutcome& d : outcome.documents) {
        if (!d.note.empty()) notes += "\r\n" + d.document + ": " + d.note;
        for (const std::string& note : d.readingNotes) reading += "\r\n" + d.document + ": " + note;
    }
    if (!notes.empty()) text += "\r\n\r\nNot spoken in a voice of their own language:" + notes;
    if (!reading.empty()) text += "\r\n\r\nNotes on how they were read:" + reading;
    if (!outcome.sandboxProblem.empty()) {
        text +=
            "\r\n\r\nThe word processor ran without its sandbox: " + outcome.sandboxProblem + ".";
    }
    return text;
}

namespace {

// True when the MP3 exists and was written after the document last changed.
bool upToDate(const std::string& documentPath, const std::string& mp3Path) {
    std::error_code ec;
    if (!fs::is_regular_file(mp3Path, ec) || fs::file_size(mp3Path, ec) == 0 || ec) return false;
    const auto written = fs::last_write_time(mp3Path, ec);
    if (ec) return false;
    const auto changed = fs::last_write_time(documentPath, ec);
    return !ec && written > changed;
}

// Each document's MP3 path in a batch of these documents: the second and later
// documents of one MP3 name get " (2)", " (3)", ...
std::vector<std::string> batchOutputPaths(const std::vector<std::string>& documents,
                                          const BatchSettings& settings) {
    std::set<std::string> claimed;
    std::vector<std::string> named;
    for (const std::string& document : documents)
        named.push_back(ClaimOutputPath(OutputPathFor(document, settings), claimed));
    return named;
}

// The positions of the documents whose MP3s (`named`, as the batch names them)
// are up to date. Documents that share an MP3 name are numbered " (2)", " (3)",
// ... in batch order, so a group sharing a name is left out whole or not at
// all: otherwise a converted one would take the name of an MP3 left out and
// overwrite it.
std::set<size_t> upToDateDocuments(const std::vector<std::string>& documents,
                                   const BatchSettings& settings,
                                   const std::vector<std::string>& named) {
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t k = 0; k < documents.size(); ++k)
        groups[OutputPathFor(documents[k], settings)].push_back(k);
    std::set<size_t> skipped;
    for (const auto& [path, members] : groups) {
        if (std::all_of(members.begin(), members.end(),
                        [&](size_t k) { return upToDate(documents[k], named[k]); }))
            skipped.insert(members.begin(), members.end());
    }
    // Every converted document must keep the name it has in the whole batch.
    std::set<std::string> claimed;
    for (size_t k = 0; k < documents.size(); ++k) {
        if (skipped.count(k)) continue;
        if (ClaimOutputPath(OutputPathFor(documents[k], settings), claimed) != named[k]) return {};
    }
    return skipped;
}

}  // namespace

namespace {

// True when writing the output would overwrite the document itself.
bool sameFile(const std::string& documentPath, const std::string& outputPath) {
    std::error_code ec;
    return fs::equivalent(documentPath, outputPath, ec) && !ec;
}

// The voice's name for the tag; none selected is the engine's first voice.
std::string voiceUsed(ConversionHost& host, Services& services) {
    try {
        return services.speech.VoiceDescription(std::max(host.VoiceIndex(), 0));
    } catch (const std::exception&) {
        return "";
    }
}

// A document's own language's voice, for the automatic entry: its key and
// name, and what to say when the language has none and the first voice speaks.
struct LanguageVoice {
    std::string key;
    std::string name;
    std::string note;
};

LanguageVoice voiceForLanguageOf(const std::string& textPath, SpeechEngine& speech) {
    const std::string text =
        InputFile(textPath, "the text", kAnySize, InputFile::Links::Refuse).Read(0, 64 * 1024);
    const std::string language = DetectTextLanguage(text);
    const int own = language.empty() ? -1 : speech.VoiceForLanguage(language);
    const int index = std::max(own, 0);
    LanguageVoice voice;
    voice.key = speech.VoiceKey(index);
    voice.name = speech.VoiceDescription(index);
    if (language.empty()) {
        voice.note = "its language could not be told; spoken by " + voice.name;
    } else if (own < 0) {
        voice.note = "no voice speaks its language (" + language + "); spoken by " + voice.name;
    }
    return voice;
}

unsigned milliseconds(double seconds) {
    return static_cast<unsigned>(std::llround(seconds * 1000));
}

// A writer's failure with the system's reason when the output's disk is full.
std::string withFullDisk(const std::string& reason, const PendingOutput& output) {
    const std::string full = output.FullDisk();
    return full.empty() || reason.find(full) != std::string::npos ? reason
                                                                  : reason + " (" + full + ")";
}

// The batch's own view of the window: the request's documents and settings,
// with the bar and the pointer passed on to whoever follows the batch.
class BatchHost : public ConversionState {
  public:
    BatchHost(std::vector<std::string> documents, const BatchSettings& settings,
              BatchProgress& progress)
        : progress_(progress) {
        rows = std::move(documents);
        voice = settings.voice;
        volume = settings.volume;
        rate = settings.rate;
        place = settings.place;
        folder = settings.folder;
        pronunciationList = settings.pronunciationList;
        jobs = settings.jobs;
        running = true;
    }
    void SetProgressValue(int v) override {
        ConversionState::SetProgressValue(v);
        progress_.ProgressValue(value);
    }
    void SetProgressText(const std::string& t) override {
        ConversionState::SetProgressText(t);
        progress_.ProgressText(t);
    }
    void SetMousePointer(int v) override {
        ConversionState::SetMousePointer(v);
        progress_.MousePointer(v);
    }

  private:
    BatchProgress& progress_;
};

// One document of the batch while its work is under way.
struct Document {
    std::string path;
    std::string output;
    PendingOutput pending;
    std::string folder;  // its chunks and its pieces' MP3s, inside the run's folder
    std::string voiceName;
    std::string note;                       // said of it though it converts
    std::vector<std::string> readingNotes;  // what of it could not be read as it stands
    SpeechRequest speech;
    std::string reason;  // the first failure; the document gives no MP3
    bool sameFile = false;
    bool classNotRegistered = false;
    std::vector<std::string> chunks;      // its chunk files, read piece by piece
    size_t chunk = 0;                     // the chunk being read
    std::unique_ptr<PieceReader> reader;  // that chunk's reader
    bool read = false;                    // every piece has gone to the speech, or none will
    int speaking = 0;                     // pieces with the speech workers
    int pieces = 0;                       // pieces read so far; all of them once read
    int encoding = 0;                     // pieces with the encoders
    int appended = 0;                     // pieces at the end of the pending MP3, in order
    std::map<int, std::string> encoded;   // MP3s waiting for an earlier piece
    double seconds = 0;
    std::map<int, std::string> headings;   // its text's heading lines and their titles
    int chunkLine = 0;                     // the text's line the chunk being read begins with
    std::string heading;                   // a heading whose piece is still to be spoken
    std::map<int, std::string> chapterAt;  // the piece each chapter begins with
    std::vector<Mp3Chapter> chapters;      // the chapters appended so far
    double appendedSeconds = 0;            // how long the MP3's appended frames last

    void fail(const std::string& why) {
        if (reason.empty()) reason = why;
    }
    bool spoken() const { return (read || !reason.empty()) && speaking == 0; }
    bool finished() const {
        return spoken() && encoding == 0 && (!reason.empty() || appended == pieces);
    }
    // The next piece's text to speak, or false when the document has no more.
    bool nextPiece(std::string& text) {
        while (reason.empty() && chunk < chunks.size()) {
            if (!reader) {
                reader = std::make_unique<PieceReader>(chunks[chunk]);
                // Each heading begins a piece, so its chapter begins where that piece's audio does.
                std::vector<int> cuts;
                for (auto at = headings.upper_bound(chunkLine); at != headings.end(); ++at)
                    cuts.push_back(at->first - chunkLine);
                reader->cutBefore(std::move(cuts));
            }
            for (;;) {
                const auto title = headings.find(chunkLine + reader->lines());
                if (title != headings.end() && reader->atLineStart()) heading = title->second;
                if (!reader->next(text)) break;
                if (HasSpeakableCharacters(text))
                    return true;  // blanks and stops alone say nothing
            }
            chunkLine += reader->lines();
            reader.reset();
            ++chunk;
        }
        read = true;
        return false;
    }
};

// The batch's work: documents are read and cut in list order, their pieces
// spoken by several speech workers and encoded by several encoders at once, and
// appended in order; progress follows the documents one by one in list order.
class Batch {
  public:
    // `refusals`: why each row's content cannot be its format, "" when it can;
    // `noRunFolder`: why the run has no folder, failing every document.
    // `identities`: each row's document as it was checked.
    Batch(ConversionHost& host, Services& services, Trap& trap, int rows, int jobs,
          std::vector<std::string> refusals, std::vector<std::optional<FileIdentity>> identities,
          std::string noRunFolder)
        : host_(host),
          services_(services),
          trap_(trap),
          rows_(rows),
          jobs_(jobs),
          refusals_(std::move(refusals)),
          identities_(std::move(identities)),
          noRunFolder_(std::move(noRunFolder)),
          speech_(services.processes),
          encoders_(jobs, services.processes) {
        Trap::guard([&] { automatic_ = IsAutomaticVoice(host.VoiceIndex(), services.speech); });
    }

    ~Batch() {
        // Every child ends and every pending file goes before the run's folder does.
        speech_.EndAll();
        encoders_.EndAll();
    }

    // Works until document i is through, or a stop. False on a stop.
    bool workOn(int i) {
        using Clock = std::chrono::steady_clock;
        auto nextTick = Clock::now() + kTick;
        for (;;) {
            if (StopRequested()) return false;
            service();
            if (StopRequested()) return false;
            auto it = documents_.find(i);
            if (it != documents_.end()) {
                Document& document = it->second;
                if (document.sameFile) {
                    document.sameFile = false;
                    trap_.step(
                        154, [&] { ShowInfo(services_.dialogs, SameFileMessage(document.path)); });
                }
                if (document.finished()) return true;
            }
            // The next document is read once the speech has every piece before it.
            if (next_ <= rows_ && next_ <= i + jobs_ && allRead() && mayPrepare(next_, i)) {
                prepare(next_++);
                continue;
            }
            bool pollOnly = false;
            std::vector<int> fds = encoders_.ExitNotifiers(pollOnly);
            for (int fd : speech_.ExitNotifiers(pollOnly)) fds.push_back(fd);
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
            long wait = std::max<long>(0, left.count());
            if (pollOnly) wait = std::min<long>(wait, 5);
            WaitAnyReadable(fds, static_cast<int>(wait));
            if (Clock::now() >= nextTick) {
                ProgressTick(host_, i);
                nextTick += kTick;
                if (nextTick < Clock::now()) nextTick = Clock::now() + kTick;
            }
        }
    }

    Document& document(int i) { return documents_.at(i); }
    void forget(int i) {
        auto it = documents_.find(i);
        if (it == documents_.end()) return;
        if (!it->second.folder.empty()) {
            std::error_code ec;
            fs::remove_all(it->second.folder, ec);
        }
        documents_.erase(it);
    }

  private:
    static constexpr auto kTick = std::chrono::milliseconds(100);

    // Work ahead of the bar is only what can show nothing: a document whose text
    // the word processor has readied without a word. One it must still open may
    // have reports to show, which wait until the bar stands for it.
    bool mayPrepare(int k, int shown) {
        if (k == shown) return true;
        std::string path;
        if (Trap::guard([&] { path = host_.RowText(k); })) return false;
        return services_.word.ReadiedAhead(path);
    }

    // True when no document has a piece left that the speech has not been given.
    bool allRead() const {
        return std::all_of(documents_.begin(), documents_.end(), [](const auto& entry) {
            return entry.second.spoken() || entry.second.read;
        });
    }

    // Settles where document k's MP3 goes, reads and cuts its text and moves its
    // chunks into a folder of its own, so the fixed text names are free for the
    // next document while this one is still being spoken.
    void prepare(int k) {
        Document& d = documents_[k];
        d.fail(noRunFolder_);
        trap_.step(134, [&] { d.path = host_.RowText(k); });
        auto going = [&] { return d.reason.empty() && !StopRequested(); };
        if (going()) {
            trap_.step(154,
                       [&] { d.output = ClaimOutputPath(OutputPathFor(d.path, host_), claimed_); });
            if (sameFile(d.path, d.output)) {
                d.sameFile = true;
                d.fail("the MP3 file would replace the document itself");
            }
        }
        if (going()) d.fail(d.pending.Create(d.output));
        if (going()) d.fail(refusals_.at(static_cast<size_t>(k)));
        if (going()) {
            // Text left by an earlier document must never stand in for this one's.
            trap_.step(136, [&] { DeleteFileQuietly(TempPath("output.txt")); });
            DeleteFileQuietly(HeadingsPathOf(TempPath("output.txt")));
            DeleteFileQuietly(NotesPathOf(TempPath("output.txt")));
            std::string extraction;
            trap_.step(136, [&] { extraction = ExtractText(d.path, host_, services_); });
            bool haveText = false;
            trap_.step(138, [&] { haveText = PathExists(TempPath("output.txt")); });
            if (!haveText) {
                // A document that went or changed since its check fails for that, whatever
                // its reader made of the change.
                if (IdentityOf(d.path) != identities_.at(static_cast<size_t>(k)))
                    d.fail("the document was removed or changed during the conversion");
                d.fail(extraction.empty() ? "the word processor produced no text" : extraction);
            }
            if (going()) d.fail(RoomToCut(TempPath("output.txt")));
        }
        std::optional<LanguageVoice> ownLanguage;
        if (going() && automatic_) {
            // Read before the cut, which removes the text.
            if (const auto failed = Trap::guard([&] {
                    ownLanguage = voiceForLanguageOf(TempPath("output.txt"), services_.speech);
                }))
                d.fail("the speech engine failed on part 1: " + std::string(failed->what()));
        }
        if (going()) {
            for (const TextHeading& h : ReadHeadings(HeadingsPathOf(TempPath("output.txt"))))
                d.headings[h.line] = h.title;
            DeleteFileQuietly(HeadingsPathOf(TempPath("output.txt")));
            d.readingNotes = ReadNotes(NotesPathOf(TempPath("output.txt")));
            DeleteFileQuietly(NotesPathOf(TempPath("output.txt")));
        }
        int chunks = 0;
        if (going()) {
            trap_.step(160,
                       [&] { chunks = CutIntoChunks(TempPath("output.txt"), host_, services_); });
            if (!HasSpeakableText(chunks)) d.fail(kNoSpeakableText);
        }
        if (going()) {
            std::string failure;
            std::optional<SpeechRequest> speech = PreparedSpeech(host_, services_, failure);
            if (speech)
                d.speech = *speech;
            else
                d.fail("the speech engine failed on part 1: " + failure);
        }
        if (going()) {
            d.voiceName = voiceUsed(host_, services_);
            if (ownLanguage) {
                d.speech.voiceKey = ownLanguage->key;
                d.voiceName = ownLanguage->name;
                d.note = ownLanguage->note;
            }
            d.folder = CurrentRunFolder() + "/" + std::to_string(k);
            std::error_code ec;
            fs::create_directory(d.folder, ec);
            if (ec) d.fail("Cannot make the folder " + d.folder + ": " + ec.message());
        }
        for (int j = 1; going() && j <= chunks; ++j) {
            const std::string name = "output" + ChunkNumber(j) + ".txt";
            std::error_code ec;
            fs::rename(TempPath(name), d.folder + "/" + name, ec);
            if (ec) d.fail("Cannot move " + TempPath(name) + ": " + ec.message());
            d.chunks.push_back(d.folder + "/" + name);
        }
        if (!going()) d.read = true;
    }

    // Gives the speech workers the next pieces in list order, as long as there
    // are free workers and room in memory for what they speak.
    void feed() {
        for (auto& [k, d] : documents_) {
            while (!d.read && d.reason.empty() && speech_.Running() < jobs_ &&
                   speech_.Running() + encoders_.Held() < 2 * jobs_) {
                std::string text;
                if (!d.nextPiece(text)) break;
                if (StopRequested()) return;
                ++d.pieces;
                ++d.speaking;
                if (!d.heading.empty()) d.chapterAt[d.pieces] = std::move(d.heading);
                d.heading.clear();
                speech_.Start(k, d.pieces, MarkSentences(text), d.speech,
                              d.folder + "/speech-errors" + ChunkNumber(d.pieces) + ".txt");
            }
            if (!d.read && d.reason.empty()) return;  // later documents wait their turn
        }
    }

    // Hands spoken pieces to the encoders and appends encoded ones in order.
    void service() {
        for (SpokenPiece& piece : speech_.Collect()) {
            Document& d = documents_.at(piece.document);
            --d.speaking;
            const std::string part = std::to_string(piece.number);
            if (StopRequested()) {
                if (piece.wavFd >= 0) ::close(piece.wavFd);
                continue;
            }
            if (!piece.failure.empty()) {
                d.classNotRegistered = piece.classNotRegistered;
                d.fail(piece.failure);
            } else if (piece.seconds <= 0) {
                d.fail("the speech engine made no sound for part " + part);
            }
            if (!d.reason.empty()) {
                if (piece.wavFd >= 0) ::close(piece.wavFd);
                // What else of it is being spoken is of no use now.
                d.speaking -= speech_.EndDocument(piece.document);
                continue;
            }
            d.seconds += piece.seconds;
            ++d.encoding;
            encoders_.Add(piece.document, piece.number, piece.wavFd,
                          ChunkMp3Path(d.folder, piece.number),
                          d.folder + "/lame-errors" + ChunkNumber(piece.number) + ".txt");
        }
        for (const EncodedPiece& piece : encoders_.Collect()) {
            Document& d = documents_.at(piece.document);
            --d.encoding;
            DeleteFileQuietly(d.folder + "/lame-errors" + ChunkNumber(piece.number) + ".txt");
            if (StopRequested()) return;  // what the stop ended is not a failure
            if (!piece.failure.empty()) d.fail(piece.failure);
            if (!d.reason.empty()) {
                DeleteFileQuietly(piece.mp3Path);
                continue;
            }
            d.encoded[piece.number] = piece.mp3Path;
            append(d);
        }
        feed();
    }

    // The pieces that follow the last one appended go onto the pending MP3.
    void append(Document& d) {
        int last = d.appended;
        while (d.encoded.count(last + 1) != 0) ++last;
        if (last == d.appended) return;
        Invocation join = JoinProcess(d.appended + 1, last, d.folder);
        join.stdoutFd = d.pending.fd();  // into the new file, never through a path
        join.stderrPath = TempPath("join-errors.txt");
        ProcessEnd end;
        RunAndWaitWithProgress(join, services_.processes, nullptr, "", std::nullopt, std::nullopt,
                               &end);
        if (end.stopped) return;
        const std::string joined = DescribeProcessEnd("cat", end);
        if (!joined.empty()) d.fail(withFullDisk(joined, d.pending));
        for (; d.appended < last; ++d.appended) {
            const std::string path = d.encoded[d.appended + 1];
            // Chapter times count the MP3's own frames, every piece's from the
            // first, so they hold in the joined file whatever came before a heading.
            const auto chapter = d.chapterAt.find(d.appended + 1);
            if (chapter != d.chapterAt.end())
                d.chapters.push_back({chapter->second, milliseconds(d.appendedSeconds), 0});
            if (!d.headings.empty()) d.appendedSeconds += WalkMp3Frames(path).seconds;
            trap_.step(218, [&] { DeleteFileQuietly(path); });
            d.encoded.erase(d.appended + 1);
        }
    }

    ConversionHost& host_;
    Services& services_;
    Trap& trap_;
    int rows_;
    int jobs_;
    std::vector<std::string> refusals_;
    std::vector<std::optional<FileIdentity>> identities_;
    std::string noRunFolder_;
    std::set<std::string> claimed_;  // MP3 names given in this batch
    std::map<int, Document> documents_;
    int next_ = 1;            // the next document to prepare
    bool automatic_ = false;  // each document in its own language's voice
    SpeechWorkers speech_;
    Encoders encoders_;
};

}  // namespace

std::string BatchRefusal(const BatchRequest& request) {
    if (request.documents.empty()) return kNoFilesAdded;
    if (request.settings.place == OutputPlace::IntoFolder && !IsFolderPath(request.settings.folder))
        return kFolderMissing;
    return "";
}

BatchOutcome RunBatch(const BatchRequest& request, Services& services, BatchProgress& progress) {
    Trap trap(services.dialogs, ReportLocation(where::kStartConversion));
    const BatchSettings& settings = request.settings;
    BatchOutcome outcome;
    for (const std::string& path : request.documents) {
        DocumentOutcome d;
        d.document = path;
        outcome.documents.push_back(std::move(d));
    }
    bool refused = false;
    trap.step(104, [&] {
        outcome.refusal = BatchRefusal(request);  // 240, 242
        refused = !outcome.refusal.empty();
    });
    if (refused) {
        for (size_t k = 0; k < outcome.documents.size(); ++k) {
            outcome.documents[k].status = DocumentStatus::Failed;
            outcome.documents[k].reason = outcome.refusal;
            progress.DocumentFinished(k, outcome.documents[k]);
        }
        return outcome;
    }

    // Documents whose MP3s are up to date are settled before any work.
    std::vector<size_t> kept;  // request positions of the documents to convert
    {
        std::set<size_t> skipped;
        std::vector<std::string> named;
        if (request.skipExisting) {
            named = batchOutputPaths(request.documents, settings);
            skipped = upToDateDocuments(request.documents, settings, named);
        }
        for (size_t k = 0; k < request.documents.size(); ++k) {
            if (skipped.count(k) == 0) {
                kept.push_back(k);
                continue;
            }
            DocumentOutcome& d = outcome.documents[k];
            d.status = DocumentStatus::Skipped;
            d.mp3 = named[k];
            d.reason = "its MP3 is up to date";
            progress.DocumentFinished(k, d);
        }
    }
    if (kept.empty()) return outcome;
    std::vector<std::string> rowsToConvert;
    for (size_t k : kept) rowsToConvert.push_back(request.documents[k]);
    BatchHost host(rowsToConvert, settings, progress);

    trap.step(108, [&] { host.SetMousePointer(pointer::kHourglass); });
    // The installed encoder is used where it is; nothing is written to the temporary folder.
    trap.step(110, [&] { FindProgram("lame"); });
    // The batch's own folder for the fixed temporary names, removed when it returns.
    std::optional<RunFolder> run;
    std::string noRunFolder;
    if (const auto failed = Trap::guard([&] { run.emplace(); })) noRunFolder = failed->what();

    const int rows = static_cast<int>(rowsToConvert.size());
    // The word processor starts once for the batch, not once per document.
    std::vector<std::string> refusals(static_cast<size_t>(rows) + 1);
    std::vector<std::optional<FileIdentity>> identities(static_cast<size_t>(rows) + 1);
    if (run) {
        std::vector<std::string> ahead;
        for (int i = 1; i <= rows; ++i) {
            const std::string& path = rowsToConvert[static_cast<size_t>(i - 1)];
            identities[static_cast<size_t>(i)] = IdentityOf(path);
            refusals[static_cast<size_t>(i)] = CheckDocumentContent(path);
            if (refusals[static_cast<size_t>(i)].empty()) ahead.push_back(path);
        }
        Trap::guard([&] { services.word.ReadAhead(ahead); });
        if (!ahead.empty()) {
            Trap::guard([&] { outcome.sandboxProblem = services.word.SandboxProblem(); });
        }
    }
    bool stopped = false;
    {
        const int jobs = settings.jobs > 0 ? settings.jobs : DefaultJobs();
        Batch batch(host, services, trap, rows, jobs, std::move(refusals), std::move(identities),
                    noRunFolder);
        for (int i = 1; i <= rows && !stopped; ++i) {
            const size_t index = kept[static_cast<size_t>(i - 1)];
            DocumentOutcome& outcomeOf = outcome.documents[index];
            progress.DocumentStarting(i, rows, outcomeOf.document);
            trap.step(116, [&] { host.ProgressTicks = 0; });
            trap.step(118, [&] { host.CurrentFileNumber = i; });
            trap.step(122, [&] { host.SetMousePointer(pointer::kHourglass); });
            trap.step(124, [&] { host.SetProgressValue(DocumentStartValue(i, rows)); });
            trap.step(126, [&] {
                host.SetProgressText("Processing: " + FileNameOf(outcomeOf.document));
            });
            trap.step(130, [&] { ProgressTick(host, i); });

            if (!batch.workOn(i)) {
                stopped = true;
                break;
            }
            Document& d = batch.document(i);
            auto going = [&] {
                if (StopRequested()) stopped = true;
                return d.reason.empty() && !stopped;
            };
            if (d.classNotRegistered) ShowClassNotRegistered(services);
            if (d.pieces > 0) trap.step(188, [&] { ProgressTick(host, i); });
            if (d.pieces > 1 && going()) {
                // The join's one line, for the record; the pieces went onto the MP3 in order.
                trap.step(196, [&] { ProgressTick(host, i); });
                std::string command;
                trap.step(208, [&] { command = JoinCommandText(d.pieces, d.folder, d.output); });
                trap.step(210, [&] { WriteTextFile(command, TempPath("JoinMP3.bat")); });
                trap.step(214, [&] { DeleteFileQuietly(TempPath("JoinMP3.bat")); });
            }
            // Only a whole MP3 of the whole speech takes the document's name.
            if (going()) d.fail(CheckMp3(d.pending.tempPath(), d.seconds, d.pieces));
            if (going()) {
                for (size_t c = 0; c < d.chapters.size(); ++c) {
                    d.chapters[c].endMs = c + 1 < d.chapters.size()
                                              ? d.chapters[c + 1].startMs
                                              : milliseconds(d.appendedSeconds);
                }
                d.fail(TagMp3(d.pending.fd(), RemoveExtension(FileNameOf(d.path)), d.voiceName,
                              d.chapters));
            }
            // The tag goes in front of the audio, and a write that fails half-way
            // (a full disk) can pass unseen: the tagged file is checked again.
            if (going()) {
                std::string again = CheckMp3(d.pending.tempPath(), d.seconds, d.pieces);
                if (again.empty() && !StartsWithTag(d.pending.tempPath())) again = "no tag came";
                if (!again.empty()) d.fail(withFullDisk("cannot tag the MP3: " + again, d.pending));
            }
            if (going()) d.fail(d.pending.Commit());
            d.pending.Discard();
            if (!stopped) {
                if (d.reason.empty()) {
                    outcomeOf.status = DocumentStatus::Converted;
                    outcomeOf.mp3 = d.output;
                    outcomeOf.seconds = d.seconds;
                    outcomeOf.note = d.note;
                    outcomeOf.readingNotes = d.readingNotes;
                    outcomeOf.chapters = static_cast<int>(d.chapters.size());
                } else {
                    outcomeOf.status = DocumentStatus::Failed;
                    outcomeOf.reason = d.reason;
                }
                progress.DocumentFinished(index, outcomeOf);
            }
            batch.forget(i);
        }
    }
    run.reset();

    outcome.stopped = stopped;
    // What the stop left undone is told in list order too.
    for (size_t k = 0; stopped && k < outcome.documents.size(); ++k) {
        if (outcome.documents[k].status == DocumentStatus::Stopped)
            progress.DocumentFinished(k, outcome.documents[k]);
    }
    trap.step(226, [&] { host.SetMousePointer(pointer::kDefault); });
    trap.step(228, [&] { host.SetProgressValue(0); });
    trap.step(230, [&] { host.SetProgressText(kProgressRestText); });
    return outcome;
}

}  // namespace quillon
