// The piece cache: a piece spoken and encoded once is never spoken again with
// the same voice, volume, rate and encoder; what it gives back is whole or
// nothing, and the MP3s are the same with it and without it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cache/piece_cache.h"
#include "conversion/batch.h"
#include "pipeline_support.h"
#include "settings/settings.h"
#include "speech/speech_worker.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

// Lists the regular files under folder recursively, or nothing if the folder does not exist. The
// cache keeps entries in subfolders, so only a recursive walk finds them.
std::vector<fs::path> entriesIn(const std::string& folder) {
    std::vector<fs::path> entries;
    if (!fs::exists(folder)) return entries;
    for (const auto& file : fs::recursive_directory_iterator(folder))
        if (file.is_regular_file()) entries.push_back(file.path());
    return entries;
}

// Accepts a plain byte count, or a number followed by G, M or k with an optional B, where units
// are powers of 1024: 500M = 500 × 2^20 = 524288000. Empty text, a bare unit, an unknown unit, a
// sign, a fraction and a number beyond uintmax_t all give nullopt.
TEST(ParseCacheSize, ReadsBytesAndUnitsAndRefusesTheRest) {
    const std::vector<std::pair<std::string, std::optional<std::uintmax_t>>> cases = {
        {"2G", 2ULL << 30},   {"500M", 500ULL << 20}, {"64k", 64ULL << 10},
        {"1GB", 1ULL << 30},  {"12345", 12345},       {"0", 0},
        {"", std::nullopt},   {"G", std::nullopt},    {"2X", std::nullopt},
        {"-1", std::nullopt}, {"1.5G", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const auto& [text, bytes] : cases) EXPECT_EQ(ParseCacheSize(text), bytes) << text;
}

// The key must change with the volume, the rate, the voice, the text, and the encoder description
// given as the third constructor argument; each variant below differs from the original key in
// exactly one of these.
TEST(PieceCache, GivesBackWhatItKeptUnderItsKeyAndNothingForAnotherKey) {
    test::TempDir dir;
    const PieceCache cache(dir.file("cache"), 1 << 20, "lame -h | LAME 3.100", "espeak-ng 1.51");
    const SpeechRequest speech{"gmw/en", 100, 0};
    const std::string key = cache.KeyOf(speech, "Hello there.");
    // Every setting the bytes depend on makes another key.
    SpeechRequest louder = speech, faster = speech, other = speech;
    louder.volume = 90;
    faster.rate = 2;
    other.voiceKey = "gmw/en-US";
    for (const std::string& differs :
         {cache.KeyOf(louder, "Hello there."), cache.KeyOf(faster, "Hello there."),
          cache.KeyOf(other, "Hello there."), cache.KeyOf(speech, "Hello there!"),
          PieceCache(dir.file("cache"), 1 << 20, "lame -h | LAME 3.99", "espeak-ng 1.51")
              .KeyOf(speech, "Hello there.")})
        EXPECT_NE(differs, key);

    const std::string mp3 = dir.write("piece.mp3", std::string(5000, 'm') + "end");
    // Before anything is stored, Fetch misses and returns an empty optional.
    EXPECT_FALSE(cache.Fetch(key, dir.file("out.mp3")));
    // With the speech's marks, which subtitles are timed by.
    cache.Store(key, mp3, 2.5, {{0, 300}, {7, 22050}, {19, 40000}});
    std::vector<SpeechMark> marks;
    // Fetch copies the audio to the given path, fills marks when a vector is passed, and returns
    // the stored seconds.
    EXPECT_EQ(cache.Fetch(key, dir.file("out.mp3"), &marks), std::optional<double>(2.5));
    EXPECT_EQ(test::ReadBytes(dir.file("out.mp3")), test::ReadBytes(mp3));
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1].byte, 7u);
    EXPECT_EQ(marks[2].sample, 40000);
    // A miss leaves no file at the output path.
    EXPECT_FALSE(cache.Fetch(cache.KeyOf(speech, "Other words."), dir.file("other.mp3")));
    EXPECT_FALSE(fs::exists(dir.file("other.mp3")));
    // Private to the user.
    EXPECT_EQ(fs::status(dir.file("cache")).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Each case stores a fresh entry, damages it, and expects Fetch to refuse it and remove it,
// leaving the folder empty for the next case.
TEST(PieceCache, ADamagedEntryIsNeverGivenBackAndGoes) {
    test::TempDir dir;
    const PieceCache cache(dir.file("cache"), 1 << 20, "lame", "espeak-ng");
    const SpeechRequest speech{"gmw/en", 100, 0};
    const std::string mp3 = dir.write("piece.mp3", std::string(4000, 'x'));
    // flip returns a damager that XORs 0x40 into the single byte at offset at.
    auto flip = [](std::streamoff at) {
        return [at](const fs::path& entry) {
            std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(at);
            const char was = static_cast<char>(f.get());
            f.seekp(at);
            f.put(static_cast<char>(was ^ 0x40));
        };
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
    };
    // The entry: mark (8), checksum (32), key (64), seconds, length and count
    // of marks (8 each), the marks (16 each), the audio.
    const std::vector<Case> cases = {
        {"a byte flipped in the audio", flip(3000)},
        {"a byte flipped in the marks", flip(128 + 9)},
        {"a byte flipped in the seconds", flip(104 + 6)},
        {"a byte flipped in the audio's length", flip(112)},
        {"a count of marks past its end", flip(120 + 7)},
        {"a byte flipped in the key", flip(40 + 3)},
        {"a byte flipped in the checksum", flip(8 + 31)},
        {"cut short", [](const fs::path& entry) { fs::resize_file(entry, 2000); }},
        {"cut to its header", [](const fs::path& entry) { fs::resize_file(entry, 20); }},
        {"emptied", [](const fs::path& entry) { fs::resize_file(entry, 0); }},
    };
    // Offsets follow the layout above: the key starts at 8 + 32 = 40, the seconds at 40 + 64 =
    // 104, the audio's length at 112, the mark count at 120, and the first mark at 128. Each
    // damage lands inside the field its case names.
    for (const Case& c : cases) {
        const std::string key = cache.KeyOf(speech, c.what);
        cache.Store(key, mp3, 1.0, {{0, 0}, {12, 4410}});
        // Exactly one file can be found only because the previous case's damaged entry was
        // removed.
        const auto entries = entriesIn(dir.file("cache"));
        ASSERT_EQ(entries.size(), 1u) << c.what;
        c.damage(entries.front());
        EXPECT_FALSE(cache.Fetch(key, dir.file("out.mp3"))) << c.what;
        EXPECT_TRUE(entriesIn(dir.file("cache")).empty()) << c.what;
    }
}

// Both entries are undamaged, but each sits under the other's key. Fetch refuses both and removes
// both files, so a whole, checked entry is not enough on its own.
TEST(PieceCache, TwoEntriesThatTradeNamesAreNeitherUsedAndBothGo) {
    test::TempDir dir;
    const PieceCache cache(dir.file("cache"), 1 << 20, "lame", "espeak-ng");
    const SpeechRequest speech{"gmw/en", 100, 0};
    const std::string first = cache.KeyOf(speech, "First piece."),
                      second = cache.KeyOf(speech, "Second piece.");
    cache.Store(first, dir.write("1.mp3", std::string(3000, '1')), 1.0);
    cache.Store(second, dir.write("2.mp3", std::string(3000, '2')), 1.0);
    // Entries live at cache/<first two characters of the key>/<key>.
    auto entry = [&](const std::string& key) {
        return dir.file("cache/" + key.substr(0, 2) + "/" + key);
    };
    // Whole, checked entries, each at the other's name.
    const std::string swap = dir.file("swap");
    fs::copy_file(entry(first), swap);
    fs::copy_file(entry(second), entry(first), fs::copy_options::overwrite_existing);
    fs::copy_file(swap, entry(second), fs::copy_options::overwrite_existing);
    EXPECT_FALSE(cache.Fetch(first, dir.file("out.mp3")));
    EXPECT_FALSE(cache.Fetch(second, dir.file("out.mp3")));
    EXPECT_TRUE(entriesIn(dir.file("cache")).empty());
}

// Each entry is the 128-byte header with no marks plus 900 bytes of audio, 1028 bytes in all, so
// at most nine fit in 10000. After each of the sixty stores the files must total no more than the
// limit, while the newest pieces stay fetchable.
TEST(PieceCache, KeepingPiecesNeverLetsTheCacheGrowPastItsLimitByMoreThanOneEntry) {
    test::TempDir dir;
    const std::string folder = dir.file("cache");
    const std::uintmax_t limit = 10 * 1000;
    const PieceCache cache(folder, limit, "lame", "espeak-ng");
    const SpeechRequest speech{"gmw/en", 100, 0};
    const std::string mp3 = dir.write("piece.mp3", std::string(900, 'p'));
    auto total = [&] {
        std::uintmax_t bytes = 0;
        for (const fs::path& entry : entriesIn(folder)) bytes += fs::file_size(entry);
        return bytes;
    };
    for (int k = 0; k < 60; ++k) {
        cache.Store(cache.KeyOf(speech, "piece " + std::to_string(k)), mp3, 1.0);
        ASSERT_LE(total(), limit) << "after piece " << k;
    }
    EXPECT_GE(entriesIn(folder).size(), 5u) << "the newest are kept";
    EXPECT_TRUE(cache.Fetch(cache.KeyOf(speech, "piece 59"), dir.file("out.mp3")));
    // A piece larger than the whole cache would only push everything else out.
    cache.Store(cache.KeyOf(speech, "huge"), dir.write("huge.mp3", std::string(20000, 'h')), 1.0);
    EXPECT_FALSE(cache.Fetch(cache.KeyOf(speech, "huge"), dir.file("out.mp3")));
    // Piece 59 is still there after the oversized store.
    EXPECT_TRUE(cache.Fetch(cache.KeyOf(speech, "piece 59"), dir.file("out.mp3")));
}

// A cache whose folder path is a symbolic link reads nothing through it: the planted entry, valid
// and keyed exactly as this cache would key it, is not fetched. A Store does not write there
// either, so the target keeps its single file.
TEST(PieceCache, AFolderPlantedAsALinkIsNeitherReadNorWritten) {
    test::TempDir dir;
    const SpeechRequest speech{"gmw/en", 100, 0};
    const std::string mp3 = dir.write("piece.mp3", std::string(3000, 'z'));
    // Entries someone else put where the link leads: never taken for ours.
    const PieceCache elsewhere(dir.file("elsewhere"), 1 << 20, "lame", "espeak-ng");
    const std::string key = elsewhere.KeyOf(speech, "planted");
    elsewhere.Store(key, mp3, 1.0);
    // The link is made after elsewhere holds its entry and before the cache object is built on the
    // link's path.
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("cache"));
    const PieceCache cache(dir.file("cache"), 1 << 20, "lame", "espeak-ng");
    EXPECT_FALSE(cache.Fetch(key, dir.file("out.mp3")));
    cache.Store(cache.KeyOf(speech, "mine"), mp3, 1.0);
    EXPECT_EQ(entriesIn(dir.file("elsewhere")).size(), 1u);
    // And it says why, once asked.
    EXPECT_EQ(cache.Problem(),
              "the piece cache's folder " + dir.file("cache") + " is a symbolic link");
}

// Each entry is 1000 bytes of audio plus the 128-byte header, 1128 in all, so three fit in 3600
// and four (4512) do not. After the oldest is fetched, the two least recently used entries,
// "second" and "third", are the ones trimmed.
TEST(PieceCache, TrimmingDropsTheLeastRecentlyUsedEntriesFirst) {
    test::TempDir dir;
    const std::string folder = dir.file("cache");
    // Kept by a run with room for all, trimmed by one with room for three.
    const PieceCache roomy(folder, 1 << 20, "lame", "espeak-ng");
    const PieceCache cache(folder, 3 * 1200, "lame", "espeak-ng");
    const SpeechRequest speech{"gmw/en", 100, 0};
    const std::string mp3 = dir.write("piece.mp3", std::string(1000, 'p'));
    const std::vector<std::string> texts = {"first", "second", "third", "fourth", "fifth"};
    std::vector<std::string> keys;
    for (size_t k = 0; k < texts.size(); ++k) {
        keys.push_back(cache.KeyOf(speech, texts[k]));
        roomy.Store(keys.back(), mp3, 1.0);
        // Kept a minute apart, the first the oldest.
        const std::string entry = folder + "/" + keys.back().substr(0, 2) + "/" + keys.back();
        // The first piece is dated 60 minutes ago and the fifth 56 minutes ago; utime sets both
        // access and modification time to that value.
        const time_t when = ::time(nullptr) - 3600 + static_cast<time_t>(k) * 60;
        const struct utimbuf times { when, when };
        ASSERT_EQ(::utime(entry.c_str(), &times), 0);
    }
    // The oldest used again: now it is the newest.
    ASSERT_TRUE(cache.Fetch(keys[0], dir.file("out.mp3")));
    cache.Trim();
    std::vector<bool> kept;
    for (const std::string& key : keys)
        kept.push_back(cache.Fetch(key, dir.file("out.mp3")).has_value());
    EXPECT_EQ(kept, (std::vector<bool>{true, false, false, true, true}));
}

// Two threads store the same 200000-byte piece forty times each while a third fetches two hundred
// times. Any fetch that succeeds must give all 200000 bytes, and in the end exactly one file
// remains.
TEST(PieceCache, TwoWritersOfOneKeyBothSucceedAndNoReaderSeesHalfAnEntry) {
    test::TempDir dir;
    const PieceCache cache(dir.file("cache"), 1 << 30, "lame", "espeak-ng");
    const SpeechRequest speech{"gmw/en", 100, 0};
    const std::string key = cache.KeyOf(speech, "shared");
    const std::string a = dir.write("a.mp3", std::string(200000, 'a'));
    std::atomic<int> torn{0};
    auto write = [&] {
        for (int k = 0; k < 40; ++k) cache.Store(key, a, 3.0);
    };
    auto read = [&] {
        for (int k = 0; k < 200; ++k) {
            const std::string out = dir.file("read.mp3");
            if (cache.Fetch(key, out) && test::ReadBytes(out) != std::string(200000, 'a')) ++torn;
        }
    };
    std::thread w1(write), w2(write), r(read);
    w1.join();
    w2.join();
    r.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(cache.Fetch(key, dir.file("last.mp3")), std::optional<double>(3.0));
    EXPECT_EQ(entriesIn(dir.file("cache")).size(), 1u) << "no half-made entry is left";
}

// A document of several pieces, as a book's chapter would be.
std::string longText() {
    // A heading line, then 150 sentences with a line break after every fifth, enough text to cut
    // into several pieces.
    std::string text = "A Long Chapter\n";
    for (int k = 0; k < 150; ++k) {
        text += "The river passes the town of " + std::to_string(k * 7919 % 1000) +
                " and the fields beside it, where the people work.";
        text += k % 5 == 4 ? "\n" : " ";
    }
    return text;
}

// Counts the speech workers started, and asks for a stop as the one numbered
// `stopAt` starts (0: never).
class CountingWorkers : public ProcessRunner {
  public:
    // workers is incremented before it is compared, starting from 0, so a stopAt of 0 never
    // matches and no stop is requested.
    CountingWorkers(StopSignal& stop, int stopAt) : stop_(stop), stopAt_(stopAt) {}
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        // Counts only launches whose program file name is the speech worker's. Every launch,
        // counted or not, is handed to a PosixProcessRunner, so the requested stop meets a worker
        // that really starts.
        if (fs::path(invocation.program).filename() == kSpeechWorkerName && ++workers == stopAt_)
            stop_.Request();
        return real_.Start(invocation);
    }
    int workers = 0;

  private:
    // Held by reference, so the StopSignal must outlive this runner; in convert it is declared
    // before the runner for that reason.
    StopSignal& stop_;
    int stopAt_;
    PosixProcessRunner real_;
};

// What one convert call yields: the batch outcome, the number of speech workers started, and the
// MP3's bytes, left empty when no MP3 was written.
struct Converted {
    BatchOutcome outcome;
    int workers = 0;
    std::string mp3;
};

// Converts one document into out at rate 4. With a non-empty cache path, the piece cache is there
// with a 2^30-byte limit; an empty path gives a size of 0. A stopAt above 0 asks for a stop as
// that worker starts.
Converted convert(test::RealServices& real, const std::string& document, const std::string& out,
                  const std::string& cache, int jobs, int stopAt = 0) {
    StopSignal stop;
    CountingWorkers runner(stop, stopAt);
    // The word processor runs its processes through the same counting runner, but only speech
    // worker launches are counted.
    LibreOfficeWordProcessor word(runner);
    Services services{real.dialogs, real.settings, real.speech, word, runner};
    BatchRequest request;
    request.documents = {document};
    request.settings.place = OutputPlace::IntoFolder;
    request.settings.folder = out;
    request.settings.rate = 4;
    request.settings.jobs = jobs;
    request.settings.pieceCache = cache;
    request.settings.pieceCacheBytes = cache.empty() ? 0 : 1ULL << 30;
    request.stop = &stop;
    Converted c;
    c.outcome = RunBatch(request, services);
    c.workers = runner.workers;
    // The MP3 is named after the document's stem inside out, so book.txt gives out/book.mp3.
    const std::string mp3 = out + "/" + fs::path(document).stem().string() + ".mp3";
    if (fs::exists(mp3)) c.mp3 = test::ReadBytes(mp3);
    return c;
}

// Each speech worker started is one piece spoken, so worker counts show how many pieces missed the
// cache. The plain run gives the piece count, and later runs are compared with it and with its
// bytes.
TEST(PieceCacheBatch, SpeaksOnlyWhatNoEarlierRunSpokeAndGivesTheSameMp3) {
    test::TempDir dir;
    test::RealServices real(dir);
    fs::create_directories(dir.file("out"));
    const std::string doc = dir.write("book.txt", longText());
    const std::string cache = dir.file("cache");

    const Converted plain = convert(real, doc, dir.file("out"), "", 2);
    ASSERT_FALSE(plain.mp3.empty());
    const int pieces = plain.workers;
    ASSERT_GE(pieces, 4) << "several pieces";

    // Stopped part way: what was encoded is kept; run again, only the rest is spoken.
    const Converted stopped = convert(real, doc, dir.file("out"), cache, 1, pieces / 2 + 1);
    EXPECT_TRUE(stopped.outcome.stopped);
    const size_t kept = entriesIn(cache).size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, static_cast<size_t>(pieces));
    const Converted resumed = convert(real, doc, dir.file("out"), cache, 2);
    // The pieces the resumed run speaks plus the entries kept add up to the plain run's count, for
    // example 3 + 3 = 6.
    EXPECT_EQ(resumed.workers, pieces - static_cast<int>(kept));
    EXPECT_TRUE(resumed.mp3 == plain.mp3) << "the same bytes as without the cache";

    // Unchanged, with another number of encoders: nothing spoken, the same bytes.
    const Converted again = convert(real, doc, dir.file("out"), cache, 1);
    EXPECT_EQ(again.workers, 0);
    EXPECT_TRUE(again.mp3 == plain.mp3);

    // Damaged entries are spoken again, and the MP3 is whole all the same.
    for (const fs::path& entry : entriesIn(cache)) {
        std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(-10, std::ios::end);
        const char was = static_cast<char>(f.get());
        f.seekp(-10, std::ios::end);
        f.put(static_cast<char>(~was));
    }
    const Converted mended = convert(real, doc, dir.file("out"), cache, 2);
    EXPECT_EQ(mended.workers, pieces);
    EXPECT_TRUE(mended.mp3 == plain.mp3);

    // One sentence changed: only the pieces near it are spoken again.
    std::string edited = longText();
    edited.replace(edited.find("town of"), 7, "city of");
    const std::string changed = dir.write("book.txt", edited);
    const Converted after = convert(real, changed, dir.file("out"), cache, 2);
    EXPECT_GE(after.workers, 1);
    EXPECT_LE(after.workers, 3);
    EXPECT_FALSE(after.mp3.empty());
}

// Stores each entry again with the same audio and marks but twice its seconds, so each one is
// whole and checked yet claims more than its audio holds. The batch fails with a reason mentioning
// "lasts" and removes every entry; the next run speaks everything again and matches the first MP3.
TEST(PieceCacheBatch, PiecesWhoseAudioFailsTheLengthCheckGoAndTheNextRunIsRight) {
    test::TempDir dir;
    test::RealServices real(dir);
    fs::create_directories(dir.file("out"));
    const std::string doc = dir.write("book.txt", longText());
    const std::string cache = dir.file("cache");
    const Converted first = convert(real, doc, dir.file("out"), cache, 2);
    ASSERT_EQ(first.outcome.documents.at(0).status, DocumentStatus::Converted);
    // Entries whole and checked, but saying more speech than their audio holds,
    // as a writer with a fault would keep them.
    const PieceCache entries(cache, 1ULL << 30, "", "");
    for (const fs::path& entry : entriesIn(cache)) {
        const std::string key = entry.filename().string();
        std::vector<SpeechMark> marks;
        const auto seconds = entries.Fetch(key, dir.file("piece.mp3"), &marks);
        ASSERT_TRUE(seconds) << entry;
        entries.Store(key, dir.file("piece.mp3"), *seconds * 2, marks);
    }
    const Converted wrong = convert(real, doc, dir.file("out"), cache, 2);
    ASSERT_EQ(wrong.outcome.documents.at(0).status, DocumentStatus::Failed);
    EXPECT_NE(wrong.outcome.documents.at(0).reason.find("lasts"), std::string::npos)
        << wrong.outcome.documents.at(0).reason;
    EXPECT_TRUE(entriesIn(cache).empty()) << "a wrong piece is never used twice";
    const Converted mended = convert(real, doc, dir.file("out"), cache, 2);
    EXPECT_EQ(mended.outcome.documents.at(0).status, DocumentStatus::Converted);
    EXPECT_TRUE(mended.mp3 == first.mp3);
}

// The converter keeps its cache at cache/quillon-converter in the test folder, made here a link to
// elsewhere. With two documents, the reason is written to stderr once; both MP3s are made, the
// exit code is 0, and nothing is written into the link's target.
TEST(PieceCacheConverter, ACacheFolderThatIsALinkIsSaidOnceAndTheBatchGoesOnWithoutIt) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    fs::create_directories(dir.file("elsewhere"));
    fs::create_directories(dir.file("cache"));
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("cache/quillon-converter"));
    const std::string one = dir.write("one.txt", "The first document.\n");
    const std::string two = dir.write("two.txt", "The second document.\n");
    const test::ConverterRun run = test::RunConverter(
        dir, {"--quiet", "--cache-size", "1G", "--out", q(dir.file("out")), q(one), q(two)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.file("out/one.mp3")));
    EXPECT_TRUE(fs::exists(dir.file("out/two.mp3")));
    const std::string said =
        "quillon-convert: the piece cache was not used: the piece cache's "
        "folder " +
        dir.file("cache/quillon-converter") + " is a symbolic link\n";
    EXPECT_EQ(run.err, said);
    EXPECT_TRUE(entriesIn(dir.file("elsewhere")).empty());
}

// Two converters with different job counts share the cache at the same time. Both MP3s must equal
// a --no-cache run's, the cache must end up with entries, and no file whose name starts with
// ".new-" may remain. --no-cache together with --cache-size gives a nonzero exit code.
TEST(PieceCacheConverter, TwoConvertersShareOneCacheAndTheNoCacheOptionLeavesItAlone) {
    test::TempDir dir;
    fs::create_directories(dir.file("one"));
    fs::create_directories(dir.file("two"));
    fs::create_directories(dir.file("plain"));
    const std::string doc = dir.write("shared.txt", longText());
    auto run = [&](const std::string& out, const QStringList& more) {
        return test::RunConverter(
            dir, QStringList{"--quiet", "--rate", "4", "--out", q(dir.file(out))} + more +
                     QStringList{q(doc)});
    };
    test::ConverterRun first, second;
    std::thread a([&] { first = run("one", {"--cache-size", "1G", "--jobs", "1"}); });
    std::thread b([&] { second = run("two", {"--cache-size", "1G", "--jobs", "2"}); });
    a.join();
    b.join();
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    const test::ConverterRun plain = run("plain", {"--no-cache"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::string bytes = test::ReadBytes(dir.file("plain/shared.mp3"));
    EXPECT_TRUE(test::ReadBytes(dir.file("one/shared.mp3")) == bytes);
    EXPECT_TRUE(test::ReadBytes(dir.file("two/shared.mp3")) == bytes);
    EXPECT_FALSE(entriesIn(dir.file("cache/quillon-converter")).empty());
    for (const fs::path& entry : entriesIn(dir.file("cache/quillon-converter")))
        EXPECT_EQ(entry.filename().string().rfind(".new-", 0), std::string::npos) << entry;
    EXPECT_NE(run("plain", {"--no-cache", "--cache-size", "1G"}).code, 0);
}

}  // namespace
}  // namespace quillon
