// Pieces go to encoder workers that live for the batch: one program start a
// job, not one a piece, with bytes that never depend on the pieces a worker
// encoded before, and a crash that costs only the piece it had.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_format.h"
#include "audio/encoders.h"
#include "audio/frames.h"
#include "core/encoder_protocol.h"
#include "core/stop.h"
#include "support/encoding.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"
#include "system/process_runs.h"

namespace quillon {
namespace {

// A test tone: name goes into its piece's file name, and seconds and hertz feed test::ToneWav.
struct Tone {
    const char* name;
    double seconds;
    double hertz;
};

// Short, middling, and longer than the block the MP3 encoder is given at a time.
const std::vector<Tone> kTones = {{"a", 1.5, 440}, {"b", 0.3, 660}, {"c", 4.2, 330}};

// Each tone encoded in the format by `jobs` workers: the pieces' bytes.
std::vector<std::string> encodeTones(const test::TempDir& dir, const AudioFormat& format,
                                     const std::string& run, const std::vector<Tone>& tones,
                                     int jobs, int& started) {
    // Each call builds its own runner and Encoders with jobs workers, so WorkersStarted counts
    // only this call's workers. Runs share one TempDir and are kept apart by the run prefix on
    // every piece path.
    PosixProcessRunner runner;
    Encoders encoders(jobs, runner, format, dir.path().string());
    auto path = [&](const Tone& tone) {
        return dir.file(run + tone.name + "." + format.pieceExtension);
    };
    // Pieces are numbered from 1 in tone order. EncodeAll drives the batch to its end, and every
    // piece must come back with an empty failure.
    for (size_t k = 0; k < tones.size(); ++k)
        encoders.Add(1, static_cast<int>(k) + 1,
                     test::InMemory(test::ToneWav(tones[k].seconds, tones[k].hertz)),
                     path(tones[k]));
    for (const EncodedPiece& piece : test::EncodeAll(encoders))
        EXPECT_EQ(piece.failure, "") << piece.number;
    // The count is read after EncodeAll, so it covers every worker the batch needed. It goes back
    // through started because the return value holds the bytes.
    started = encoders.WorkersStarted();
    std::vector<std::string> bytes;
    // Bytes are read back in tone order, so index k matches tones[k] whatever order the workers
    // finished in.
    for (const Tone& tone : tones) bytes.push_back(test::ReadBytes(path(tone)));
    return bytes;
}

// Each format's three tones are encoded by one worker doing all three in turn, by two workers, and
// one at a time by a fresh worker. Any difference in a tone's bytes means a worker carries state
// from one piece to the next, or that the split across workers matters.
TEST(EncoderWorkers, APiecesBytesAreTheSameAloneAfterOthersAndWithAnyNumberOfJobs) {
    test::TempDir dir;
    for (const AudioFormat* format : AudioFormats()) {
        SCOPED_TRACE(format->name);
        int started = 0;
        const std::vector<std::string> one = encodeTones(dir, *format, "one-", kTones, 1, started);
        EXPECT_EQ(started, 1) << "one worker for all pieces";
        const std::vector<std::string> two = encodeTones(dir, *format, "two-", kTones, 2, started);
        EXPECT_EQ(started, 2);
        for (size_t k = 0; k < kTones.size(); ++k) {
            SCOPED_TRACE(kTones[k].name);
            int alone = 0;
            // A fresh single-job Encoders for just this tone gives the reference: bytes from a
            // worker that has encoded nothing before.
            const std::string first = encodeTones(dir, *format, "alone-", {kTones[k]}, 1, alone)[0];
            EXPECT_EQ(one[k], first);
            EXPECT_EQ(two[k], first);
            // The whole tone is there, with no more than the encoder's slack.
            const AudioFrames walk = format->walk(
                dir.file(std::string("one-") + kTones[k].name + "." + format->pieceExtension));
            EXPECT_EQ(walk.problem, "");
            EXPECT_GE(walk.seconds, kTones[k].seconds);
            // For tone c, the walk must reach at least 4.2 s and stay under 4.2 s plus
            // slackSecondsPerPiece.
            EXPECT_LT(walk.seconds, kTones[k].seconds + format->slackSecondsPerPiece);
        }
    }
}

// The worker makes what the programs it stands in for make of the same WAV:
// lame in its higher-quality mode, and ffmpeg with the M4B's AAC settings.
TEST(EncoderWorkers, APieceIsByteForByteWhatTheEncoderProgramMakesWithItsSettings) {
    test::TempDir dir;
    const struct {
        const char* format;
        std::vector<std::string> args;  // around the WAV's and the piece's paths
    } cases[] = {
        {"mp3", {"lame", "--quiet", "-h", "WAV", "OUT"}},
        {"m4b",
         {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", "WAV", "-c:a", "aac", "-aac_coder",
          "fast", "-b:a", "32k", "-f", "adts", "OUT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const AudioFormat& format = AudioFormatNamed(c.format);
        int started = 0;
        // Our pieces come from one worker encoding all three tones in turn, so a worker that has
        // encoded before is compared too.
        const std::vector<std::string> ours = encodeTones(dir, format, "ours-", kTones, 1, started);
        for (size_t k = 0; k < kTones.size(); ++k) {
            SCOPED_TRACE(kTones[k].name);
            const std::string wav = dir.write(std::string(kTones[k].name) + ".wav",
                                              test::ToneWav(kTones[k].seconds, kTones[k].hertz));
            const std::string theirs =
                dir.file(std::string("theirs-") + kTones[k].name + "." + format.pieceExtension);
            Invocation program{c.args[0], {}, "", -1, ""};
            // args[0] becomes the program. Every later argument is copied, with WAV and OUT
            // swapped for this tone's WAV file and the reference output path.
            for (size_t a = 1; a < c.args.size(); ++a)
                program.args.push_back(c.args[a] == "WAV"   ? wav
                                       : c.args[a] == "OUT" ? theirs
                                                            : c.args[a]);
            PosixProcessRunner runner;
            StopSignal stop;
            ASSERT_EQ(DescribeProcessEnd(program.program, RunToEnd(program, runner, stop)), "");
            const std::string expected = test::ReadBytes(theirs);
            // EXPECT_TRUE instead of EXPECT_EQ keeps gtest from printing two binary strings on a
            // mismatch; only their sizes are shown.
            EXPECT_TRUE(ours[k] == expected)
                << ours[k].size() << " bytes against " << expected.size();
        }
    }
}

// The encoder workers that are this process's grandchildren (through the keeper).
std::vector<pid_t> workersOfThisProcess() {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    // Numeric /proc entries are scanned. atoi gives 0 for names such as "self", which are skipped,
    // and if /proc cannot be opened the list stays empty.
    while (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        auto parentOf = [](pid_t p) {
            std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
            std::string line;
            std::getline(stat, line);
            // The command name in stat sits in parentheses and may hold spaces or ')', so parsing
            // starts after the last ')'. Next come the state letter and then the parent's pid; an
            // unreadable stat gives parent 0.
            const size_t close = line.rfind(')');
            if (close == std::string::npos) return pid_t{0};
            char state = 0;
            int parent = 0;
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent);
            return static_cast<pid_t>(parent);
        };
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        // A worker counts only when its parent's parent is this test process, so same-named
        // processes started by anything else are ignored.
        if (name == kEncoderWorkerName && parentOf(parentOf(pid)) == ::getpid())
            found.push_back(pid);
    }
    if (proc != nullptr) ::closedir(proc);
    return found;
}

TEST(EncoderWorkers, AWorkerThatDiesCostsItsPieceAndTheNextPieceGetsANewOne) {
    test::TempDir dir;
    PosixProcessRunner runner;
    Encoders encoders(1, runner, AudioFormatNamed("m4b"), dir.path().string());
    // A long piece, so the worker is still at it when it is killed.
    encoders.Add(1, 1, test::InMemory(test::ToneWav(600)), dir.file("long.aac"));
    encoders.Add(1, 2, test::InMemory(test::ToneWav(1)), dir.file("next.aac"));
    // Nothing has ended yet: the 600-second piece keeps the single worker busy, so the kill lands
    // mid-piece.
    EXPECT_TRUE(encoders.Collect().empty());
    const std::vector<pid_t> workers = workersOfThisProcess();
    ASSERT_EQ(workers.size(), 1u);
    ::kill(workers[0], SIGKILL);
    // Piece 1 fails with the signal's description. Piece 2, queued behind it, still encodes to
    // valid ADTS, and WorkersStarted of 2 shows a new worker was started for it.
    const std::vector<EncodedPiece> ended = test::EncodeAll(encoders);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].number, 1);
    EXPECT_EQ(ended[0].failure, "quillon-encode was killed by signal 9 (Killed)");
    EXPECT_EQ(ended[1].number, 2);
    EXPECT_EQ(ended[1].failure, "");
    EXPECT_EQ(WalkAdtsFrames(dir.file("next.aac")).problem, "");
    EXPECT_EQ(encoders.WorkersStarted(), 2);
}

TEST(EncoderWorkers, SpeechThatIsNotTheWorkersWavFailsItsPieceAlone) {
    test::TempDir dir;
    PosixProcessRunner runner;
    Encoders encoders(1, runner, AudioFormatNamed("m4b"), dir.path().string());
    const struct {
        const char* name;
        std::string wav;
        const char* failure;
    } cases[] = {
        {"another rate", test::ToneWav(1, 440, 44100),
         "quillon-encode: the speech is not 22,050 Hz 16-bit mono PCM"},
        {"no WAV", "plain text, not speech", "quillon-encode: the speech is not a WAV file"},
        {"no samples", test::ToneWav(1).substr(0, 36),
         "quillon-encode: the speech's WAV holds no samples"},
    };
    int number = 0;
    for (const auto& c : cases) encoders.Add(1, ++number, test::InMemory(c.wav), dir.file(c.name));
    encoders.Add(1, ++number, test::InMemory(test::ToneWav(1)), dir.file("good.aac"));
    const std::vector<EncodedPiece> ended = test::EncodeAll(encoders);
    ASSERT_EQ(ended.size(), std::size(cases) + 1);
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(ended[k].failure, cases[k].failure) << cases[k].name;
    EXPECT_EQ(ended.back().failure, "");
    // Pieces 1 to 3 fail alone with the worker's messages, yet the good piece 4 encodes, and only
    // one worker is ever started.
    EXPECT_EQ(encoders.WorkersStarted(), 1);
}

}  // namespace
}  // namespace quillon
