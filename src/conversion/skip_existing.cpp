#include "conversion/skip_existing.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "audio/audio_tags.h"
#include "conversion/output_paths.h"
#include "core/input_file.h"
#include "core/path_names.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

bool whole(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

// True when the file exists and was written after the document last changed.
bool written(const std::string& documentPath, const std::string& path) {
    std::error_code ec;
    if (!whole(path)) return false;
    const auto written = fs::last_write_time(path, ec);
    if (ec) return false;
    const auto changed = fs::last_write_time(documentPath, ec);
    return !ec && written > changed;
}

// True when the audio speaks the document as it is now. Its tag keeps what the
// document was when its words were read; an audio without that (made by an
// earlier version) is judged by its time, written after the document last
// changed. Asked-for subtitles must be there, written with it.
bool upToDate(const std::string& documentPath, const std::string& audioPath,
              const BatchSettings& settings) {
    if (!whole(audioPath)) return false;
    const SubtitleFormat* subtitles = settings.subtitles;
    const std::string subtitlePath =
        subtitles != nullptr ? RemoveExtension(audioPath) + "." + subtitles->name : "";
    const std::optional<std::string> kept = settings.format->readSourceState(audioPath);
    if (!kept) {
        return written(documentPath, audioPath) &&
               (subtitles == nullptr || written(documentPath, subtitlePath));
    }
    const std::optional<FileIdentity> now = IdentityOf(documentPath);
    if (!now || *kept != SourceStateOf(*now)) return false;
    if (subtitles == nullptr) return true;
    std::error_code ec;
    return whole(subtitlePath) &&
           fs::last_write_time(subtitlePath, ec) >= fs::last_write_time(audioPath, ec) && !ec;
}

}  // namespace

std::vector<std::string> BatchOutputPaths(const std::vector<std::string>& documents,
                                          const BatchSettings& settings) {
    std::set<std::string> claimed;
    std::vector<std::string> named;
    for (const std::string& document : documents)
        named.push_back(ClaimOutputPath(OutputPathFor(document, settings), claimed));
    return named;
}

std::set<size_t> UpToDateDocuments(const std::vector<std::string>& documents,
                                   const BatchSettings& settings,
                                   const std::vector<std::string>& named) {
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t k = 0; k < documents.size(); ++k)
        groups[OutputPathFor(documents[k], settings)].push_back(k);
    std::set<size_t> skipped;
    for (const auto& [path, members] : groups) {
        if (std::all_of(members.begin(), members.end(),
                        [&](size_t k) { return upToDate(documents[k], named[k], settings); }))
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

}  // namespace quillon
