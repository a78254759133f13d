/*
 * Turns a batch's outcome into report paragraphs and text. SummarizeBatch chooses between
 * DoneSummary and StoppedSummary, depending on whether the batch was stopped. It then appends
 * voice notes, reading notes, and the sandbox and cache problems. SummaryText flattens any summary
 * into CRLF-separated text. The Message and Note functions wrap these pieces for front ends that
 * want a single string.
 */
#include "conversion/batch_report.h"

#include <algorithm>
#include <map>

#include "core/translation.h"

namespace quillon {

// Stopped shares the fallback return below, which also covers any value outside the listed cases.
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
    // Example: note "a" with reading notes {"b","c"} gives "a; b; c". An empty note gives "b; c".
    for (const std::string& note : outcome.readingNotes) all += (all.empty() ? "" : "; ") + note;
    return all;
}

BatchSummary DoneSummary(const std::vector<std::pair<std::string, std::string>>& failures,
                         int documents, const std::string& audio) {
    BatchSummary summary;
    summary.paragraphs.push_back({Tr("Report", kDone), {}});
    // With no failures, the summary is "Done." alone.
    if (failures.empty()) return summary;
    // TrN picks the singular or plural wording by the documents count. Example: 2 failures among 5
    // documents in MP3 gives "No MP3 file was made for 2 of 5 documents:".
    summary.paragraphs.push_back({Arg(TrN("Report", "No %1 file was made for %2 of %n documents:",
                                          "No %1 file was made for %2 of %n document:", documents),
                                      {audio, std::to_string(failures.size())}),
                                  {}});
    // Documents that failed for the same reason are listed together under it,
    // in the order their reasons first came.
    std::vector<std::string> reasons;
    // The map groups paths by reason, but it sorts its keys. The order shown therefore comes from
    // the reasons vector, which holds each reason where it first appeared.
    std::map<std::string, std::vector<std::string>> paths;
    for (const auto& [path, reason] : failures) {
        auto& under = paths[reason];
        if (under.empty()) reasons.push_back(reason);
        under.push_back(path);
    }
    ReportParagraph list;
    for (const std::string& reason : reasons) {
        const auto& under = paths[reason];
        // A reason shared by no other document stays on one line: "path: reason".
        if (under.size() == 1) {
            list.listed.push_back({under.front() + ": " + reason});
            continue;
        }
        // A shared reason becomes a heading marked as not naming a document, with its paths
        // indented by four spaces below it.
        list.listed.push_back(
            {Arg(TrN("Report", "%1 \u2014 %n documents:", "%1 \u2014 %n document:",
                     static_cast<long long>(under.size())),
                 {reason}),
             false});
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
    const std::string all = std::to_string(rows.size());
    ReportParagraph done, failed, left;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The reasons list may be shorter than rows, and a missing entry counts as no reason.
        // Converted, however, needs an entry for every row.
        const bool reason = i < reasons.size() && !reasons[i].empty();
        if (converted[i])
            done.listed.push_back({rows[i]});
        else if (reason)
            failed.listed.push_back({rows[i] + ": " + reasons[i]});
        else
            left.listed.push_back({rows[i]});
    }
    // Example: 5 rows with 2 converted gives "Converted: 2 of 5".
    done.heading =
        Arg(Tr("Report", "Converted: %1 of %2"), {std::to_string(done.listed.size()), all});
    failed.heading =
        Arg(Tr("Report", "Failed: %1 of %2"), {std::to_string(failed.listed.size()), all});
    left.heading =
        Arg(Tr("Report", "Not converted: %1 of %2"), {std::to_string(left.listed.size()), all});
    BatchSummary summary;
    summary.paragraphs.push_back({Tr("Report", "Stopped."), {}});
    summary.paragraphs.push_back(std::move(done));
    // The Failed paragraph appears only when something failed. Converted and Not converted are
    // shown even when empty.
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
    return Arg(Tr("Report", "the piece cache was not used: %1"), {outcome.cacheProblem});
}

std::string SandboxNote(const BatchOutcome& outcome) {
    if (outcome.sandboxProblem.empty()) return "";
    return Arg(Tr("Report", "the word processor runs without its sandbox: %1"),
               {outcome.sandboxProblem});
}

BatchSummary SummarizeBatch(const BatchOutcome& outcome) {
    // A refusal is stored in English and translated here, and it forms the whole report.
    if (!outcome.refusal.empty()) return {{{Tr("Batch", outcome.refusal.c_str()), {}}}};
    BatchSummary summary;
    if (outcome.stopped) {
        std::vector<std::string> rows, reasons;
        std::vector<bool> converted;
        for (const DocumentOutcome& d : outcome.documents) {
            rows.push_back(d.document);
            // A skipped document counts as converted, because its audio is already in place.
            converted.push_back(d.status == DocumentStatus::Converted ||
                                d.status == DocumentStatus::Skipped);
            // Only failures keep their reasons, so stopped documents fall under "Not converted".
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
    // Notes are gathered from every document's outcome. A heading is dropped when no notes fall
    // under it.
    ReportParagraph voices{Tr("Report", "Not spoken in a voice of their own language:"), {}};
    ReportParagraph reading{Tr("Report", "Notes on how they were read:"), {}};
    for (const DocumentOutcome& d : outcome.documents) {
        if (!d.note.empty()) voices.listed.push_back({d.document + ": " + d.note});
        for (const std::string& note : d.readingNotes)
            reading.listed.push_back({d.document + ": " + note});
    }
    // Voice notes come before reading notes.
    for (ReportParagraph* notes : {&voices, &reading}) {
        if (!notes->listed.empty()) summary.paragraphs.push_back(std::move(*notes));
    }
    if (!outcome.sandboxProblem.empty()) {
        summary.paragraphs.push_back(
            {Arg(Tr("Report", "The word processor ran without its sandbox: %1."),
                 {outcome.sandboxProblem}),
             {}});
    }
    if (!outcome.cacheProblem.empty()) {
        summary.paragraphs.push_back(
            {Arg(Tr("Report", "No piece was kept for later runs: %1."), {outcome.cacheProblem}),
             {}});
    }
    return summary;
}

std::string SummaryText(const BatchSummary& summary) {
    std::string text;
    for (const ReportParagraph& paragraph : summary.paragraphs) {
        // A blank CRLF line separates paragraphs. A paragraph with an empty heading starts
        // directly with its first listed line.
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

// The message comes first, then a blank line, then the document's path on its own line.
std::string SameFileMessage(const std::string& documentPath, const std::string& audio) {
    return Arg(Tr("Report", "Skipped: the %1 file would replace the document itself."), {audio}) +
           "\r\n\r\n" + documentPath;
}

}  // namespace quillon
