#include "ui/report_box.h"

#include <cstddef>
#include <set>
#include <vector>

#include "conversion/batch_report.h"
#include "core/identity.h"
#include "core/path_names.h"

namespace quillon {

namespace {

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : separator) + parts[i];
    return text;
}

// One paragraph of the report: a heading line ("Converted: 2 of 9") and the
// documents listed under it. A paragraph that follows a heading ending in ":"
// ("... 40 of 50 documents:") is all list.
struct Paragraph {
    std::string heading;
    std::vector<std::string> listed;
};

std::vector<Paragraph> paragraphs(const std::string& report) {
    std::vector<Paragraph> out;
    for (const std::string& block : split(report, "\r\n\r\n")) {
        std::vector<std::string> lines = split(block, "\r\n");
        Paragraph p;
        const bool listOnly = !out.empty() && out.back().listed.empty() &&
                              !out.back().heading.empty() && out.back().heading.back() == ':';
        if (!listOnly) {
            p.heading = lines.front();
            lines.erase(lines.begin());
        }
        p.listed = std::move(lines);
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

std::string ConvertedLine(int converted, int documents, const std::string& place,
                          const std::string& audio) {
    std::string line = std::to_string(converted) + " of " + std::to_string(documents) +
                       (documents == 1 ? " document " : " documents ") +
                       (converted == 1 ? "was" : "were") + " converted";
    if (converted == 1 && place == kBesideTheirDocuments) {
        line += "; the " + audio + " file is beside its document";
    } else if (converted > 0 && !place.empty()) {
        line +=
            (converted == 1 ? "; the " + audio + " file is " : "; the " + audio + " files are ") +
            place;
    }
    return line + ".";
}

ReportBox ReportForDisplay(const std::string& report, int converted, int documents,
                           const std::string& place, const std::string& audio) {
    const std::vector<Paragraph> parts = paragraphs(report);
    size_t listed = 0;  // documents, not the headings of a reason's group
    for (const Paragraph& p : parts) {
        for (const std::string& line : p.listed) listed += line.empty() || line.back() != ':';
    }
    if (listed <= static_cast<size_t>(kDocumentsListedInText))
        return {report, "", ConvertedLine(converted, documents, place, audio)};

    std::vector<std::string> text;
    std::vector<std::string> details;
    size_t countAt = 0;  // the count and folder follow the last list's heading
    for (const Paragraph& p : parts) {
        if (!p.heading.empty()) text.push_back(p.heading);
        if (p.listed.empty()) continue;
        countAt = text.size();
        std::vector<std::string> lines = p.listed;
        if (!p.heading.empty()) lines.insert(lines.begin(), p.heading);
        details.push_back(join(lines, "\r\n"));
    }
    text.insert(
        text.begin() + static_cast<std::ptrdiff_t>(countAt),
        ConvertedLine(converted, documents, place, audio) + " The list is in the details below.");
    return {join(text, "\r\n\r\n"), join(details, "\r\n\r\n"), ""};
}

EndReport EndReportFor(const BatchOutcome& outcome, const BatchSettings& settings) {
    int converted = 0, failed = 0;
    std::set<std::string> folders;
    for (const DocumentOutcome& d : outcome.documents) {
        if (d.status == DocumentStatus::Converted || d.status == DocumentStatus::Skipped) {
            ++converted;
            folders.insert(WithoutTrailingSlashes(FolderOf(d.mp3)));
        }
        failed += d.status == DocumentStatus::Failed;
    }
    const int documents = static_cast<int>(outcome.documents.size());
    const bool intoFolder = settings.place == OutputPlace::IntoFolder;
    const ReportBox box = ReportForDisplay(
        BatchReport(outcome), converted, documents,
        intoFolder ? "in " + settings.folder : kBesideTheirDocuments, AudioName(outcome.format));
    EndReport report;
    report.text = box.text;
    report.details = box.details;
    report.where = box.where;
    report.warning = failed > 0;
    report.title = ApplicationTitle();
    if (failed > 0) {
        report.title += " - " + std::to_string(failed) + " of " + std::to_string(documents) +
                        (documents == 1 ? " document" : " documents") + " failed";
    }
    if (converted > 0) {
        if (intoFolder) {
            report.folder = settings.folder;
        } else if (folders.size() == 1 && !folders.begin()->empty()) {
            report.folder = *folders.begin();
        }
    }
    return report;
}

}  // namespace quillon
