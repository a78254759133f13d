// The M4B: speech encoded to ADTS AAC piece by piece, the pieces joined and
// put with the book's tags, cover and chapters into an MP4 audiobook, and the
// result read back by ffprobe and checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_format.h"
#include "audio/encoders.h"
#include "audio/frames.h"
#include "audio/mp4_container.h"
#include "core/stop.h"
#include "support/encoding.h"
#include "support/feature_documents.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"
#include "system/process_runs.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Runs the program to its end; empty when it exited with status 0.
std::string run(const Invocation& command) {
    PosixProcessRunner runner;
    StopSignal stop;
    return DescribeProcessEnd(command.program, RunToEnd(command, runner, stop));
}

// A tone encoded as the batch encodes the M4B's pieces.
std::string encodePiece(const test::TempDir& dir, const std::string& name, double seconds) {
    // The piece goes through the same Encoders path as a batch piece, with one worker and piece
    // number 1. A failure is recorded, but the path is returned anyway.
    const std::string aac = dir.file(name + ".aac");
    PosixProcessRunner runner;
    Encoders encoders(1, runner, AudioFormatNamed("m4b"), dir.path().string());
    encoders.Add(1, 1, test::InMemory(test::ToneWav(seconds)), aac);
    const std::vector<EncodedPiece> ended = test::EncodeAll(encoders);
    EXPECT_EQ(ended.size(), 1u);
    if (!ended.empty()) EXPECT_EQ(ended[0].failure, "");
    return aac;
}

// An ADTS frame of `length` bytes, header included, its payload zeros.
std::string adtsFrame(int rateIndex, size_t length, bool crc = false, int blocks = 1) {
    std::string frame(length, '\0');
    frame[0] = '\xff';
    // When the low bit of byte 1 is set, no CRC follows the header; crc=true clears that bit.
    frame[1] = static_cast<char>(crc ? 0xf0 : 0xf1);            // MPEG-4, layer 0
    frame[2] = static_cast<char>(1 << 6 | rateIndex << 2);      // AAC LC
    // The 13-bit frame length is split over bytes 3 to 5. For length 100, byte 3 gets 0, byte 4
    // gets 100>>3 = 12 and byte 5 gets (100&7)<<5 | 0x1f = 159. 8191 is the largest length that
    // fits.
    frame[3] = static_cast<char>(1 << 6 | (length >> 11 & 3));  // mono
    frame[4] = static_cast<char>(length >> 3 & 0xff);
    frame[5] = static_cast<char>((length & 7) << 5 | 0x1f);
    // The low two bits of byte 6 hold the raw-block count minus one, so blocks=3 writes 2.
    frame[6] = static_cast<char>(0xfc | (blocks - 1));
    return frame;
}

std::string times(int count, const std::string& bytes) {
    std::string all;
    for (int i = 0; i < count; ++i) all += bytes;
    return all;
}

// The seconds of one 1024-sample frame at 22,050 Hz, about 0.0464; the cases pair it with rate
// index 7.
constexpr double kFrame22050 = 1024.0 / 22050;

struct WalkCase {
    const char* name;
    std::string bytes;
    long frames;
    double seconds;
    std::string problem;
};

// Frames and seconds stop at the last whole frame, and problem names the first offset where
// walking failed: "junk" after one 100-byte frame gives byte 100. A three-block frame counts as
// one frame but three frames' seconds. Forty 8191-byte frames (327,640 bytes) check that a frame
// spanning read windows is still read whole.
TEST(M4bAdtsWalk, CountsWholeFramesAndNamesTheFirstByteThatIsNone) {
    const std::string frame = adtsFrame(7, 100);
    const std::vector<WalkCase> cases = {
        {"whole frames", times(3, frame), 3, 3 * kFrame22050, ""},
        {"CRC-protected headers", times(2, adtsFrame(7, 100, true)), 2, 2 * kFrame22050, ""},
        {"three raw blocks in a frame", adtsFrame(7, 300, false, 3), 1, 3 * kFrame22050, ""},
        {"largest frames across many read windows", times(40, adtsFrame(7, 8191)), 40,
         40 * kFrame22050, ""},
        {"last frame cut short", times(2, frame) + frame.substr(0, 50), 2, 2 * kFrame22050,
         "its last frame is cut short"},
        {"last header cut short", times(2, frame) + frame.substr(0, 4), 2, 2 * kFrame22050,
         "its last frame is cut short"},
        {"garbage between frames", frame + "junk" + frame, 1, kFrame22050,
         "no ADTS frame at byte 100"},
        {"empty file", "", 0, 0, "it holds no audio"},
        {"an MP3 frame header", std::string("\xff\xfb\x90\x64", 4) + std::string(413, '\0'), 0, 0,
         "no ADTS frame at byte 0"},
        {"frame no longer than its header", adtsFrame(7, 7) + frame, 0, 0,
         "no ADTS frame at byte 0"},
        {"reserved sampling rate", adtsFrame(13, 100), 0, 0, "no ADTS frame at byte 0"},
        {"sampling rate changing", frame + adtsFrame(4, 100), 1, kFrame22050,
         "the sampling rate changes at byte 100"},
    };
    test::TempDir dir;
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioFrames walk = WalkAdtsFrames(dir.write("walk.aac", c.bytes));
        EXPECT_EQ(walk.problem, c.problem);
        EXPECT_EQ(walk.frames, c.frames);
        EXPECT_NEAR(walk.seconds, c.seconds, 1e-9);
    }
}

TEST(M4bAdtsWalk, FindsTheLengthOfTheEncodedAacWithinTheEncodersSlack) {
    test::TempDir dir;
    const AudioFrames walk = WalkAdtsFrames(encodePiece(dir, "tone", 2.0));
    EXPECT_EQ(walk.problem, "");
    EXPECT_GE(walk.seconds, 2.0);
    // The walk must cover the whole 2 s tone and exceed it by less than kAacSlackSecondsPerPiece.
    EXPECT_LT(walk.seconds, 2.0 + kAacSlackSecondsPerPiece);
}

TEST(M4bAdtsWalk, SaysAFileThatIsNotThereCannotBeRead) {
    test::TempDir dir;
    EXPECT_EQ(WalkAdtsFrames(dir.file("missing.aac")).problem, "it cannot be read");
}

TEST(M4bMetadata, EscapesWhatFfmpegsReaderTakesAsSyntaxAndLeavesOutControlCharacters) {
    AudioTags tags;
    tags.title = "a=b;c#d\\e\nf\tg\x01h\x7fi\xc2\x85j";
    tags.voice = "Anna (de)";
    tags.album = "Album; #2";
    tags.artist = "A=B \\ C";
    tags.language = "de-AT";
    // =, ;, # and backslash get a backslash, a newline becomes backslash-newline and a tab a
    // space. The bytes 0x01 and 0x7f and the UTF-8 character U+0085 are dropped. The voice is
    // written as comment, and the language does not appear.
    EXPECT_EQ(ChapterMetadata(tags),
              ";FFMETADATA1\n"
              "title=a\\=b\\;c\\#d\\\\e\\\nf gh"
              "ij\n"
              "album=Album\\; \\#2\n"
              "artist=A\\=B \\\\ C\n"
              "comment=Anna (de)\n"
              "genre=Audiobook\n"
              "media_type=2\n");
}

TEST(M4bMetadata, GivesEachChapterItsMillisecondsAndACleanTitleAndLeavesOutWhatIsUnknown) {
    AudioTags tags;
    tags.title = "book";
    tags.chapters = {
        {"Eins", 0, 1000}, {"", 1000, 3000}, {"Drei\n  Zeilen", 3000, 4500}, {"Late", 5000, 0}};
    // Times are milliseconds under TIMEBASE=1/1000. The empty second title becomes "Chapter 2", a
    // newline with spaces becomes one space, and an end of 0 is written as the chapter's start,
    // 5000.
    EXPECT_EQ(ChapterMetadata(tags),
              ";FFMETADATA1\ntitle=book\ngenre=Audiobook\nmedia_type=2\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Eins\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=3000\ntitle=Chapter 2\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3000\nEND=4500\ntitle=Drei Zeilen\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=5000\nEND=5000\ntitle=Late\n");
}

// An M4B made as the batch makes one: three pieces encoded apart and joined,
// chapters at the pieces' starts as their frames count them.
struct Book {
    // Paths of the joined AAC, the metadata file and the cover; chapters as written; and the
    // nominal speech length that CheckM4b compares against.
    std::string aac, metadata, cover;
    std::vector<AudioChapter> chapters;
    double speechSeconds = 0;
};

const std::string kTitle = "Der Fluss = 1; #2 \\ zwei\nZeilen";
// Each repeat is 7 bytes, so 80 of them make 560. The read-back title must be cut to at most
// kChapterTitleBytes and still open with the pattern.
const std::string kOddChapter = times(80, "\xc3\x9c=;#\\ ");  // "Ü=;#\ " far past the cut

Book makeBook(const test::TempDir& dir) {
    Book book;
    const std::vector<std::pair<std::string, double>> pieces = {
        {"Erstes = Kapitel; #1 \\ Ende", 1.0}, {"Zweites Kapitel", 2.0}, {kOddChapter, 1.5}};
    std::string joined;
    double at = 0;
    // Chapter starts come from the walked seconds of the pieces before, not their nominal lengths,
    // so each falls where its piece's frames begin. speechSeconds sums the nominal lengths.
    for (size_t k = 0; k < pieces.size(); ++k) {
        const std::string aac = encodePiece(dir, "piece" + std::to_string(k), pieces[k].second);
        book.chapters.push_back({pieces[k].first, ChapterMilliseconds(at), 0});
        at += WalkAdtsFrames(aac).seconds;
        joined += test::ReadBytes(aac);
        book.speechSeconds += pieces[k].second;
    }
    // Each chapter ends where the next starts; the last ends at the total walked length.
    for (size_t k = 0; k < book.chapters.size(); ++k)
        book.chapters[k].endMs =
            k + 1 < book.chapters.size() ? book.chapters[k + 1].startMs : ChapterMilliseconds(at);
    book.aac = dir.write("book.aac", joined);
    AudioTags tags;
    tags.title = kTitle;
    tags.voice = "Anna";
    tags.album = "The Long River";
    tags.artist = "Ann Q. Writer";
    tags.language = "de-AT";
    tags.chapters = book.chapters;
    book.metadata = dir.write("metadata.txt", ChapterMetadata(tags));
    book.cover = dir.write("cover", test::documents::kSmallPng);
    return book;
}

// A new file made only for this, as the pending output is.
int createExclusive(const std::string& path) {
    // O_EXCL fails if the name already exists, and O_NOFOLLOW refuses a link as the last
    // component; callers check for -1.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::string mux(const test::TempDir& dir, const Book& book, int fd) {
    // The mux writes into the open descriptor fd. ffmpeg's error output goes to a file, so a
    // failing ASSERT can print it.
    Invocation command = M4bMuxCommand(book.aac, book.metadata, book.cover, "ger", fd);
    command.stderrPath = dir.file("mux-errors.txt");
    return run(command);
}

M4bProbe probe(const test::TempDir& dir, const std::string& path) {
    PosixProcessRunner runner;
    StopSignal stop;
    M4bProbe probed;
    // ProbeM4b fills probed from ffprobe's report. Its result must be empty, but probed is
    // returned either way so the checks that follow still run.
    EXPECT_EQ(ProbeM4b(path, runner, stop, dir.file("probe-errors.txt"), probed), "");
    return probed;
}

TEST(M4bBook, IsReadBackByFfprobeWithItsTagsCoverLanguageAndBothKindsOfChapters) {
    test::TempDir dir;
    const Book book = makeBook(dir);
    const std::string path = dir.file("book.m4b");
    const int fd = createExclusive(path);
    ASSERT_GE(fd, 0);
    // What stood in the file before goes: ffmpeg truncates what it opens anew.
    ASSERT_EQ(::write(fd, std::string(100000, 'x').data(), 100000), 100000);
    ASSERT_EQ(mux(dir, book, fd), "") << test::ReadBytes(dir.file("mux-errors.txt"));
    ::close(fd);

    const M4bProbe probed = probe(dir, path);
    EXPECT_EQ(probed.damage, "");
    EXPECT_EQ(CheckM4b(probed, book.speechSeconds, 3, 3), "");
    EXPECT_EQ(probed.audioCodec, "aac");
    EXPECT_EQ(probed.audioLanguage, "ger");
    EXPECT_TRUE(probed.cover);
    EXPECT_EQ(probed.title, kTitle);
    EXPECT_EQ(probed.album, "The Long River");
    EXPECT_EQ(probed.artist, "Ann Q. Writer");
    EXPECT_EQ(probed.comment, "Anna");
    EXPECT_TRUE(probed.chapterTrack);
    EXPECT_TRUE(probed.neroChapters);
    const std::string bytes = test::ReadBytes(path);
    EXPECT_NE(bytes.find("chpl"), std::string::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "the index is in front";
    ASSERT_EQ(probed.chapters.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Expected titles go through ChapterTitle with the chapter's number, as the written ones
        // were cleaned and cut; times must match within 10 ms.
        EXPECT_EQ(probed.chapters[k].title,
                  ChapterTitle(book.chapters[k].title, static_cast<int>(k) + 1));
        EXPECT_NEAR(probed.chapters[k].start, book.chapters[k].startMs / 1000.0, 0.01);
        EXPECT_NEAR(probed.chapters[k].end, book.chapters[k].endMs / 1000.0, 0.01);
    }
    EXPECT_EQ(probed.chapters[0].title, "Erstes = Kapitel; #1 \\ Ende");
    EXPECT_LE(probed.chapters[2].title.size(), kChapterTitleBytes);
    EXPECT_EQ(probed.chapters[2].title.rfind("\xc3\x9c=;#\\ ", 0), 0u);
}

TEST(M4bBook, IsWrittenIntoTheOpenFileEvenWhenItsNameNowLeadsElsewhere) {
    test::TempDir dir;
    const Book book = makeBook(dir);
    const std::string pending = dir.file("book.m4b.part");
    const int fd = createExclusive(pending);
    ASSERT_GE(fd, 0);
    // After opening, the pending name is moved away and a link to another file is planted in its
    // place. Only writing through fd leaves victim.txt untouched and moved.m4b whole.
    fs::rename(pending, dir.file("moved.m4b"));
    const std::string victim = dir.write("victim.txt", "keep me");
    fs::create_symlink(victim, pending);

    ASSERT_EQ(mux(dir, book, fd), "") << test::ReadBytes(dir.file("mux-errors.txt"));
    ::close(fd);
    EXPECT_EQ(test::ReadBytes(victim), "keep me");
    EXPECT_EQ(CheckM4b(probe(dir, dir.file("moved.m4b")), book.speechSeconds, 3, 3), "");
}

TEST(M4bBook, CutShortIsFoundDamagedThoughFfprobeStillReadsIt) {
    test::TempDir dir;
    const Book book = makeBook(dir);
    const std::string path = dir.file("book.m4b");
    const int fd = createExclusive(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(mux(dir, book, fd), "") << test::ReadBytes(dir.file("mux-errors.txt"));
    // Cutting 500 bytes off through the descriptor leaves the file ending inside its mdat box.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(fs::file_size(path)) - 500), 0);
    ::close(fd);
    const M4bProbe probed = probe(dir, path);
    EXPECT_EQ(probed.damage, "the file ends inside its mdat box");
    EXPECT_EQ(CheckM4b(probed, book.speechSeconds, 3, 3),
              "the M4B is damaged: the file ends inside its mdat box");
}

TEST(M4bProbeRun, SaysWhyAFileThatIsNoM4bCannotBeRead) {
    test::TempDir dir;
    const std::string text = dir.write("notes.m4b", "just some words, no audio");
    PosixProcessRunner runner;
    StopSignal stop;
    M4bProbe probed;
    // A text file and a missing file both make ffprobe exit with status 1, and the message names
    // the path; the same probed serves both.
    for (const std::string& path : {text, dir.file("missing.m4b")}) {
        SCOPED_TRACE(path);
        const std::string failed =
            ProbeM4b(path, runner, stop, dir.file("probe-errors.txt"), probed).why();
        EXPECT_EQ(failed.rfind("ffprobe exited with status 1: ", 0), 0u) << failed;
        EXPECT_NE(failed.find(path), std::string::npos) << failed;
    }
}

struct CheckCase {
    const char* name;
    void (*change)(M4bProbe&);
    int chapters;
    std::string reason;
};

TEST(M4bCheck, PassesAWholeM4bAsLongAsTheSpeechAndSaysWhatIsWrongOtherwise) {
    // 4.5 seconds of speech in three pieces and three chapters.
    const double speech = 4.5;
    // The longest M4B that passes: the speech plus one slack for each of 3 pieces.
    static const double kMost = speech + 3 * kAacSlackSecondsPerPiece;
    M4bProbe whole;
    whole.read = true;
    whole.audioCodec = "aac";
    whole.seconds = 4.6;
    whole.chapters = {{"a", 0, 1}, {"b", 1, 3}, {"c", 3, 4.6}};
    whole.chapterTrack = true;
    whole.neroChapters = true;
    // Each case changes one field of a copy of whole; 4.6 s lies between 4.5 s and kMost.
    const std::vector<CheckCase> cases = {
        {"within the slack", [](M4bProbe&) {}, 3, ""},
        {"exactly the speech", [](M4bProbe& p) { p.seconds = 4.5; }, 3, ""},
        {"at the slack's end", [](M4bProbe& p) { p.seconds = kMost - 0.001; }, 3, ""},
        {"shorter than the speech", [](M4bProbe& p) { p.seconds = 4.49; }, 3,
         "the M4B lasts 4.49 seconds but the speech lasts 4.50 seconds"},
        {"longer than the slack", [](M4bProbe& p) { p.seconds = kMost + 0.01; }, 3,
         "the M4B lasts 4.79 seconds but the speech lasts 4.50 seconds"},
        {"no audio", [](M4bProbe& p) { p.audioCodec.clear(); }, 3, "the M4B holds no audio"},
        {"other audio", [](M4bProbe& p) { p.audioCodec = "mp3"; }, 3,
         "the M4B holds mp3 audio, not AAC"},
        {"unreadable report", [](M4bProbe& p) { p.read = false; }, 3,
         "ffprobe cannot read the M4B"},
        {"cut short", [](M4bProbe& p) { p.damage = "the file ends inside its mdat box"; }, 3,
         "the M4B is damaged: the file ends inside its mdat box"},
        {"a chapter lost", [](M4bProbe& p) { p.chapters.pop_back(); }, 3,
         "the M4B holds 2 chapters where 3 were written"},
        {"no chapter track", [](M4bProbe& p) { p.chapterTrack = false; }, 3,
         "the M4B has no chapter track"},
        {"no Nero chapter list", [](M4bProbe& p) { p.neroChapters = false; }, 3,
         "the M4B has no Nero chapter list"},
        {"a title read back otherwise", [](M4bProbe& p) { p.chapters[1].title = "x"; }, 3,
         "the M4B's chapter 2 reads back as \"x\" where \"b\" was written"},
        {"no chapters asked for and none there",
         [](M4bProbe& p) {
             p.chapters.clear();
             p.chapterTrack = false;
             p.neroChapters = false;
         },
         0, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        M4bProbe probed = whole;
        c.change(probed);
        const std::vector<std::string> titles =
            c.chapters > 0 ? std::vector<std::string>{"a", "b", "c"} : std::vector<std::string>{};
        EXPECT_EQ(CheckM4b(probed, speech, 3, c.chapters, titles), c.reason);
    }
}

}  // namespace
}  // namespace quillon
