/*
 * Tests how a batch's end is reported. Summaries become a message box's text and details, failures
 * of one reason are grouped, the converted line names the output files, and a desktop notification
 * is sent only after a long batch. Failures builds any number of failed documents sharing one
 * reason, and TextLines counts non-blank lines. Cases can then check how long the details are
 * without spelling them out.
 */
#include "ui/report_box.h"

#include <gtest/gtest.h>

#include "conversion/batch.h"
#include "conversion/batch_report.h"
#include "ui/desktop_notification.h"

namespace quillon {
namespace {

// The documents are named /d/1.doc to /d/count.doc, all with the same reason, so they group under
// one heading.
std::vector<std::pair<std::string, std::string>> Failures(int count) {
    std::vector<std::pair<std::string, std::string>> failures;
    for (int i = 1; i <= count; ++i)
        failures.emplace_back("/d/" + std::to_string(i) + ".doc", "no speakable text");
    return failures;
}

// Lines with text in them.
int TextLines(const std::string& text) {
    int lines = 0;
    size_t start = 0;
    // The text is split at each "\r\n", and the last piece runs to the end. start moves two past
    // each separator, and the loop stops once start passes the size. For "a\r\n\r\nb" the pieces
    // are "a", "" and "b", giving 2; for empty text the result is 0.
    for (size_t end = text.find("\r\n"); start <= text.size(); end = text.find("\r\n", start)) {
        if (end == std::string::npos) end = text.size();
        // Only pieces with at least one character count, so the blank lines between sections are
        // not counted.
        lines += end > start;
        start = end + 2;
    }
    return lines;
}

TEST(ReportForDisplay, AShortReportIsShownAsItIsAndALongListGoesToTheDetails) {
    // The expected text of this case shows the extra paragraph added after the converted line,
    // separated by a blank line.
    BatchSummary withoutSandbox = DoneSummary(Failures(40), 41);
    withoutSandbox.paragraphs.push_back(
        {"The word processor ran without its sandbox: no bwrap.", {}});
    struct Case {
        const char* name;
        BatchSummary report;
        int converted, documents;
        std::string text;  // as the box shows it
        int detailLines;   // lines of its details
    };
    // Five failures are spelled out in the text and leave no details. Forty move to the details,
    // giving 41 lines: one reason heading and forty documents. The stopped case gives 8 lines, two
    // headings and six documents; nothing converted gives 7.
    const Case cases[] = {
        {"all converted", DoneSummary({}, 3), 3, 3, "Done.", 0},
        {"five failures", DoneSummary(Failures(5), 8), 3, 8, DoneMessage(Failures(5), 8), 0},
        {"forty failures", DoneSummary(Failures(40), 50), 10, 50,
         "Done.\r\n\r\nNo MP3 file was made for 40 of 50 documents:\r\n\r\n10 of 50 documents "
         "were converted; the MP3 files are in /out/. The list is in the details below.",
         41},  // the forty under their one reason
        {"forty failures and no sandbox", withoutSandbox, 1, 41,
         "Done.\r\n\r\nNo MP3 file was made for 40 of 41 documents:\r\n\r\n1 of 41 documents "
         "was converted; the MP3 file is in /out/. The list is in the details below.\r\n\r\n"
         "The word processor ran without its sandbox: no bwrap.",
         41},
        {"nothing converted", DoneSummary(Failures(6), 6), 0, 6,
         "Done.\r\n\r\nNo MP3 file was made for 6 of 6 documents:\r\n\r\n0 of 6 documents were "
         "converted. The list is in the details below.",
         7},
        {"stopped",
         StoppedSummary({"/d/a", "/d/b", "/d/c", "/d/d", "/d/e", "/d/f"},
                        {true, true, false, false, false, false}),
         2, 6,
         "Stopped.\r\n\r\nConverted: 2 of 6\r\n\r\nNot converted: 4 of 6\r\n\r\n2 of 6 "
         "documents were converted; the MP3 files are in /out/. The list is in the details "
         "below.",
         8},
    };
    for (const Case& c : cases) {
        // The place phrase "in /out/" ends the converted line, as the expected texts show.
        const ReportBox box = ReportForDisplay(c.report, c.converted, c.documents, "in /out/");
        EXPECT_EQ(box.text, c.text) << c.name;
        EXPECT_EQ(TextLines(box.details), c.detailLines) << c.name << ": " << box.details;
    }
}

TEST(ReportForDisplay, TheDetailsKeepEveryListedDocumentUnderItsHeading) {
    const ReportBox stopped =
        ReportForDisplay(StoppedSummary({"/d/a", "/d/b", "/d/c", "/d/d", "/d/e", "/d/f"},
                                        {true, false, false, false, false, false}),
                         1, 6, "beside their documents");
    // The converted and not-converted lists each follow their count heading, with a blank line
    // between the two.
    EXPECT_EQ(stopped.details,
              "Converted: 1 of 6\r\n/d/a\r\n\r\nNot converted: 5 of 6\r\n/d/b\r\n/d/c\r\n/d/d\r\n"
              "/d/e\r\n/d/f");
    // With one document converted, the line is singular: "file", "its document".
    EXPECT_NE(stopped.text.find("1 of 6 documents was converted; the MP3 file is beside its "
                                "document."),
              std::string::npos)
        << stopped.text;

    const ReportBox done = ReportForDisplay(DoneSummary(Failures(6), 6), 0, 6, "in /out/");
    // rfind at position 0 checks that the details start with the group heading. That heading holds
    // the reason, a dash and the count, with each document indented four spaces below it.
    EXPECT_EQ(done.details.rfind("no speakable text \u2014 6 documents:\r\n    /d/1.doc\r\n", 0),
              0u);
}

TEST(DoneMessage, ListsTheDocumentsOfOneReasonTogetherAndALoneFailureOnItsLine) {
    const std::string sep = " \u2014 ";
    // Three failures of one reason share a heading and an indented list. The single .odt failure
    // goes on its own line as "path: reason", here after the group even though it came second in
    // the input.
    EXPECT_EQ(DoneMessage({{"/d/a.docx", "not a valid .docx document"},
                           {"/d/Notes: draft.odt", "no speakable text"},
                           {"/d/b.docx", "not a valid .docx document"},
                           {"/d/c.docx", "not a valid .docx document"}},
                          9),
              "Done.\r\n\r\nNo MP3 file was made for 4 of 9 documents:\r\n\r\n"
              "not a valid .docx document" +
                  sep +
                  "3 documents:\r\n    /d/a.docx\r\n"
                  "    /d/b.docx\r\n    /d/c.docx\r\n/d/Notes: draft.odt: no speakable text");
    // Grouped, the forty of one reason still count as forty documents, not forty-one lines.
    std::vector<std::pair<std::string, std::string>> forty = Failures(40);
    const ReportBox box = ReportForDisplay(DoneSummary(forty, 40), 0, 40, "in /out/");
    // The count in the sentence comes from the documents given, not from the number of lines in
    // the details.
    EXPECT_NE(box.text.find("0 of 40 documents were converted."), std::string::npos);
    const ReportBox five = ReportForDisplay(DoneSummary(Failures(5), 5), 0, 5, "in /out/");
    // Five failures fit in the text, so the details stay empty.
    EXPECT_TRUE(five.details.empty());
}

TEST(DesktopNotification, OnlyALongBatchEndingInTheBackgroundIsWorthOne) {
    // The threshold is exclusive: exactly kNotifyAfterMilliseconds does not notify. A true second
    // argument prevents a notification however long the batch.
    EXPECT_TRUE(ShouldNotifyOfEnd(kNotifyAfterMilliseconds + 1, false));
    EXPECT_FALSE(ShouldNotifyOfEnd(kNotifyAfterMilliseconds, false));      // a minute or less
    EXPECT_FALSE(ShouldNotifyOfEnd(kNotifyAfterMilliseconds * 10, true));  // the user is there
    BatchOutcome outcome;
    // The total in the sentence is the size of outcome.documents, 15 here.
    outcome.documents.resize(15);
    EXPECT_EQ(ConvertedSentence(12, outcome), "12 of 15 documents were converted.");
}

TEST(DesktopNotification, WithoutASessionBusNothingIsSentAndNothingBreaks) {
    // The old address is kept for the end. isNull tells an unset variable apart from one set to
    // empty, so the variable is restored to its exact earlier state.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // No bus can be reached at this path, so NotifyDesktop has to return false.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillon-test-bus");
    EXPECT_FALSE(NotifyDesktop("Quillon Converter Software", "1 of 1 document was converted."));
    if (bus.isNull()) {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// Per the cases, the wording follows the count (1 gives "file", "its"), and subtitles add "and
// their X subtitles". Zero converted drops the place clause. A stop replaces the count with a stop
// sentence, keeping the place only if something was converted.
TEST(ConvertedLine, NamesTheFilesByTheirFormatAndTheirSubtitlesAndAfterAStopRepeatsNoCount) {
    struct Case {
        int converted, documents;
        std::string place, audio, subtitles;
        bool stopped;
        std::string line;
    };
    const std::vector<Case> cases = {
        {2, 5, "in /out/", "MP3", "", false,
         "2 of 5 documents were converted; the MP3 files are in /out/."},
        {2, 5, "in /out/", "M4B", "SRT", false,
         "2 of 5 documents were converted; the M4B files and their SRT subtitles are in /out/."},
        {1, 1, kBesideTheirDocuments, "MP3", "LRC", false,
         "1 of 1 document was converted; the MP3 file and its LRC subtitles are beside its "
         "document."},
        {1, 1, kBesideTheirDocuments, "M4B", "", false,
         "1 of 1 document was converted; the M4B file is beside its document."},
        {0, 3, "in /out/", "MP3", "SRT", false, "0 of 3 documents were converted."},
        {1, 7, "in /out/", "MP3", "", true,
         "The batch was stopped before the rest; the MP3 file is in /out/."},
        {0, 7, "in /out/", "M4B", "", true,
         "The batch was stopped before a document was converted."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertedLine(c.converted, c.documents, c.place, c.audio, c.subtitles, c.stopped),
                  c.line);
}

}  // namespace
}  // namespace quillon
