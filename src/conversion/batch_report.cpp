#include "conversion/batch_report.h"

#include <algorithm>
#include <map>

namespace quillon {

const char* StatusName(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::Converted:
            return "converted";
        case DocumentStatus::Failed:
            return "failed";
        case DocumentStatus::Skipped:
            return "skipped";
        case DocumentStatus::Stopped:
            break;
    }
    return "stopped";
}

std::string AllNotes(const DocumentOutcome& outcome) {
    std::string all = outcome.note;
    for (const std::string& note : outcome.readingNotes) all += (all.empty() ? "" : "; ") + note;
    return all;
}

BatchSummary DoneSummary(const std::vector<std::pair<std::string, std::string>>& failures,
                         int documents, const std::string& audio) {
    BatchSummary summary;
    summary.paragraphs.push_back({kDone, {}});
    if (failures.empty()) return summary;
    summary.paragraphs.push_back(
        {"No " + audio + " file was made for " + std::to_string(failures.size()) + " of " +
             std::to_string(documents) + (documents == 1 ? " document:" : " documents:"),
         {}});
    // Documents that failed for the same reason are listed together under it,
    // in the order their reasons first came.
    std::vector<std::string> reasons;
    std::map<std::string, std::vector<std::string>> paths;
    for (const auto& [path, reason] : failures) {
        auto& under = paths[reason];
        if (under.empty()) reasons.push_back(reason);
        under.push_back(path);
    }
    ReportParagraph list;
    for (const std::string& reason : reasons) {
        const auto& under = paths[reason];
        if (under.size() == 1) {
            list.listed.push_back({under.front() + ": " + reason});
            continue;
        }
        list.listed.push_back(
            {reason + " \u2014 " + std::to_string(under.size()) + " documents:", false});
        for (const std::string& path : under) list.listed.push_back({"    " + path});
    }
    summary.paragraphs.push_back(std::move(list));
    return summary;
}

std::string DoneMessage(const std::vector<std::pair<std::string, std::string>>& failures,
                        int documents, const std::string& audio) {
    return SummaryText(DoneSummary(failures, documents, audio));
}

BatchSummary StoppedSummary(const std::vector<std::string>& rows,
                            const std::vector<bool>& converted,
                            const std::vector<std::string>& reasons) {
    const std::string of = " of " + std::to_string(rows.size());
    ReportParagraph done, failed, left;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool reason = i < reasons.size() && !reasons[i].empty();
        if (converted[i])
            done.listed.push_back({rows[i]});
        else if (reason)
            failed.listed.push_back({rows[i] + ": " + reasons[i]});
        else
            left.listed.push_back({rows[i]});
    }
    done.heading = "Converted: " + std::to_string(done.listed.size()) + of;
    failed.heading = "Failed: " + std::to_string(failed.listed.size()) + of;
    left.heading = "Not converted: " + std::to_string(left.listed.size()) + of;
    BatchSummary summary;
    summary.paragraphs.push_back({"Stopped.", {}});
    summary.paragraphs.push_back(std::move(done));
    if (!failed.listed.empty()) summary.paragraphs.push_back(std::move(failed));
    summary.paragraphs.push_back(std::move(left));
    return summary;
}

std::string StoppedMessage(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                           const std::vector<std::string>& reasons) {
    return SummaryText(StoppedSummary(rows, converted, reasons));
}

std::string CacheNote(const BatchOutcome& outcome) {
    if (outcome.cacheProblem.empty()) return "";
    return "the piece cache was not used: " + outcome.cacheProblem;
}

std::string SandboxNote(const BatchOutcome& outcome) {
    if (outcome.sandboxProblem.empty()) return "";
    return "the word processor runs without its sandbox: " + outcome.sandboxProblem;
}

BatchSummary SummarizeBatch(const BatchOutcome& outcome) {
    if (!outcome.refusal.empty()) return {{{outcome.refusal, {}}}};
    BatchSummary summary;
    if (outcome.stopped) {
        std::vector<std::string> rows, reasons;
        std::vector<bool> converted;
        for (const DocumentOutcome& d : outcome.documents) {
            rows.push_back(d.document);
            converted.push_back(d.status == DocumentStatus::Converted ||
                                d.status == DocumentStatus::Skipped);
            reasons.push_back(d.status == DocumentStatus::Failed ? d.reason : "");
        }
        summary = StoppedSummary(rows, converted, reasons);
    } else {
        std::vector<std::pair<std::string, std::string>> failures;
        for (const DocumentOutcome& d : outcome.documents) {
            if (d.status == DocumentStatus::Failed) failures.emplace_back(d.document, d.reason);
        }
        summary =
            DoneSummary(failures, static_cast<int>(outcome.documents.size()), outcome.format->noun);
    }
    ReportParagraph voices{"Not spoken in a voice of their own language:", {}};
    ReportParagraph reading{"Notes on how they were read:", {}};
    for (const DocumentOutcome& d : outcome.documents) {
        if (!d.note.empty()) voices.listed.push_back({d.document + ": " + d.note});
        for (const std::string& note : d.readingNotes)
            reading.listed.push_back({d.document + ": " + note});
    }
    for (ReportParagraph* notes : {&voices, &reading}) {
        if (!notes->listed.empty()) summary.paragraphs.push_back(std::move(*notes));
    }
    if (!outcome.sandboxProblem.empty()) {
        summary.paragraphs.push_back(
            {"The word processor ran without its sandbox: " + outcome.sandboxProblem + ".", {}});
    }
    if (!outcome.cacheProblem.empty()) {
        summary.paragraphs.push_back(
            {"No piece was kept for later runs: " + outcome.cacheProblem + ".", {}});
    }
    return summary;
}

std::string SummaryText(const BatchSummary& summary) {
    std::string text;
    for (const ReportParagraph& paragraph : summary.paragraphs) {
        if (!text.empty()) text += "\r\n\r\n";
        std::string lines = paragraph.heading;
        for (const ReportLine& line : paragraph.listed)
            lines += (lines.empty() ? "" : "\r\n") + line.text;
        text += lines;
    }
    return text;
}

std::string BatchReport(const BatchOutcome& outcome) {
    return SummaryText(SummarizeBatch(outcome));
}

std::string SameFileMessage(const std::string& documentPath, const std::string& audio) {
    return "Skipped: the " + audio + " file would replace the document itself." +
           std::string("\r\n\r\n") + documentPath;
}

}  // namespace quillon
