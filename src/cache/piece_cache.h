#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "speech/speech_engine.h"

// Encoded pieces kept between runs: a piece's MP3 is a pure function of its
// text, the speech engine and voice, the volume and rate, and the encoder, so a
// stopped book resumes where it stopped and an edited one speaks only what
// changed.
namespace quillon {

struct SpeechRequest;

// The folder the window and the command line share:
// $XDG_CACHE_HOME/quillon-converter, else ~/.cache/quillon-converter.
std::string PieceCacheFolder();

class PieceCache {
  public:
    // A cache in `folder`, made (private to the user) on first use, holding at
    // most `limitBytes` once trimmed. `encoder` names the encoder and its
    // settings and version (EncoderIdentity); `speech` the engines' versions
    // (SpeechEnginesIdentity).
    PieceCache(std::string folder, std::uintmax_t limitBytes, std::string encoder,
               std::string speech);

    // The key of a piece: a SHA-256 of everything its bytes depend on.
    std::string KeyOf(const SpeechRequest& speech, const std::string& spokenText) const;

    // Writes the piece kept under `key` to `audioPath` and gives the seconds of
    // speech it holds, and its speech's marks to `marks` when given; nothing
    // when there is none, or it is damaged (then it is removed, never used).
    std::optional<double> Fetch(const std::string& key, const std::string& audioPath,
                                std::vector<SpeechMark>* marks = nullptr) const;

    // Keeps the piece at `audioPath` under `key`, with its speech's marks;
    // written whole under a name of its own and renamed, so no reader sees it
    // half written. Failing to keep one costs nothing but its reuse.
    void Store(const std::string& key, const std::string& audioPath, double seconds,
               const std::vector<SpeechMark>& marks = {}) const;

    // Removes the entry kept under `key`: its piece proved wrong.
    void Forget(const std::string& key) const;

    // Drops the least recently used entries until the cache is within its
    // limit. Keeping pieces trims too, so the limit holds during a batch.
    void Trim() const;

    const std::string& Folder() const { return folder_; }
    // Why the cache could not be used (its folder is a link, someone else's,
    // cannot be made); empty when it could, or was not tried.
    const std::string& Problem() const { return problem_; }

  private:
    struct Entry {
        std::string path;
        std::uintmax_t size;
        std::filesystem::file_time_type used;
    };
    struct Scan {
        std::vector<Entry> entries;
        std::uintmax_t total = 0;
    };
    std::string entryPath(const std::string& key) const;
    bool ready() const;
    Scan scan() const;
    void trimTo(std::uintmax_t target) const;

    std::string folder_;
    mutable std::optional<bool> ready_;  // the folder is a private one of ours
    mutable std::string problem_;
    mutable std::optional<std::uintmax_t> total_;  // the entries' bytes, once counted
    std::uintmax_t limit_;
    std::string encoder_;
    std::string speech_;
};

}  // namespace quillon
