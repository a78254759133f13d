/*
 * Turns a batch's outcome into the text of its closing report box. ConvertedLine builds the one
 * sentence that says how many documents were converted and where their audio and subtitles went.
 * ReportForDisplay keeps a short summary whole in the text and moves a long one's lists into the
 * details, putting that sentence after the last list's heading. EndReportFor counts the outcomes,
 * chooses the place wording, calls ReportForDisplay and fills in the title, warning flag and
 * folder that the report's Open Folder button uses.
 */
#include "ui/report_box.h"

#include <cstddef>
#include <set>
#include <vector>

#include "audio/subtitle_format.h"
#include "conversion/batch_report.h"
#include "core/identity.h"
#include "core/path_names.h"
#include "core/translation.h"

namespace quillon {

namespace {

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    // An empty vector gives an empty string, and the separator goes only between parts.
    for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : separator) + parts[i];
    return text;
}

}  // namespace

std::string ConvertedLine(int converted, int documents, const std::string& place,
                          const std::string& audio, const std::string& subtitles, bool stopped) {
    // A stopped batch's own lines count the documents already: this says
    // only why the rest were not converted, and where the files are.
    std::string line;
    if (stopped) {
        line = converted == 0
                   ? Tr("Report", "The batch was stopped before a document was converted")
                   : Tr("Report", "The batch was stopped before the rest");
    } else {
        // The verb agrees with the documents converted, the noun with all of them.
        const std::string count = documents == 1
                                      ? TrN("Report", "%n of %1 document were converted",
                                            "%n of %1 document was converted", converted)
                                      : TrN("Report", "%n of %1 documents were converted",
                                            "%n of %1 documents was converted", converted);
        // Five documents with two converted give "2 of 5 documents were converted": the message
        // picks its noun by the total and TrN picks the verb by the count converted.
        line = Arg(count, {std::to_string(documents)});
    }
    // With nothing converted or no place there are no files to point to, so the count stands
    // alone.
    if (converted == 0 || place.empty()) return line + ".";
    const bool one = converted == 1;
    const bool withSubtitles = !subtitles.empty();
    // The files and where they are, by [one file][with subtitles]; %3: "in /home/ana/Audio".
    static const char* const kBeside[2][2] = {
        {QUILLON_TR_NOOP("Report", "the %1 files are beside their documents"),
         QUILLON_TR_NOOP("Report",
                         "the %1 files and their %2 subtitles are beside their documents")},
        {QUILLON_TR_NOOP("Report", "the %1 file is beside its document"),
         QUILLON_TR_NOOP("Report", "the %1 file and its %2 subtitles are beside its document")}};
    static const char* const kIn[2][2] = {
        {QUILLON_TR_NOOP("Report", "the %1 files are %3"),
         QUILLON_TR_NOOP("Report", "the %1 files and their %2 subtitles are %3")},
        {QUILLON_TR_NOOP("Report", "the %1 file is %3"),
         QUILLON_TR_NOOP("Report", "the %1 file and its %2 subtitles are %3")}};
    // The place string is compared with the untranslated constant; one SRT-subtitled file with
    // place "in /out" picks kIn[1][1] and ends "; the MP3 file and its SRT subtitles are in /out."
    const char* where = (place == kBesideTheirDocuments ? kBeside : kIn)[one][withSubtitles];
    return line + "; " + Arg(Tr("Report", where), {audio, subtitles, place}) + ".";
}

ReportBox ReportForDisplay(const BatchSummary& report, int converted, int documents,
                           const std::string& place, const std::string& audio,
                           const std::string& subtitles, bool stopped) {
    size_t listed = 0;  // documents, not the headings of a reason's group
    for (const ReportParagraph& p : report.paragraphs) {
        for (const ReportLine& line : p.listed) listed += line.document;
    }
    // With up to kDocumentsListedInText documents, five, the summary stays whole and the count
    // sentence goes into where; a sixth moves the lists to the details.
    if (listed <= static_cast<size_t>(kDocumentsListedInText))
        return {SummaryText(report), "",
                ConvertedLine(converted, documents, place, audio, subtitles, stopped)};

    std::vector<std::string> text;
    std::vector<std::string> details;
    size_t countAt = 0;  // the count and folder follow the last list's heading
    for (const ReportParagraph& p : report.paragraphs) {
        if (!p.heading.empty()) text.push_back(p.heading);
        if (p.listed.empty()) continue;
        // Points just after this paragraph's heading, so the last listing paragraph's heading
        // wins.
        countAt = text.size();
        // Each listing paragraph is summarized on its own and becomes one block of the details.
        details.push_back(SummaryText({{p}}));
    }
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(countAt),
                ConvertedLine(converted, documents, place, audio, subtitles, stopped) + " " +
                    Tr("Report", "The list is in the details below."));
    // where stays empty because the text already carries the count sentence.
    return {join(text, "\r\n\r\n"), join(details, "\r\n\r\n"), ""};
}

EndReport EndReportFor(const BatchOutcome& outcome, const BatchSettings& settings) {
    int converted = 0, failed = 0;
    std::set<std::string> folders;
    for (const DocumentOutcome& d : outcome.documents) {
        // Skipped documents count as converted, and their audio folders are collected like the
        // others.
        if (d.status == DocumentStatus::Converted || d.status == DocumentStatus::Skipped) {
            ++converted;
            folders.insert(WithoutTrailingSlashes(FolderOf(d.audio)));
        }
        // Adds one for each failed document.
        failed += d.status == DocumentStatus::Failed;
    }
    const int documents = static_cast<int>(outcome.documents.size());
    const bool intoFolder = settings.place == OutputPlace::IntoFolder;
    const ReportBox box = ReportForDisplay(
        SummarizeBatch(outcome), converted, documents,
        intoFolder ? Arg(Tr("Report", "in %1"), {settings.folder}) : kBesideTheirDocuments,
        outcome.format->noun, settings.subtitles != nullptr ? settings.subtitles->choice : "",
        outcome.stopped);
    EndReport report;
    report.text = box.text;
    report.details = box.details;
    report.where = box.where;
    report.warning = failed > 0;
    report.title = ApplicationTitle();
    // Two of seven failing gives the program's title followed by " - 2 of 7 documents failed", the
    // plural chosen by the total.
    if (failed > 0) {
        report.title += " - " + Arg(TrN("Report", "%1 of %n documents failed",
                                        "%1 of %n document failed", documents),
                                    {std::to_string(failed)});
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
