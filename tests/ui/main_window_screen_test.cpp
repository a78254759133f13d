/*
 * Checks, on the screen sizes and scales listed in each test, that the main window fits the free
 * screen area and that its scroll area brings each focused control into view. It then checks the
 * end-of-batch report: how EndReportFor turns a batch outcome and the output settings into a
 * title, text, location sentence and folder, and how EndReportDialog lays these out and resizes.
 * The window tests use the WindowTest fixture and skip any case that OnScreen cannot set up. The
 * report box is modal, so a polling timer inspects and closes it from inside its own event loop
 * while the batch is still running.
 */
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "core/identity.h"
#include "ui/end_report_dialog.h"
#include "ui/qt_dialogs.h"
#include "ui/report_box.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// One screen setup: the pixel size and the scale factor as text, passed as given to OnScreen and
// parsed with std::stod for the geometry check.
struct ScreenCase {
    int width, height;
    const char* scale;
};

TEST_F(WindowTest, TheWindowIsWhollyOnTheScreenAtEveryScaleAndScrollsToEachControl) {
    // The last case is a small screen at a fractional scale, where the logical screen comes to 533
    // by 400.
    const ScreenCase cases[] = {{1280, 1024, "1"}, {1280, 1024, "2"}, {800, 600, "1.5"}};
    for (const ScreenCase& c : cases) {
        // A case the fixture cannot set up is skipped rather than failed.
        if (!OnScreen(dir, c.width, c.height, c.scale)) continue;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double scale = std::stod(c.scale);
        // The logical screen size is the pixel size divided by the scale, rounded: 1280 by 1024 at
        // scale 2 gives 640 by 512.
        ASSERT_EQ(screen->geometry().size(),
                  QSize(qRound(c.width / scale), qRound(c.height / scale)));

        MainWindow& w = started();
        w.show();
        // Lets the show and layout events run, so that frameGeometry holds the window's final size
        // and place.
        QCoreApplication::processEvents();
        // Qt's available geometry leaves out areas the desktop reserves, such as panels.
        const QRect free = screen->availableGeometry();
        EXPECT_TRUE(free.contains(w.frameGeometry()))
            << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        const QSize layout = child<QWidget>("ClientArea")->size();
        // Only when the whole client layout fits, with 40 pixels to spare below the free height,
        // must the window match it exactly; on shorter screens the window may be smaller and
        // scroll.
        if (layout.height() < free.height() - 40) {
            EXPECT_EQ(w.size(), layout);  // room for it all: the whole layout, no scroll bar
        }

        // Every control, reached with Tab, is in sight, as much of it as the
        // window can show; the bar at the foot too.
        auto* scroll = child<QScrollArea>("ClientScroll");
        // A control is in sight when its visible part in the viewport is as wide and as tall as
        // the smaller of the control and the viewport. For example, a 300-pixel-tall control in a
        // 200-pixel viewport passes once 200 rows of it show.
        auto inSight = [&](QWidget* control) {
            const QRect view = scroll->viewport()->rect();
            const QRect at(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            const QRect seen = view & at;
            return seen.width() == std::min(at.width(), view.width()) &&
                   seen.height() == std::min(at.height(), view.height());
        };
        // Twenty Tab presses walk the focus chain, and after each one the new focus widget must
        // already have been scrolled into view.
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(inSight(w.focusWidget())) << w.focusWidget()->objectName().toStdString();
        }
        // Scrolling to the very end must reveal the progress bar at the foot of the layout.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        EXPECT_TRUE(inSight(child<QWidget>("ProgressBar1")));
        // A control reached by its letter comes into sight too.
        w.activateWindow();
        // The window is activated first so that the Alt shortcut reaches it.
        QCoreApplication::processEvents();
        // The test expects Alt+M to move the focus to Slider1 and scroll it into view.
        QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
        EXPECT_TRUE(inSight(child<QWidget>("Slider1")));
    }
}

// With the window's real boxes: 40 documents that give no MP3, for two reasons.
TEST_F(WindowTest, AReportOfFortyFailuresOfTwoKindsFitsTheScreenGroupedAndCanBeResized) {
    // At scale 2 the second case leaves a logical screen of 640 by 360, tight for a report of
    // forty entries.
    const ScreenCase cases[] = {{1280, 1024, "1"}, {1280, 720, "2"}};
    for (const ScreenCase& c : cases) {
        if (!OnScreen(dir, c.width, c.height, c.scale)) continue;
        // Real Qt dialogs replace the fixture's recording ones, so the EndReportDialog is actually
        // shown and can be measured.
        QtDialogs boxes;
        Services withBoxes{boxes, settings, speech, word, processes};
        MainWindow w(withBoxes);
        boxes.setOwner(&w);
        ASSERT_TRUE(w.StartUp());
        w.show();
        // Twenty .docx files holding plain text and twenty .txt files of punctuation alone give 40
        // failures with two distinct reasons, twenty of each.
        for (int i = 1; i <= 20; ++i) {
            w.List().Append(
                dir.write("docs/a long name for a document number " + std::to_string(i) + ".docx",
                          "plain words, not a document"));
            w.List().Append(dir.write("docs/blank " + std::to_string(i) + ".txt", " . ; "));
        }

        QRect shown, larger;
        QString title, text, details;
        bool detailsShown = false, warned = false, folderButton = true;
        QTimer watcher;
        // Runs every 10 ms while the batch works. It closes any plain message box and, once the
        // report is the active modal widget, records what it shows, grows it and accepts it.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The fixture's word processor cannot open a file: its reports are closed.
            if (auto* other = qobject_cast<QMessageBox*>(modal)) {
                other->accept();
                return;
            }
            auto* box = qobject_cast<EndReportDialog*>(modal);
            if (box == nullptr) return;
            // One more event pass, so the box's layout has settled before its geometry and texts
            // are read.
            QCoreApplication::processEvents();
            shown = box->frameGeometry();
            title = box->windowTitle();
            text = box->summary()->text();
            details = box->details() != nullptr ? box->details()->toPlainText() : QString();
            detailsShown = box->details() != nullptr && box->details()->isVisible();
            for (QLabel* label : box->findChildren<QLabel*>())
                warned = warned || label->accessibleName() == "Warning";
            folderButton = box->openFolderButton() != nullptr;
            // Grows the box by 50 by 20 and reads its frame again, to show whether the box accepts
            // a larger size.
            box->resize(box->width() + 50, box->height() + 20);
            larger = box->frameGeometry();
            box->accept();
        });
        watcher.start(10);
        // Starts the batch. WaitForBatch returns after the batch ends, by which time the watcher
        // has read and closed the report.
        w.findChild<QPushButton*>("PushButton1")->click();
        WaitForBatch(w);
        watcher.stop();

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(shown)) << shown.width() << "x" << shown.height();
        EXPECT_GT(larger.width(), shown.width());  // the box can be made larger
        // The title names the failure count out of the total, here all 40.
        EXPECT_TRUE(title.endsWith(" - 40 of 40 documents failed")) << title.toStdString();
        EXPECT_TRUE(warned);
        EXPECT_TRUE(text.startsWith("Done.\n\nNo MP3 file was made for 40 of 40 documents:"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("0 of 40 documents were converted")) << text.toStdString();
        EXPECT_TRUE(detailsShown);
        // Two reasons, twenty documents under each.
        EXPECT_EQ(details.count(QString::fromUtf8(" \u2014 20 documents:")), 2)
            << details.toStdString();
        // The .docx files that hold plain text give this reason.
        EXPECT_TRUE(details.contains("not a valid .docx document")) << details.toStdString();
        EXPECT_FALSE(folderButton);  // nothing was converted: no folder to open
    }
}

TEST(EndReportFor, NamesWhereTheMp3sAreAndWhichFolderToOpen) {
    // Builds an outcome from (path stem, status) pairs. Each stem gets .docx for the document, and
    // .mp3 for the audio when converted; each failed one gets the same fixed reason.
    auto outcome = [](std::vector<std::pair<std::string, DocumentStatus>> documents) {
        BatchOutcome o;
        for (const auto& [mp3, status] : documents) {
            DocumentOutcome d;
            d.document = mp3 + ".docx";
            d.audio = status == DocumentStatus::Converted ? mp3 + ".mp3" : "";
            d.status = status;
            d.reason = status == DocumentStatus::Failed ? "no speakable text" : "";
            o.documents.push_back(d);
        }
        return o;
    };
    BatchSettings into;
    into.place = OutputPlace::IntoFolder;
    into.folder = "/home/a/Audiobooks/";
    BatchSettings beside;
    beside.place = OutputPlace::BesideEachDocument;

    // A single converted document gives plain Done text, no warning, the bare application title,
    // and the output folder as the one to open.
    const EndReport one = EndReportFor(outcome({{"/d/One", DocumentStatus::Converted}}), into);
    EXPECT_EQ(one.text, "Done.");
    EXPECT_EQ(one.where, "1 of 1 document was converted; the MP3 file is in /home/a/Audiobooks/.");
    EXPECT_EQ(one.folder, "/home/a/Audiobooks/");
    EXPECT_FALSE(one.warning);
    EXPECT_EQ(one.title, ApplicationTitle());

    // With output beside each document, MP3s that all lie under /d give that folder; one failure
    // adds a warning and a count to the title.
    const EndReport sameFolder = EndReportFor(
        outcome({{"/d/a", DocumentStatus::Converted}, {"/d/b", DocumentStatus::Failed}}), beside);
    EXPECT_EQ(sameFolder.folder, "/d");
    EXPECT_TRUE(sameFolder.warning);
    EXPECT_EQ(sameFolder.title, ApplicationTitle() + " - 1 of 2 documents failed");

    const EndReport twoFolders = EndReportFor(
        outcome({{"/d/a", DocumentStatus::Converted}, {"/e/b", DocumentStatus::Converted}}),
        beside);
    EXPECT_EQ(twoFolders.folder, "");  // no one folder holds them

    // With nothing converted there is no folder, and the where sentence ends right after the
    // count.
    const EndReport none = EndReportFor(outcome({{"/d/a", DocumentStatus::Failed}}), into);
    EXPECT_EQ(none.folder, "");
    EXPECT_EQ(none.where, "0 of 1 document were converted.");

    // Audiobooks are called what they are.
    BatchOutcome books = outcome({{"/d/a", DocumentStatus::Converted},
                                  {"/d/b", DocumentStatus::Converted},
                                  {"/d/c", DocumentStatus::Failed}});
    // Setting the format to m4b changes the file type named in both the where sentence and the
    // failure heading.
    books.format = &AudioFormatNamed("m4b");
    const EndReport m4b = EndReportFor(books, into);
    EXPECT_EQ(m4b.where,
              "2 of 3 documents were converted; the M4B files are in /home/a/Audiobooks/.");
    // The text keeps CRLF line ends, with a blank line between the heading and the list of failed
    // documents with their reasons.
    EXPECT_EQ(m4b.text,
              "Done.\r\n\r\nNo M4B file was made for 1 of 3 documents:\r\n\r\n"
              "/d/c.docx: no speakable text");
}

TEST(EndReportDialog, OpenFolderOpensTheFolderAndTheBoxHasAGripToResizeIt) {
    EndReport report;
    report.title = "t";
    report.text = "Done.";
    report.where = "1 of 1 document was converted; the MP3 file is in /out/.";
    report.folder = "/out/";
    std::string opened;
    // The third argument receives the folder when Open Folder is clicked; the test captures it
    // instead of opening anything.
    EndReportDialog box(report, nullptr, [&](const std::string& folder) { opened = folder; });
    EXPECT_TRUE(box.isSizeGripEnabled());
    // The summary shows the text and the where sentence, separated by a blank line.
    EXPECT_EQ(box.summary()->text().toStdString(),
              "Done.\n\n1 of 1 document was converted; the MP3 file is in /out/.");
    // A report this short gets no details box.
    EXPECT_EQ(box.details(), nullptr);
    ASSERT_NE(box.openFolderButton(), nullptr);
    box.openFolderButton()->click();
    EXPECT_EQ(opened, "/out/");
}

TEST(EndReportDialog, AShortReportGetsAShortBoxWideEnoughForItsPaths) {
    EndReport report;
    report.title = "t";
    const std::string path =
        "/home/alice/Documents/Reports/2026/December/The long quarterly report of the north "
        "office.docx";
    report.text = "Stopped.\r\n\r\nConverted: 1 of 2\r\n" + path +
                  "\r\n\r\nNot converted: 1 of 2\r\n/home/alice/b.docx";
    report.where = "The batch was stopped before the rest; the MP3 file is in /home/alice/out/.";
    EndReportDialog box(report, nullptr, {});
    box.show();
    QLabel* summary = box.summary();
    // The line spacing of the summary's font is the unit for the height bound.
    const int lines = summary->fontMetrics().lineSpacing();
    // Eight lines of text and a button: no taller than twice that.
    EXPECT_LT(box.height(), lines * 8 * 2 + 80) << box.height();
    // The longest line, the path, stands on one line.
    EXPECT_GE(summary->width(),
              summary->fontMetrics().horizontalAdvance(QString::fromStdString(path)));
}

}  // namespace
}  // namespace quillon::test
