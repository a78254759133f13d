#include "conversion/chunking.h"

#include <QChar>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "conversion/lexicon.h"
#include "conversion/plain_forms.h"
#include "conversion/services.h"
#include "conversion/spoken_forms.h"
#include "core/codepage.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/input_file.h"
#include "core/path_names.h"
#include "core/report_locations.h"
#include "system/event_pump.h"
#include "system/file_helpers.h"

namespace quillon {

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr size_t kYieldEvery = 16 * 1024;
constexpr size_t kLexiconHold = 256 * 1024;
constexpr char kEntity[] = "&#xa0;";
constexpr size_t kEntityLength = sizeof kEntity - 1;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kRightQuote = 0x2019;
constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char32_t kMinusSign = 0x2212;
constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

// Signs the speech engines say as words in the voice's own language.
bool isSpokenSign(char32_t c) {
    switch (c) {
        case U'%':
        case U'$':
        case U'&':
        case U'+':
        case U'=':
        case U'€':
        case U'£':
        case U'¥':
        case U'¢':
        case U'°':
        case U'§':
        case U'−':
        case U'×':
        case U'÷':
        case U'±':
        case U'‰':
            return true;
        default:
            return false;
    }
}

// The sentence and clause marks of other scripts, as the ones the speech
// engines pause at; those of scripts written without spaces get one after.
const char* sentenceMarkFor(char32_t c) {
    switch (c) {
        case U'。':
        case U'．':
        case U'｡':
            return ". ";
        case U'！':
            return "! ";
        case U'？':
            return "? ";
        case U'、':
        case U'，':
        case U'､':
        case U'：':
            return ", ";
        case U'；':
            return "; ";
        case U'،':
            return ",";
        case U'؛':
            return ";";
        case U'؟':
            return "?";
        case U'।':
        case U'॥':
        case U'።':
        case U'։':
        case U'۔':
            return ".";
        default:
            return nullptr;
    }
}

void appendUtf8(std::vector<char>& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    const std::string bytes = EncodeUtf8(cp);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// What an ASCII character is to the filter.
enum class Kind : unsigned char { Other, Letter, Number, Punctuation, Apostrophe, Sign };

const std::array<Kind, 128>& asciiKinds() {
    static const std::array<Kind, 128> table = [] {
        std::array<Kind, 128> t{};
        for (int c = 0; c < 128; ++c) {
            Kind k = Kind::Other;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) k = Kind::Letter;
            if (c >= '0' && c <= '9') k = Kind::Number;
            if (c == ' ' || c == '.' || c == ',' || c == '?' || c == '!' || c == ';')
                k = Kind::Punctuation;
            if (c == '\'') k = Kind::Apostrophe;
            if (isSpokenSign(static_cast<char32_t>(c))) k = Kind::Sign;
            t[static_cast<size_t>(c)] = k;
        }
        return t;
    }();
    return table;
}

// The filter over one line's characters, in order: letters and digits of every
// script and the combining marks that belong to them stay, so do the space and
// . , ? ! ; an apostrophe between two letters, and the signs the engines say
// (% $ € & + = ° ...; a hyphen before a number is a minus). Other scripts'
// sentence and clause marks become these, a colon after a word a comma, and a
// soft hyphen nothing; every other character becomes one space.
class LineFilter {
  public:
    explicit LineFilter(std::vector<char>& out) : out_(out) {}

    void put(char32_t c) {
        if (hyphen_) {
            hyphen_ = false;
            const bool number = c < 128 ? asciiKinds()[c] == Kind::Number : QChar::isNumber(c);
            if (number) {
                appendUtf8(out_, kMinusSign);
            } else {
                out_.push_back(' ');
            }
            last_ = Kind::Other;
        }
        if (apostrophe_ != 0) {
            const char32_t held = apostrophe_;
            apostrophe_ = 0;
            const bool letterFollows =
                c < 128 ? asciiKinds()[c] == Kind::Letter : QChar::isLetter(c);
            if (letterFollows) {
                appendUtf8(out_, held);
            } else {
                out_.push_back(' ');
                last_ = Kind::Other;
            }
        }
        if (c < 128) {
            const Kind k = asciiKinds()[c];
            if (k == Kind::Apostrophe && last_ == Kind::Letter) {
                apostrophe_ = c;
                return;
            }
            if (c == '-' && last_ == Kind::Other) {
                hyphen_ = true;  // a minus when a number follows
                return;
            }
            if (c == ':' && last_ == Kind::Letter) {
                out_.push_back(',');
                last_ = Kind::Other;
                return;
            }
            const bool kept =
                k == Kind::Letter || k == Kind::Number || k == Kind::Punctuation || k == Kind::Sign;
            out_.push_back(kept ? static_cast<char>(c) : ' ');
            last_ = k == Kind::Letter || k == Kind::Number ? k : Kind::Other;
            return;
        }
        if (c == kSoftHyphen) return;  // only where a word may break: not a sound
        if (const char* mark = sentenceMarkFor(c)) {
            for (const char* m = mark; *m != 0; ++m) out_.push_back(*m);
            last_ = Kind::Other;
            return;
        }
        if ((c == kZeroWidthNonJoiner || c == kZeroWidthJoiner) && last_ == Kind::Letter) {
            appendUtf8(out_, c);  // inside a word of Persian or an Indian script
            return;
        }
        if (isSpokenSign(c)) {
            appendUtf8(out_, c);
            last_ = Kind::Other;
            return;
        }
        if (c == kRightQuote && last_ == Kind::Letter) {
            apostrophe_ = c;
        } else if (QChar::isLetter(c)) {
            appendUtf8(out_, c);
            last_ = Kind::Letter;
        } else if (QChar::isNumber(c)) {
            appendUtf8(out_, c);
            last_ = Kind::Number;
        } else if (last_ != Kind::Other && QChar::isMark(c)) {
            // An accent or vowel sign on the letter before it is part of that letter.
            appendUtf8(out_, c);
        } else {
            out_.push_back(' ');
            last_ = Kind::Other;
        }
    }

    // The line ends: an apostrophe still waiting has no letter after it.
    void endLine() {
        if (apostrophe_ != 0 || hyphen_) out_.push_back(' ');
        apostrophe_ = 0;
        hyphen_ = false;
        last_ = Kind::Other;
    }

  private:
    std::vector<char>& out_;
    Kind last_ = Kind::Other;
    char32_t apostrophe_ = 0;
    bool hyphen_ = false;
};

// Streams the input's lines into chunk files without ever holding a whole line:
// the entity is removed across block borders, CR LF and LF end a line, and a
// character cut by a block border is put together again.
class Cutter {
  public:
    Cutter(int lineLimit, long sizeLimit, const std::string& stem, const Lexicon& lexicon,
           const std::string& language, Trap& trap)
        : lineLimit_(lineLimit),
          sizeLimit_(sizeLimit),
          stem_(stem),
          lexicon_(lexicon),
          language_(language),
          spokenForms_(HasSpokenForms(language)),
          trap_(trap) {}

    void openChunk() {
        out_ = std::make_unique<std::ofstream>(stem_ + ChunkNumber(chunk_) + ".txt",
                                               std::ios::binary | std::ios::trunc);
        if (!*out_) {
            out_.reset();
            throw Failure(errors::kPathNotFound, "Path not found");
        }
    }

    void closeChunk() {
        if (!out_) return;
        write();
        out_->close();
        const bool ok = !out_->fail();
        out_.reset();
        if (!ok) throw Failure(errors::kDeviceIoError, "Device I/O error");
    }

    void feed(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const char c = data[i];
            inLine_ = true;
            if (pendingCr_) {
                pendingCr_ = false;
                if (c == '\n') {
                    endLine(true);
                    continue;
                }
                take('\r');
            }
            if (c == '\n') {
                flushPartial();
                endLine(true);
            } else if (c == '\r') {
                flushPartial();
                pendingCr_ = true;
            } else if (c == kEntity[matched_]) {
                if (++matched_ == kEntityLength) matched_ = 0;  // the entity is dropped
            } else {
                flushPartial();
                if (c == kEntity[0]) {
                    matched_ = 1;
                } else {
                    take(c);
                }
            }
        }
    }

    void finish() {
        if (pendingCr_) take('\r');
        pendingCr_ = false;
        flushPartial();
        if (inLine_) endLine(false);
    }

    int chunk() const { return chunk_; }

  private:
    void flushPartial() {
        for (size_t k = 0; k < matched_; ++k) take(kEntity[k]);
        matched_ = 0;
    }

    void take(char c) {
        decoder_.put(static_cast<unsigned char>(c), [this](char32_t cp) { put(cp); });
    }

    // One character of the line. With a pronunciation list or spoken forms the
    // line is held until it ends (a very long one in pieces cut at a blank), as
    // both work on whole words.
    void put(char32_t c) {
        if (atStart_) {
            atStart_ = false;
            if (c == kByteOrderMark) return;  // marks the encoding, not text
        }
        if (const auto plain = PlainFormForSpeech(c)) {
            for (const char32_t p : *plain) hold(p);
        } else {
            hold(c);
        }
    }

    void hold(char32_t c) {
        if (lexicon_.empty() && !spokenForms_) {
            filter(c);
            return;
        }
        line_ += c;
        if (line_.size() >= kLexiconHold) {
            const size_t blank = line_.find_last_of(U" \t");
            const size_t cut = blank == std::u32string::npos ? line_.size() : blank + 1;
            speak(line_.substr(0, cut));
            line_.erase(0, cut);
        }
    }

    void flushLine() {
        if (line_.empty()) return;
        speak(line_);
        line_.clear();
    }

    // The user's pronunciations first, so they win over the spoken forms.
    void speak(const std::u32string& text) {
        std::u32string said = lexicon_.empty() ? text : ApplyLexicon(text, lexicon_);
        if (spokenForms_) {
            const bool blankAfter = !said.empty() && (said.back() == U' ' || said.back() == U'\t');
            said = DecodeUtf8(SpokenForms(EncodeUtf8(said), language_));
            if (blankAfter) said += U' ';  // a held piece's last word stays apart from the next
        }
        for (const char32_t c : said) filter(c);
    }

    // One character, filtered. The capitals stay: the engines tell "US" from
    // "us" and read roman numerals by them.
    void filter(char32_t c) {
        filter_.put(c);
        ++size_;
        if (buffer_.size() >= kBlock) write();
    }

    void write() {
        if (buffer_.empty()) return;
        trap_.step(140, [&] {
            if (!out_)
                throw Failure(errors::kObjectNotSet,
                              "Object variable or With block variable not set");
            out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        });
        buffer_.clear();
    }

    // A line break stays one line break: the last word of a paragraph and the
    // first of the next stay apart, and the speech knows where a paragraph ends.
    void endLine(bool lineBreak) {
        inLine_ = false;
        decoder_.finish([this](char32_t cp) { put(cp); });
        flushLine();
        filter_.endLine();
        if (lineBreak) {
            buffer_.push_back('\n');
            ++size_;
        }
        write();
        ++j_;
        if (j_ < lineLimit_ && size_ < sizeLimit_) return;
        trap_.step(148, [&] {
            if (chunk_ >= 32767) throw Failure(errors::kOverflow, "Overflow");
            ++chunk_;
        });
        trap_.step(150, [&] { closeChunk(); });
        trap_.step(156, [&] { openChunk(); });
        j_ = 1;
        size_ = 0;
    }

    int lineLimit_;
    long sizeLimit_;
    std::string stem_;
    const Lexicon& lexicon_;
    std::string language_;
    bool spokenForms_;
    Trap& trap_;
    std::unique_ptr<std::ofstream> out_;
    std::vector<char> buffer_;
    LineFilter filter_{buffer_};
    std::u32string line_;
    Utf8Decoder decoder_;
    bool atStart_ = true;
    int chunk_ = 1;
    int j_ = 1;
    long size_ = 0;
    size_t matched_ = 0;
    bool pendingCr_ = false;
    bool inLine_ = false;
};

}  // namespace

int ChunkLineLimit(int rate) {
    return rate < 0 ? rate * 125 + 1300 : 1300;
}
int ChunkSizeLimitKB(int rate) {
    return rate < 0 ? rate * 45 + 500 : 500;
}

std::string CleanText(const std::string& text) {
    std::vector<char> out;
    out.reserve(text.size());
    LineFilter filter(out);
    Utf8Decoder decoder;
    auto put = [&](char32_t c) { filter.put(c); };
    for (const char c : text) decoder.put(static_cast<unsigned char>(c), put);
    decoder.finish(put);
    filter.endLine();
    return std::string(out.begin(), out.end());
}

int CutIntoChunks(const std::string& path, int speechRate, const std::string& pronunciationList,
                  const std::string& language, Dialogs& dialogs) {
    Trap trap(dialogs, ReportLocation(where::kCutIntoChunks));
    int rate = 0;
    trap.step(100, [&] { rate = speechRate; });
    const int lineLimit = ChunkLineLimit(rate);
    const long sizeLimit = static_cast<long>(ChunkSizeLimitKB(rate)) * 1024;

    std::ifstream in;
    const bool opened = trap.step(120, [&] {
        // The saved text is a child's: never read through a link or from a FIFO.
        std::optional<InputFile> text;
        try {
            text.emplace(path, "the text", kAnySize, InputFile::Links::Refuse);
        } catch (const Failure&) {
            throw Failure(errors::kFileNotFound, "File not found");
        }
        in.open(text->Path(), std::ios::binary);
        if (!in) throw Failure(errors::kFileNotFound, "File not found");
    });
    // The user's pronunciations, applied to each line before the filter. A list
    // that cannot be read leaves the text as it is; its front end says why.
    Lexicon lexicon;
    if (Trap::guard([&] { lexicon = ReadLexiconFile(pronunciationList); })) lexicon = {};
    Cutter cutter(lineLimit, sizeLimit, RemoveExtension(path), lexicon, language, trap);
    trap.step(130, [&] { cutter.openChunk(); });

    // An input that cannot be read is taken as ended rather than failing forever.
    if (opened) {
        std::vector<char> block(kBlock);
        size_t sinceYield = 0;
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const auto got = static_cast<size_t>(in.gcount());
            for (size_t at = 0; at < got; at += kYieldEvery) {
                const size_t n = std::min(kYieldEvery, got - at);
                trap.step(138, [&] { cutter.feed(block.data() + at, n); });
                sinceYield += n;
                if (sinceYield >= kYieldEvery) {
                    YieldEvents();
                    sinceYield = 0;
                }
            }
        }
        trap.step(138, [&] { cutter.finish(); });
    }
    trap.step(168, [&] { cutter.closeChunk(); });
    trap.step(172, [&] { in.close(); });
    trap.step(176, [&] { DeleteFileQuietly(path); });
    return cutter.chunk();
}

}  // namespace quillon
