/*
 * Turns extracted text into numbered chunk files fit for speech. CutTextFileFSO reads the input in
 * 64 KB blocks and hands 16 KB slices to a Cutter, yielding to the event loop between slices. The
 * Cutter drops every "&#xa0;" entity even when it spans slices, then lowercases and filters each
 * byte through a shared 256-entry table. It starts a new chunk file when the line or size limit
 * for the host's rate is reached. CleanText applies the same table without lowercasing.
 */
#include "pipeline/chunking.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/file_helpers.h"
#include "app/services.h"
#include "base/identity.h"
#include "pipeline/paths.h"
#include "platform/event_pump.h"

namespace quillon {

namespace {

// Read block and output buffer size; slices of kYieldEvery bytes are fed between event-loop
// yields.
constexpr size_t kBlock = 64 * 1024;
constexpr size_t kYieldEvery = 16 * 1024;
// The entity is matched byte by byte; kEntityLength leaves out the terminating NUL, so it is 6.
constexpr char kEntity[] = "&#xa0;";
constexpr size_t kEntityLength = sizeof kEntity - 1;

// The byte each Windows-1252 byte becomes: itself when kept, else a space.
const std::array<char, 256>& filterTable() {
    // Built once on first use; any byte outside the kept set, including CR, tab and every byte
    // from 0x80 up, maps to a space, so output length always equals input length.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const bool kept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || c == ' ' || c == '.' || c == ',' ||
                              c == '?' || c == '!' || c == ';';
            t[static_cast<size_t>(c)] = kept ? static_cast<char>(c) : ' ';
        }
        return t;
    }();
    return table;
}

// Lower case, then the filter, for one byte of a line.
char speechByte(unsigned char c) {
    // Lowering first makes the speech text lower case, e.g. 'Q' becomes 'q', though the table
    // alone would keep 'Q'.
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    return filterTable()[c];
}

// Streams the input's lines into chunk files without ever holding a whole line:
// the entity is removed across block borders, CR LF and LF end a line.
class Cutter {
  public:
    Cutter(int lineLimit, long sizeLimit, const std::string& stem, Trap& trap)
        : lineLimit_(lineLimit), sizeLimit_(sizeLimit), stem_(stem), trap_(trap) {}

    // Truncates or creates "<stem>NNN.txt" for the current chunk_; on failure out_ stays null, so
    // a later write throws the unset-object error instead of writing.
    void openChunk() {
        out_ = std::make_unique<std::ofstream>(stem_ + ChunkNumber(chunk_) + ".txt",
                                               std::ios::binary | std::ios::trunc);
        if (!*out_) {
            out_.reset();
            throw Failure(errors::kPathNotFound, "Path not found");
        }
    }

    // What is buffered is written before closing, so no byte of the chunk is lost; a close failure
    // still drops the stream before throwing, so a second call does nothing.
    void closeChunk() {
        if (!out_) return;
        write();
        out_->close();
        const bool ok = !out_->fail();
        out_.reset();
        if (!ok) throw Failure(57, "Device I/O error");
    }

    void feed(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const char c = data[i];
            // Set for every byte; endLine clears it, so finish ends a last line only when bytes
            // followed the last line end.
            inLine_ = true;
            // A CR held from the previous byte, possibly from the previous slice: with LF it ends
            // one line, otherwise it is emitted (the filter makes it a space) and the current byte
            // is handled as usual.
            if (pendingCr_) {
                pendingCr_ = false;
                if (c == '\n') {
                    endLine();
                    continue;
                }
                emit('\r');
            }
            if (c == '\n') {
                // A partial entity match before a line end is kept as text, e.g. "&#x" then LF
                // emits those three bytes, as space, space, x.
                flushPartial();
                endLine();
            } else if (c == '\r') {
                flushPartial();
                pendingCr_ = true;
            } else if (c == kEntity[matched_]) {
                if (++matched_ == kEntityLength) matched_ = 0;  // the entity is dropped
            } else {
                // The match broke: its bytes go out as text, then an "&" may begin a new match,
                // e.g. "&&#xa0;" keeps the first "&" as a space and drops the entity.
                flushPartial();
                if (c == kEntity[0]) {
                    matched_ = 1;
                } else {
                    emit(c);
                }
            }
        }
    }

    void finish() {
        // A CR at the very end of the input is text, not a line end.
        if (pendingCr_) emit('\r');
        pendingCr_ = false;
        flushPartial();
        if (inLine_) endLine();
    }

    int chunk() const { return chunk_; }

  private:
    // Emits the first matched_ bytes of the entity, which are exactly the bytes swallowed so far.
    void flushPartial() {
        for (size_t k = 0; k < matched_; ++k) emit(kEntity[k]);
        matched_ = 0;
    }

    void emit(char c) {
        buffer_.push_back(speechByte(static_cast<unsigned char>(c)));
        // size_ counts bytes emitted since the chunk began, the measure compared with sizeLimit_.
        ++size_;
        if (buffer_.size() >= kBlock) write();
    }

    void write() {
        if (buffer_.empty()) return;
        trap_.step(140, [&] {
            if (!out_) throw Failure(91, "Object variable or With block variable not set");
            out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        });
        buffer_.clear();
    }

    // No line-end byte is written; line ends only count toward the limits. j_ starts at 1, so with
    // a limit of 1300 the 1299th line end starts a new chunk. Sizes are checked only here, so a
    // chunk can pass sizeLimit_ by up to its last line.
    void endLine() {
        inLine_ = false;
        write();
        ++j_;
        if (j_ < lineLimit_ && size_ < sizeLimit_) return;
        trap_.step(148, [&] {
            // The chunk number stops at 32767; a further cut throws the overflow error instead.
            if (chunk_ >= 32767) throw Failure(errors::kOverflow, "Overflow");
            ++chunk_;
        });
        // The full chunk is closed before the next number's file is opened; when the input ends
        // right after a cut, the new chunk stays empty.
        trap_.step(150, [&] { closeChunk(); });
        trap_.step(156, [&] { openChunk(); });
        j_ = 1;
        size_ = 0;
    }

    int lineLimit_;
    long sizeLimit_;
    std::string stem_;
    Trap& trap_;
    std::unique_ptr<std::ofstream> out_;
    std::vector<char> buffer_;
    // Number of the chunk being written, which after the final closeChunk is also the count of
    // chunk files.
    int chunk_ = 1;
    int j_ = 1;
    long size_ = 0;
    size_t matched_ = 0;
    bool pendingCr_ = false;
    bool inLine_ = false;
};

}  // namespace

// Negative rates shrink chunks: rate -2 gives 1300 - 250 = 1050 lines, and rate -11 gives -75, so
// every line end cuts a chunk.
int ChunkLineLimit(int rate) {
    return rate < 0 ? rate * 125 + 1300 : 1300;
}
// Rate -2 gives 500 - 90 = 410 KB; rates of 0 and above stay at 500 KB.
int ChunkSizeLimitKB(int rate) {
    return rate < 0 ? rate * 45 + 500 : 500;
}

std::string CleanText(const std::string& ansiText) {
    const auto& table = filterTable();
    // Same length as the input, since each byte maps to exactly one byte; unlike the chunk text,
    // nothing is lowercased.
    std::string out(ansiText.size(), ' ');
    for (size_t i = 0; i < ansiText.size(); ++i) {
        out[i] = table[static_cast<unsigned char>(ansiText[i])];
    }
    return out;
}

int CutTextFileFSO(const std::string& path, ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.CutTextFileFSO");
    int rate = 0;
    trap.step(100, [&] { rate = host.Rate(); });
    const int lineLimit = ChunkLineLimit(rate);
    // KB to bytes: 500 becomes 512,000.
    const long sizeLimit = static_cast<long>(ChunkSizeLimitKB(rate)) * 1024;

    std::ifstream in;
    const bool opened = trap.step(120, [&] {
        in.open(path, std::ios::binary);
        if (!in) throw Failure(errors::kFileNotFound, "File not found");
    });
    // Chunk files take the input's path without its extension as their stem.
    Cutter cutter(lineLimit, sizeLimit, RemoveExtension(path), trap);
    // Chunk 1 is opened even when the input did not open, so the run still gets its first chunk
    // file.
    trap.step(130, [&] { cutter.openChunk(); });

    // An input that cannot be read is taken as ended rather than failing forever.
    if (opened) {
        std::vector<char> block(kBlock);
        size_t sinceYield = 0;
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const auto got = static_cast<size_t>(in.gcount());
            // Each block goes to the cutter in slices of at most 16 KB, each its own trapped step,
            // e.g. a 40,000-byte last block feeds 16,384, 16,384 and 7,232 bytes.
            for (size_t at = 0; at < got; at += kYieldEvery) {
                const size_t n = std::min(kYieldEvery, got - at);
                trap.step(138, [&] { cutter.feed(block.data() + at, n); });
                sinceYield += n;
                // Yields after each full slice; bytes of short slices add up until they reach 16
                // KB.
                if (sinceYield >= kYieldEvery) {
                    YieldEvents();
                    sinceYield = 0;
                }
            }
        }
        // Emits a held CR or partial entity and ends an unfinished last line.
        trap.step(138, [&] { cutter.finish(); });
    }
    trap.step(168, [&] { cutter.closeChunk(); });
    trap.step(172, [&] { in.close(); });
    trap.step(176, [&] { DeleteFileQuietly(path); });
    // The last chunk's number, which is also how many chunk files there are.
    return cutter.chunk();
}

}  // namespace quillon
