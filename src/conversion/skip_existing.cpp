#include "conversion/skip_existing.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "conversion/output_paths.h"
#include "core/path_names.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// True when the MP3 exists and was written after the document last changed.
bool written(const std::string& documentPath, const std::string& mp3Path) {
    std::error_code ec;
    if (!fs::is_regular_file(mp3Path, ec) || fs::file_size(mp3Path, ec) == 0 || ec) return false;
    const auto written = fs::last_write_time(mp3Path, ec);
    if (ec) return false;
    const auto changed = fs::last_write_time(documentPath, ec);
    return !ec && written > changed;
}

// The same of its subtitles too, when they are asked for: a document spoken
// before without them is spoken again.
bool upToDate(const std::string& documentPath, const std::string& audioPath,
              SubtitleFormat subtitles) {
    if (!written(documentPath, audioPath)) return false;
    return subtitles == SubtitleFormat::None ||
           written(documentPath, RemoveExtension(audioPath) + "." + SubtitleExtension(subtitles));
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
                        [&](size_t k) {
                            return upToDate(documents[k], named[k], settings.subtitles);
                        }))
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
