#include "conversion/skip_existing.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "conversion/output_paths.h"

namespace quillon {

namespace fs = std::filesystem;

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

}  // namespace quillon
