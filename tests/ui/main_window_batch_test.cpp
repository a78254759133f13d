#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "conversion/batch.h"
#include "conversion/batch_report.h"
#include "ui/end_report_dialog.h"
#include "ui/qt_dialogs.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

TEST_F(WindowTest, NoWordProcessorEndsTheProgramAtStartUp) {
    word.missing = true;
    EXPECT_FALSE(window().StartUp());
    ASSERT_EQ(dialogs.messages().size(), 1u);
}

using RealBatchTest = RealProgramsTest;

bool IsMp3(const std::string& bytes) {
    if (bytes.size() < 3) return false;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    return bytes.rfind("ID3", 0) == 0 || (b0 == 0xFF && (b1 & 0xE0) == 0xE0);
}

TEST_F(RealBatchTest, TheStartButtonTurnsTwoDocumentsIntoTwoMp3sAndSaysDone) {
    writeTwoDocuments();

    MainWindow w(real);
    ASSERT_TRUE(w.StartUp());
    ASSERT_GT(w.findChild<QComboBox*>("Combo1")->count(), 0);
    w.show();
    w.List().Append(first);
    w.List().Append(second);

    // What the window shows while the batch runs, seen from the yields.
    std::vector<std::string> barTexts;
    bool runningSeen = false, busySeen = false;
    std::string stopCaption;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (barTexts.empty() || barTexts.back() != w.ProgressText())
            barTexts.push_back(w.ProgressText());
        if (w.ConversionRunning() && !runningSeen) {
            // The window stays live: the start button has become the stop button,
            // a test speech does nothing, and a slider refuses its change.
            runningSeen = true;
            stopCaption =
                PlainCaption(w.findChild<QPushButton*>("PushButton1")->text()).toStdString();
            w.findChild<QPushButton*>("PushButton14")->click();
            w.findChild<QSlider*>("Slider2")->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        busySeen = busySeen || w.MousePointer() == pointer::kHourglass;
    });
    watcher.start(0);
    std::string barAtDone;
    dialogs.onMessage = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.text == "Done.") barAtDone = w.ProgressText();
    };

    w.findChild<QPushButton*>("PushButton1")->click();
    WaitForBatch(w);
    watcher.stop();

    EXPECT_EQ(
        dialogs.messages(),
        (std::vector<std::string>{"You can not adjust because file is being saved now.", "Done."}));
    EXPECT_EQ(w.Rate(), -3);
    for (const char* name : {"out/first.mp3", "out/second.mp3"}) {
        const std::string bytes = ReadBytes(dir.file(name));
        EXPECT_GT(bytes.size(), 1000u) << name;
        EXPECT_TRUE(IsMp3(bytes)) << name;
    }
    EXPECT_TRUE(runningSeen);
    EXPECT_EQ(stopCaption, "Stop Converting");
    EXPECT_EQ(PlainCaption(w.findChild<QPushButton*>("PushButton1")->text()),
              "Start Converting To MP3");
    EXPECT_TRUE(busySeen);
    bool processingShown = false, readingFirst = false;
    for (const std::string& text : barTexts) {
        // While the documents are read, before any is processed, the bar says so.
        readingFirst = readingFirst || (!processingShown && text == "Reading documents\u2026");
        processingShown = processingShown || text.rfind("Processing", 0) == 0;
    }
    EXPECT_TRUE(processingShown);
    EXPECT_TRUE(readingFirst);
    EXPECT_EQ(barAtDone, "Progress Bar");
    // Once the report is closed, the bar says how the batch ended.
    EXPECT_EQ(w.ProgressText(), "Done: 2 of 2 documents were converted.");
    EXPECT_EQ(w.ProgressValue(), 0);
    EXPECT_FALSE(w.ConversionRunning());
    EXPECT_EQ(w.MousePointer(), pointer::kDefault);
}

TEST_F(RealBatchTest, ADocumentThatCrashesTheSpeechEngineFailsAloneAndTheWindowStays) {
    writeTwoDocuments();
    // Letters and apostrophes that make espeak-ng 1.51 abort.
    std::string crash;
    for (int k = 0; k < 220; ++k) crash += "s'";
    const std::string middle = dir.write("docs/middle.txt", crash + "\n");

    MainWindow w(real);
    ASSERT_TRUE(w.StartUp());
    w.show();
    w.List().Append(first);
    w.List().Append(middle);
    w.List().Append(second);
    w.findChild<QPushButton*>("PushButton1")->click();
    WaitForBatch(w);

    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back(),
              DoneMessage({{middle,
                            "the speech engine crashed (signal 6, Aborted) while speaking part 1: "
                            "\"S's's's's's's's's's's's's's's's's's's's'\u2026\""}},
                          3));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first.mp3", "second.mp3"}));
    for (const char* name : {"out/first.mp3", "out/second.mp3"})
        EXPECT_TRUE(IsMp3(ReadBytes(dir.file(name)))) << name;
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.List().Count(), 3);
    EXPECT_FALSE(w.ConversionRunning());
}

TEST_F(RealBatchTest, AnUnreadableBookGivesItsReasonOnceAndTheReport) {
    writeTwoDocuments();
    // A book by its name and first bytes, cut short inside.
    const std::string book = dir.write("docs/broken.pdf", "%PDF-1.7\n1 0 obj\n<<");
    MainWindow w(real);
    ASSERT_TRUE(w.StartUp());
    w.show();
    w.List().Append(first);
    w.List().Append(book);
    w.findChild<QPushButton*>("PushButton1")->click();
    WaitForBatch(w);

    ASSERT_EQ(dialogs.messages().size(), 2u) << dialogs.messages().back();
    // The reader's words, once, in the error report of the step that failed...
    const std::string reason = "the PDF cannot be read";
    EXPECT_EQ(dialogs.shown()[0].title, "Application Error");
    EXPECT_EQ(dialogs.messages()[0].rfind(reason + "\r\nin ", 0), 0u) << dialogs.messages()[0];
    EXPECT_NE(dialogs.messages()[0].find("Word1.ReturnDocumentString at line 106"),
              std::string::npos)
        << dialogs.messages()[0];
    // ...and in the report of the batch.
    EXPECT_EQ(dialogs.messages()[1], DoneMessage({{book, reason}}, 2));
}

TEST_F(RealBatchTest, ClosingTheWindowMidBatchStopsItLeavesNoPartialMp3AndSaysNothing) {
    writeTwoDocuments();
    const std::string earlier = dir.write("out/first.mp3", "an earlier MP3");

    MainWindow w(real);
    ASSERT_TRUE(w.StartUp());
    w.show();
    w.List().Append(first);
    w.List().Append(second);

    // Closed once the first document's new MP3 file is there: its programs are at work.
    bool closed = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (closed) return;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
            if (entry.path().filename().string().rfind(".first.mp3.", 0) == 0) {
                closed = true;
                w.close();
                return;
            }
        }
    });
    watcher.start(0);
    w.findChild<QPushButton*>("PushButton1")->click();
    WaitForBatch(w);
    watcher.stop();

    EXPECT_TRUE(closed);
    EXPECT_TRUE(dialogs.messages().empty());  // no "Done." and no report while closing
    EXPECT_FALSE(w.ConversionRunning());
    EXPECT_EQ(ReadBytes(earlier), "an earlier MP3");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first.mp3"}));
}

TEST_F(WindowTest, StartNamesTheBadLinesOfThePronunciationListOnceBeforeTheBatch) {
    dir.write("settings/pronunciations.txt", "Nguyen = win\nno equals sign\n");
    started();
    dialogs.clear();
    child<QPushButton>("PushButton1")->click();
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0],
              "Some lines of the pronunciation list were left out; the others apply.\r\n\r\n" +
                  dir.file("settings/pronunciations.txt") +
                  "\r\nline 2: no \"=\" between the written and the spoken form, left out\n");
    EXPECT_EQ(dialogs.messages()[1], "No files added.");
    EXPECT_EQ(window().PronunciationListPath(), dir.file("settings/pronunciations.txt"));
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// Bytes of every file in a folder, hidden ones (a pending MP3) too.
std::uintmax_t bytesIn(const std::filesystem::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::error_code ec;
        const auto size = entry.file_size(ec);
        if (!ec) total += size;
    }
    return total;
}

TEST_F(RealBatchTest, ABoxLeftUpMidBatchDoesNotHoldTheConversionUp) {
    // Many pieces: only a few are spoken ahead of the MP3, so most of it is still
    // to come when its first bytes are there.
    std::string text;
    for (int k = 0; k < 600; ++k) text += "Sentence number " + std::to_string(k) + " is here. ";
    first = dir.write("docs/long.txt", text + "\n");
    std::filesystem::create_directories(dir.path() / "out");
    settings.write("Text1", dir.str() + "/out/");

    MainWindow w(real);
    ASSERT_TRUE(w.StartUp());
    w.show();
    w.List().Append(first);

    // The slider's refusal box stays up, as a user who walked away would leave
    // it, until the MP3 and the bar have moved on, or a minute (a batch held up
    // by the box never gets there); the window's events run meanwhile, as under
    // a box. No fixed wait: on a loaded machine the speech may take its time.
    std::uintmax_t atOpen = 0, atClose = 0;
    std::string barAtOpen, barAtClose;
    dialogs.onMessage = [&](const ScriptedDialogs::Shown& shown) {
        // Read at once: a box shown meanwhile moves what `shown` refers to.
        if (shown.text.rfind("You can not adjust", 0) != 0) return;
        atOpen = bytesIn(dir.path() / "out");
        barAtOpen = w.ProgressText();
        QEventLoop box;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (bytesIn(dir.path() / "out") > atOpen + 10000 && w.ProgressText() != barAtOpen)
                box.quit();
        });
        poll.start(50);
        QTimer::singleShot(60000, &box, &QEventLoop::quit);
        box.exec();
        atClose = bytesIn(dir.path() / "out");
        barAtClose = w.ProgressText();
    };
    bool clicked = false;
    QTimer watcher;
    // Clicked once the speech is under way: the first pieces are in the new MP3.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (clicked || bytesIn(dir.path() / "out") == 0) return;
        clicked = true;
        w.findChild<QSlider*>("Slider2")->triggerAction(QAbstractSlider::SliderPageStepAdd);
    });
    watcher.start(0);
    w.findChild<QPushButton*>("PushButton1")->click();
    WaitForBatch(w);
    watcher.stop();

    ASSERT_TRUE(clicked);
    EXPECT_EQ(
        dialogs.messages(),
        (std::vector<std::string>{"You can not adjust because file is being saved now.", "Done."}));
    // While the box was up the MP3 grew and the bar moved on.
    EXPECT_GT(atClose, atOpen + 10000) << atOpen << " -> " << atClose;
    EXPECT_NE(barAtClose, barAtOpen);
    EXPECT_GT(ReadBytes(dir.file("out/long.mp3")).size(), atClose / 2);
    EXPECT_EQ(w.Rate(), -3);  // the refused change was undone
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// With the window's real message boxes: the batch ends while a slider's refusal
// box is up, and its "Done." waits until that box is closed.
TEST_F(RealBatchTest, TheBatchsReportNeverComesUpOverAnotherBox) {
    writeTwoDocuments();
    QtDialogs boxes;
    Services withBoxes{boxes, settings, *realSpeech, *realWord, *realProcesses};
    MainWindow w(withBoxes);
    boxes.setOwner(&w);
    ASSERT_TRUE(w.StartUp());
    w.show();
    w.List().Append(first);
    w.List().Append(second);

    // Each box as it comes up: its text, how many boxes were up with it, and
    // whether the batch's MP3s were already there. The refusal is left up
    // until the batch is through; every other box is answered at once.
    struct Seen {
        std::string text;
        int boxesUp;
        bool mp3sThere;
    };
    std::vector<Seen> seen;
    QDialog* last = nullptr;
    bool clicked = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!clicked && w.ProgressText().rfind("Processing", 0) == 0) {
            clicked = true;
            // From a timer of its own: a timer does not fire again inside its own
            // handler, and this one must go on to close the boxes.
            QTimer::singleShot(0, [&] {
                w.findChild<QSlider*>("Slider2")->triggerAction(QAbstractSlider::SliderPageStepAdd);
            });
            return;
        }
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        auto* message = qobject_cast<QMessageBox*>(box);
        auto* report = qobject_cast<EndReportDialog*>(box);
        const QString text = message != nullptr  ? message->text()
                             : report != nullptr ? report->summary()->text()
                                                 : QString();
        if (box != last) {
            last = box;
            int up = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                up += qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible();
            seen.push_back(
                {text.toStdString(), up, std::filesystem::exists(dir.file("out/second.mp3"))});
        }
        const bool refusal = text.startsWith("You can not adjust");
        if (!refusal || std::filesystem::exists(dir.file("out/second.mp3"))) box->accept();
    });
    watcher.start(10);
    w.findChild<QPushButton*>("PushButton1")->click();
    WaitForBatch(w);
    watcher.stop();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "You can not adjust because file is being saved now.");
    EXPECT_FALSE(seen[0].mp3sThere);
    EXPECT_EQ(seen[1].text, "Done.\n\n2 of 2 documents were converted; the MP3 files are in " +
                                dir.str() + "/out/.");
    EXPECT_TRUE(seen[1].mp3sThere);  // the batch went on under the refusal
    for (const Seen& s : seen) EXPECT_EQ(s.boxesUp, 1) << s.text;
    EXPECT_FALSE(w.ConversionRunning());
}

}  // namespace
}  // namespace quillon::test
