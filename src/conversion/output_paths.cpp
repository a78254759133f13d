#include "conversion/output_paths.h"

#include <QString>
#include <filesystem>

#include "core/codepage.h"
#include "core/path_names.h"
#include "core/text.h"
#include "system/file_helpers.h"

namespace quillon {

std::string OutputPathFor(const std::string& documentPath, const BatchSettings& settings) {
    const std::string name =
        RemoveExtension(FileNameOf(documentPath)) + "." + settings.format->name;
    const std::string folder =
        settings.place == OutputPlace::IntoFolder ? settings.folder : FolderOf(documentPath);
    return CleanPath(folder + "/" + name);
}

std::string ClaimOutputPath(const std::string& path, std::set<std::string>& claimed) {
    // Names that differ only in case are one file on FAT, exFAT and NTFS (a USB
    // stick), so they count as one name wherever the MP3s are written.
    // A name that is not UTF-8 has no letters to fold: its bytes are the name.
    auto key = [](const std::string& p) {
        const std::filesystem::path normal = std::filesystem::path(p).lexically_normal();
        if (!IsValidUtf8(normal.filename().string())) return normal.string();
        const QString name = QString::fromStdString(normal.filename().string());
        return (normal.parent_path() /
                name.toCaseFolded().normalized(QString::NormalizationForm_C).toStdString())
            .string();
    };
    std::string candidate = path;
    const std::string folder = FolderOf(path);
    const std::string name = FileNameOf(path);
    const std::string stem = RemoveExtension(name);
    const std::string extension = name.substr(stem.size());
    for (int n = 2; claimed.count(key(candidate)) != 0; ++n) {
        const std::string number = " (" + std::to_string(n) + ")";
        // A name already at the longest a folder allows gives up the end of its stem.
        size_t keep = stem.size();
        if (stem.size() + number.size() + extension.size() > 255)
            keep =
                Utf8CharStart(stem, 255 - number.size() - std::min<size_t>(extension.size(), 200));
        candidate = folder + stem.substr(0, keep) + number + extension;
    }
    claimed.insert(key(candidate));
    return candidate;
}

}  // namespace quillon
