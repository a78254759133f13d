#include "cache/piece_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/failure.h"
#include "core/input_file.h"
#include "speech/speech_worker.h"
#include "system/file_helpers.h"
#include "system/places.h"
#include "system/process.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// An entry: this mark, the SHA-256 of everything after it, then the key it
// was kept under (64 hex digits), the seconds of speech (8 bytes), the audio's
// length (8 bytes), the count of the speech's marks (8 bytes), the marks (16
// bytes each) and the audio. The checksum covers the header too, and the key
// tells an entry from another one moved to its name.
constexpr char kMark[8] = {'Q', 'P', 'I', 'E', 'C', 'E', '0', '3'};
constexpr size_t kSumAt = sizeof kMark;
constexpr size_t kKeyAt = kSumAt + 32;
constexpr size_t kKeyBytes = 64;
constexpr size_t kSecondsAt = kKeyAt + kKeyBytes;
constexpr size_t kHeader = kSecondsAt + 8 + 8 + 8;
constexpr size_t kMarkBytes = 16;
// No piece is this long; a larger figure is damage the checksum missed.
constexpr double kMostPieceSeconds = 24 * 3600;
// What a piece's bytes depend on besides the settings the key names: the way
// pieces are spoken and encoded here. Changed whenever that changes.
constexpr char kPieceFormat[] = "quillon piece 2";

std::string sha256(const char* data, size_t size) {
    return QCryptographicHash::hash(QByteArrayView(data, static_cast<qsizetype>(size)),
                                    QCryptographicHash::Sha256)
        .toStdString();
}

// The whole of a file of ours, never read through a link nor from a FIFO.
std::optional<std::string> readOurs(const std::string& path) {
    try {
        return InputFile(path, "the piece", 64 << 20, InputFile::Links::Refuse).ReadAll();
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// A folder of ours: made private if missing, refused when it is a link or
// belongs to someone else.
bool privateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Why the cache's folder is not one of ours, in plain words.
std::string folderProblem(const std::string& path) {
    const std::string named = "the piece cache's folder " + path;
    struct stat st {};
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return named + " cannot be made: " + std::strerror(errno);
    if (::lstat(path.c_str(), &st) != 0) return named + " cannot be used: " + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return named + " is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return named + " is not a folder";
    return named + " belongs to another user";
}

}  // namespace

std::string PieceCacheFolder() {
    std::string base = EnvironmentValue("XDG_CACHE_HOME");
    if (base.empty() || base[0] != '/') base = HomeFolder() + "/.cache";
    return base + "/quillon-converter";
}

PieceCache::PieceCache(std::string folder, std::uintmax_t limitBytes, std::string encoder,
                       std::string speech)
    : folder_(std::move(folder)),
      limit_(limitBytes),
      encoder_(std::move(encoder)),
      speech_(std::move(speech)) {}

std::string PieceCache::KeyOf(const SpeechRequest& speech, const std::string& spokenText) const {
    // Each part with its length before it, so no two lists of parts run together alike.
    std::string parts;
    for (const std::string& part :
         {std::string(kPieceFormat), speech_, encoder_, speech.voiceKey, speech.voiceFiles,
          std::to_string(speech.volume), std::to_string(speech.rate), spokenText})
        parts += std::to_string(part.size()) + ":" + part;
    return QCryptographicHash::hash(
               QByteArrayView(parts.data(), static_cast<qsizetype>(parts.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string PieceCache::entryPath(const std::string& key) const {
    return folder_ + "/" + key.substr(0, 2) + "/" + key;
}

bool PieceCache::ready() const {
    if (folder_.empty() || limit_ == 0) return false;
    // Settled once: entries are read only from a folder no one else can write to.
    if (!ready_) {
        std::error_code ec;
        fs::create_directories(fs::path(folder_).parent_path(), ec);
        ready_ = privateFolder(folder_);
        if (!*ready_) problem_ = folderProblem(folder_);
    }
    return *ready_;
}

void PieceCache::Forget(const std::string& key) const {
    if (key.size() < 2 || !ready()) return;
    struct stat st {};
    const std::string path = entryPath(key);
    if (::lstat(path.c_str(), &st) == 0 && ::unlink(path.c_str()) == 0 && total_)
        *total_ -= std::min<std::uintmax_t>(*total_, static_cast<std::uintmax_t>(st.st_size));
}

std::optional<double> PieceCache::Fetch(const std::string& key, const std::string& audioPath,
                                        std::vector<SpeechMark>* marks) const {
    if (key.size() != kKeyBytes || !ready()) return std::nullopt;
    const std::string path = entryPath(key);
    if (::access(path.c_str(), F_OK) != 0) return std::nullopt;
    const std::optional<std::string> entry = readOurs(path);
    const std::string bytes = entry.value_or("");
    double seconds = 0;
    uint64_t length = 0;
    uint64_t count = 0;
    bool whole = bytes.size() >= kHeader && std::memcmp(bytes.data(), kMark, 8) == 0 &&
                 sha256(bytes.data() + kKeyAt, bytes.size() - kKeyAt) ==
                     std::string_view(bytes).substr(kSumAt, 32) &&
                 std::string_view(bytes).substr(kKeyAt, kKeyBytes) == key;
    if (whole) {
        std::memcpy(&seconds, bytes.data() + kSecondsAt, 8);
        std::memcpy(&length, bytes.data() + kSecondsAt + 8, 8);
        std::memcpy(&count, bytes.data() + kSecondsAt + 16, 8);
        whole = count <= (bytes.size() - kHeader) / kMarkBytes &&
                length == bytes.size() - kHeader - count * kMarkBytes && length > 0 &&
                std::isfinite(seconds) && seconds > 0 && seconds < kMostPieceSeconds;
    }
    if (!whole) {
        // Damaged (cut short, changed, moved): never joined, and out of the way of the next store.
        Forget(key);
        return std::nullopt;
    }
    if (!WriteOwnFile(audioPath, std::string_view(bytes).substr(kHeader + count * kMarkBytes))) {
        ::unlink(audioPath.c_str());
        return std::nullopt;
    }
    if (marks != nullptr) {
        marks->clear();
        for (uint64_t k = 0; k < count; ++k) {
            uint64_t byte = 0;
            SpeechMark mark;
            std::memcpy(&byte, bytes.data() + kHeader + k * kMarkBytes, 8);
            std::memcpy(&mark.sample, bytes.data() + kHeader + k * kMarkBytes + 8, 8);
            mark.byte = static_cast<size_t>(byte);
            marks->push_back(mark);
        }
    }
    // Used now: the last to go when the cache is trimmed.
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    return seconds;
}

void PieceCache::Store(const std::string& key, const std::string& audioPath, double seconds,
                       const std::vector<SpeechMark>& marks) const {
    if (key.size() != kKeyBytes || !(seconds > 0 && seconds < kMostPieceSeconds) || !ready())
        return;
    const std::string folder = folder_ + "/" + key.substr(0, 2);
    if (!privateFolder(folder)) return;
    const std::string audio = readOurs(audioPath).value_or("");
    if (audio.empty()) return;
    std::string entry(kMark, sizeof kMark);
    entry.append(32, '\0');  // the checksum, once the rest is there
    entry += key;
    const uint64_t length = audio.size();
    const uint64_t count = marks.size();
    entry.append(reinterpret_cast<const char*>(&seconds), 8);
    entry.append(reinterpret_cast<const char*>(&length), 8);
    entry.append(reinterpret_cast<const char*>(&count), 8);
    for (const SpeechMark& mark : marks) {
        const uint64_t byte = mark.byte;
        entry.append(reinterpret_cast<const char*>(&byte), 8);
        entry.append(reinterpret_cast<const char*>(&mark.sample), 8);
    }
    entry += audio;
    // One that could never fit would only push out everything else.
    if (entry.size() > limit_) return;
    entry.replace(kSumAt, 32, sha256(entry.data() + kKeyAt, entry.size() - kKeyAt));
    if (!total_) total_ = scan().total;
    std::string temporary = folder + "/.new-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return;
    const bool written = WriteWhole(fd, entry);
    const std::string path = entryPath(key);
    struct stat replaced {};
    const bool had = ::lstat(path.c_str(), &replaced) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return;
    }
    *total_ += entry.size();
    if (had)
        *total_ -= std::min<std::uintmax_t>(*total_, static_cast<std::uintmax_t>(replaced.st_size));
    // The limit holds while a batch runs, not only at its end.
    if (*total_ > limit_) trimTo(limit_ - limit_ / 10);
}

PieceCache::Scan PieceCache::scan() const {
    Scan found;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& sub : fs::directory_iterator(folder_, ec)) {
        if (!sub.is_directory(ec) || sub.is_symlink(ec)) continue;
        for (const auto& file : fs::directory_iterator(sub.path(), ec)) {
            if (!file.is_regular_file(ec) || file.is_symlink(ec)) continue;
            const auto used = file.last_write_time(ec);
            const std::uintmax_t size = file.file_size(ec);
            if (ec) continue;
            // What a writer that died left half made, once no writer can still be at it.
            if (file.path().filename().string().rfind(".new-", 0) == 0) {
                if (now - used > std::chrono::hours(1)) fs::remove(file.path(), ec);
                continue;
            }
            found.entries.push_back({file.path().string(), size, used});
            found.total += size;
        }
    }
    return found;
}

void PieceCache::Trim() const {
    trimTo(limit_);
}

// Below the limit by a margin when trimmed as pieces are kept, so a full cache
// is not listed again for every piece.
void PieceCache::trimTo(std::uintmax_t target) const {
    if (!ready()) return;
    Scan found = scan();
    total_ = found.total;
    if (found.total <= target) return;
    std::sort(found.entries.begin(), found.entries.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    std::error_code ec;
    for (const Entry& entry : found.entries) {
        if (*total_ <= target) break;
        if (fs::remove(entry.path, ec)) *total_ -= entry.size;
    }
}

}  // namespace quillon
