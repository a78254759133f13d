/*
 * Drives the main window's controls with real Qt input and checks what the window shows, what it
 * stores in settings and what it reports through the dialogs double. Most cases get a ready window
 * from started(), find controls by object name with child<>, and read results back through
 * stored(), dialogs.messages() or shown(), and RowCount, RowText or w.List(). A busy state is set
 * first with SetConversionRunning or SetMousePointer, so each refusal is checked against the value
 * that was there before. The drag and row-position helpers sit just above the tests that use them.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "doclist/walk.h"
#include "support/seams.h"
#include "ui/list_view.h"
#include "ui/slider.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// The stored 60 is the value the refused move must fall back to, in the slider, its label and the
// settings.
TEST_F(WindowTest, ASliderMovedDuringAConversionIsRefusedAndReturnsToItsStoredValue) {
    settings.write("Volume Level", "60");
    MainWindow& w = started();
    auto* slider = child<QSlider>("Slider1");
    // Marks the window as converting without starting a batch, so every later slider move must be
    // refused.
    w.SetConversionRunning(true);
    // A page step down while busy must show the refusal text once and leave the slider, the label
    // and the stored value at 60.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"You can not adjust because file is being saved now."});
    EXPECT_EQ(slider->value(), 60);
    EXPECT_EQ(stored("Volume Level"), "60");
    EXPECT_EQ(child<QLabel>("lblVolume")->text(), "Volume Level = 60");
}

// A press on the groove gives a page step and starts an auto-repeat, so a guard that fired per
// step would show several boxes.
TEST_F(WindowTest, AClickOnTheSliderTrackDuringAConversionIsRefusedOnce) {
    settings.write("Speech Rate", "-3");
    MainWindow& w = started();
    w.show();
    auto* slider = child<Slider>("Slider2");
    w.SetConversionRunning(true);
    // On the groove near its right end, away from the handle (the ticks take the
    // lower half): a page step at once, repeated until the release, which the
    // refusal box takes.
    const QPoint track(slider->width() - 4, slider->height() / 4);
    // The press alone must already have raised the refusal, before any repeat step runs.
    QTest::mousePress(slider, Qt::LeftButton, {}, track);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // The repeat's further steps, as its timer would take them while it runs.
    for (int step = 0; step < 8 && slider->repeating(); ++step) {
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"You can not adjust because file is being saved now."});
    EXPECT_EQ(slider->value(), -3);
    EXPECT_EQ(stored("Speech Rate"), "-3");
    // Releasing after the refusal must not raise a second box, so the count stays at 1.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, track);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(WindowTest, ASliderMovedWhenIdleShowsAndStoresItsValue) {
    started();
    auto* rate = child<QSlider>("Slider2");
    // With no stored rate, one Right key step lands on -2, and that value goes straight to the
    // label and the settings.
    QTest::keyClick(rate, Qt::Key_Right);
    EXPECT_EQ(rate->value(), -2);
    EXPECT_EQ(child<QLabel>("lblSpeed")->text(), "Speech Rate = -2");
    EXPECT_EQ(stored("Speech Rate"), "-2");
    // A page step of 5 from -2 gives 3, inside the -10 to 10 range checked below.
    rate->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(stored("Speech Rate"), "3");
    EXPECT_EQ(rate->pageStep(), 5);
    EXPECT_EQ(rate->minimum(), -10);
    EXPECT_EQ(rate->maximum(), 10);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(WindowTest, TheVoiceDropDownListsTheEnginesVoicesAndStoresThePick) {
    settings.write("Combo", "1");
    MainWindow& w = started();
    auto* combo = child<QComboBox>("Combo1");
    // The engine's voices, then the one that picks each document's language.
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), "English (Great Britain)");
    EXPECT_EQ(combo->itemText(2), "French");
    EXPECT_EQ(combo->itemText(3), "Automatic (by document language)");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(w.VoiceIndex(), 1);
    EXPECT_EQ(stored("Combo"), "1");
    // Choosing an entry stores its index at once; no button or close is needed.
    combo->setCurrentIndex(2);
    EXPECT_EQ(stored("Combo"), "2");

    // A fourth engine voice appears only after Refresh List rebuilds the entries. The automatic
    // entry moves to index 4 and the pick at index 2 is kept.
    speech.voices.push_back("Italian");
    child<QPushButton>("PushButton8")->click();
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(4), "Automatic (by document language)");
    EXPECT_EQ(combo->currentIndex(), 2);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // rfind with start 0 is a starts-with check: the refresh reports through one message that
    // opens with "Done." and two carriage returns.
    EXPECT_EQ(dialogs.messages()[0].rfind("Done.\r\r", 0), 0u);
}

TEST_F(WindowTest, AStoredVoiceThatNamesNoEntrySelectsNothingAndStartUpGoesOn) {
    // Each case pairs a stored Combo text with the index that start-up selects. Anything outside 0
    // to 3 selects nothing (-1), "letters" gives 0, "1.5" gives 2, and a number past the int range
    // gives -1.
    struct Case {
        const char* stored;
        int selected;
    };
    // Three voices are installed; the fourth entry is the automatic one.
    const Case cases[] = {{"-2", -1},     {"-1", -1}, {"4", -1},          {"99", -1},
                          {"1e99", -1},   {"2", 2},   {"3", 3},           {"0", 0},
                          {"letters", 0}, {"1.5", 2}, {"-2147483649", -1}};
    for (const Case& c : cases) {
        settings.write("Combo", c.stored);
        dialogs.clear();
        // A fresh window for each case, so each start-up reads only its own stored text.
        MainWindow w(services);
        ASSERT_TRUE(w.StartUp()) << c.stored;
        EXPECT_TRUE(dialogs.shown().empty()) << c.stored;
        EXPECT_EQ(w.findChild<QComboBox*>("Combo1")->currentIndex(), c.selected) << c.stored;
        EXPECT_EQ(w.VoiceIndex(), c.selected) << c.stored;
        // Start-up leaves the stored text as written; it does not rewrite it to match the
        // selection.
        EXPECT_EQ(stored("Combo"), c.stored);
    }
}

TEST_F(WindowTest, TheAudioFormatAndSubtitlesAreStoredAndTheBatchTakesThem) {
    MainWindow& w = started();
    EXPECT_EQ(w.AudioFormatName(), "mp3");
    EXPECT_EQ(w.SubtitlesName(), "none");
    child<QComboBox>("Combo2")->setCurrentIndex(1);
    child<QComboBox>("Combo3")->setCurrentIndex(2);
    // Index 1 of Combo2 is stored as the word "m4b" and index 2 of Combo3 as "lrc", not as
    // indexes.
    EXPECT_EQ(stored("Audio Format"), "m4b");
    EXPECT_EQ(stored("Subtitles"), "lrc");
    EXPECT_EQ(w.AudioFormatName(), "m4b");
    EXPECT_EQ(w.SubtitlesName(), "lrc");
    // A new window shows them as stored; a word it does not know gives the first item.
    settings.write("Subtitles", "vtt");
    MainWindow again(services);
    ASSERT_TRUE(again.StartUp());
    EXPECT_EQ(again.AudioFormatName(), "m4b");
    EXPECT_EQ(again.SubtitlesName(), "none");
}

TEST_F(WindowTest, TheOutputOptionsAndFolderBoxAreStoredAsTheyChange) {
    started();
    // Picking Option2 disables the folder frame and its text box, and both options are stored as
    // the words "True" and "False".
    child<QRadioButton>("Option2")->click();
    EXPECT_FALSE(child<QGroupBox>("Frame3")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("Text1")->isEnabled());
    EXPECT_EQ(stored("Option1"), "False");
    EXPECT_EQ(stored("Option2"), "True");
    child<QRadioButton>("Option1")->click();
    // Going back to Option1 enables the browse button again.
    EXPECT_TRUE(child<QPushButton>("PushButton7")->isEnabled());
    EXPECT_EQ(stored("Option1"), "True");

    auto* text1 = child<QLineEdit>("Text1");
    text1->clear();
    // Every keystroke is stored, so the setting holds the text as typed with no confirm step.
    QTest::keyClicks(text1, "/ab");
    EXPECT_EQ(stored("Text1"), "/ab");

    // The chosen folder gets a trailing slash in the box and in Text1, while LastFolderDot keeps
    // it without one.
    dialogs.answerFolder("/srv/music");
    child<QPushButton>("PushButton7")->click();
    EXPECT_EQ(text1->text(), "/srv/music/");
    EXPECT_EQ(stored("Text1"), "/srv/music/");
    EXPECT_EQ(stored("LastFolderDot"), "/srv/music");
}

TEST_F(WindowTest, TheAdviceButtonShowsTheMultitaskingAdvice) {
    started();
    child<QPushButton>("PushButton9")->click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // A starts-with check on the advice text, as with the refresh report.
    EXPECT_EQ(dialogs.messages()[0].rfind("Most Windows software and most software on ", 0), 0u);
}

// Sends only a drag-enter, with no drop, and tells whether the target accepted it; the caller
// keeps the mime data alive.
bool dragAccepted(QWidget* target, QMimeData& data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

TEST_F(WindowTest, TheListTakesDroppedFilesAndRefusesDragsWithoutThem) {
    MainWindow& w = started();
    QWidget* viewport = child<QTreeWidget>("ListView1")->viewport();

    QMimeData text;
    text.setText("just some words");
    // Text with no file URLs must be refused at drag-enter.
    EXPECT_FALSE(dragAccepted(viewport, text));

    const std::string a = dir.write("drop/one.txt", "One.");
    // A name that starts with "~" is still added, and the rows follow the order of the URLs.
    const std::string b = dir.write("drop/~two.txt", "Two.");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                   QUrl::fromLocalFile(QString::fromStdString(b))});
    ASSERT_TRUE(dragAccepted(viewport, files));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_EQ(w.RowCount(), 2);
    EXPECT_EQ(w.RowText(1), a);
    EXPECT_EQ(w.RowText(2), b);
}

TEST_F(WindowTest, ADroppedFoldersSearchReportsItsFailuresAsTheFolderButtonsSearchDoes) {
    MainWindow& w = started();
    const std::string file = dir.write("drop/a/x.txt", "x");
    const std::string a = dir.str() + "/drop/a/";
    // Reading the subfolder's identity fails in a way the walk does not expect.
    WalkFileSystem failing = RealWalkFileSystem();
    // Keeps the real identity function so every folder except the one subfolder is read as usual.
    auto realIdentity = failing.identity;
    failing.identity = [realIdentity, a](const std::string& folder) {
        // Throws only for the subfolder's path written with its trailing slash, so the top folder
        // is read as usual.
        if (folder == a) throw Failure(errors::kInvalidArgument, "Invalid procedure call");
        return realIdentity(folder);
    };
    // Held in seam for the rest of the test, so the drop and the folder button both walk with the
    // failing file system.
    const auto seam = test::Override(SetWalkFileSystemForTesting, &failing);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.str() + "/drop"))});
    QWidget* viewport = child<QTreeWidget>("ListView1")->viewport();
    ASSERT_TRUE(dragAccepted(viewport, files));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_EQ(w.RowCount(), 1);
    std::vector<std::string> dropReports = dialogs.messages();

    dialogs.clear();
    // Answers the folder button's two prompts: the pattern "*" and the same dropped folder.
    dialogs.answerInput("*");
    dialogs.answerFolder(dir.str() + "/drop");
    child<QPushButton>("PushButton4")->click();

    ASSERT_EQ(dropReports.size(), 1u);
    // The drop's single report must carry this location text, and the button's report must match
    // it word for word.
    EXPECT_NE(dropReports[0].find("in Marrowby2021/08/31.AddFolder.GetSubDirectories2016 "),
              std::string::npos)
        << dropReports[0];
    EXPECT_EQ(dropReports, dialogs.messages());
    // The search went on: both added the file.
    ASSERT_EQ(w.RowCount(), 2);
    EXPECT_EQ(w.RowText(1), file);
    EXPECT_EQ(w.RowText(2), file);
}

// Positions are 1-based like RowText, while topLevelItem is 0-based, so position 1 is item 0.
QPoint rowCenter(QTreeWidget* list, int position) {
    return list->visualItemRect(list->topLevelItem(position - 1)).center();
}

TEST_F(WindowTest, DeleteAndDoubleClickRemoveTheSelectedRowUnlessTheWindowIsBusy) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    for (const char* path : {"/d/1.doc", "/d/2.doc", "/d/3.doc", "/d/4.doc"}) w.List().Append(path);
    // Deleting the second row removes /d/2.doc, so /d/3.doc moves up to row 2.
    w.List().Select(2);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(w.RowCount(), 3);
    EXPECT_EQ(w.RowText(2), "/d/3.doc");
    // Any key other than Delete leaves the rows alone.
    QTest::keyClick(list, Qt::Key_A);
    EXPECT_EQ(w.RowCount(), 3);

    // Row 3 is now /d/4.doc; a double-click removes it and leaves /d/3.doc at row 2.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 3));
    EXPECT_EQ(w.RowCount(), 2);
    EXPECT_EQ(w.RowText(2), "/d/3.doc");

    // The hourglass pointer marks the window busy, so Delete and Clear List are both ignored until
    // the default pointer is back.
    w.SetMousePointer(pointer::kHourglass);
    QTest::keyClick(list, Qt::Key_Delete);
    child<QPushButton>("PushButton2")->click();
    EXPECT_EQ(w.RowCount(), 2);
    w.SetMousePointer(pointer::kDefault);
    child<QPushButton>("PushButton2")->click();
    EXPECT_EQ(w.RowCount(), 0);
}

TEST_F(WindowTest, TheListStaysAsItIsWhileABatchConvertsIt) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    for (const char* path : {"/d/1.doc", "/d/2.doc", "/d/3.doc"}) w.List().Append(path);
    QCoreApplication::processEvents();
    // The four buttons that change the list, which must turn off for the whole conversion and on
    // again after it.
    const char* edits[] = {"PushButton3", "PushButton4", "PushButton2", "PushButton5"};
    w.SetConversionRunning(true);
    for (const char* name : edits) EXPECT_FALSE(child<QPushButton>(name)->isEnabled()) << name;
    w.List().Select(2);
    // Delete, Alt+Down and a double-click are each tried while converting; none may change the
    // rows or their order.
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 1));
    ASSERT_EQ(w.RowCount(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(w.RowText(k), "/d/" + std::to_string(k) + ".doc");
    EXPECT_TRUE(dialogs.messages().empty());  // a word by the list, no box

    // Ending the conversion turns the buttons back on and makes Delete remove a row again.
    w.SetConversionRunning(false);
    for (const char* name : edits) EXPECT_TRUE(child<QPushButton>(name)->isEnabled()) << name;
    w.List().Select(2);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(w.RowCount(), 2);
}

TEST_F(WindowTest, AddedRowsLeaveTheFirstNewOneSelectedAndShiftF10OpensTheMenu) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    for (const char* path : {"/d/1.doc", "/d/2.doc", "/d/3.doc"}) w.List().Append(path);
    QCoreApplication::processEvents();
    // The first batch of appends leaves row 1 selected and current.
    EXPECT_EQ(w.List().Selected(), 1);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    for (const char* path : {"/d/4.doc", "/d/5.doc"}) w.List().Append(path);
    QCoreApplication::processEvents();
    // The second batch selects row 4, the first of the new rows, and no other row.
    EXPECT_EQ(w.List().Selected(), 4);
    EXPECT_EQ(list->selectedItems().size(), 1);
    // Alt+Down moves it at once.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    // Alt+Down moved the selected /d/4.doc from row 4 to row 5.
    EXPECT_EQ(w.RowText(5), "/d/4.doc");

    QStringList shown;
    // The menu is read and closed as soon as it is up, so nothing waits on it.
    QTimer closer;
    // Checks for an open popup every 50 ms, because the menu's own loop would keep keyClick from
    // returning until the menu closes.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* action : popup->actions()) shown << action->text();
            popup->close();
        }
    });
    closer.start(50);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    closer.stop();
    // The captions include their "&" shortcut markers.
    EXPECT_EQ(shown, (QStringList{"Move &Up", "Move &Down", "&Remove"}));
}

TEST_F(WindowTest, OnlyTheDeleteKeyRemovesARowNeverTheFullStopOrAnotherKey) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    for (const char* path : {"/d/1.doc", "/d/2.doc", "/d/3.doc"}) w.List().Append(path);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    // The full stop, including the keypad one, and the other keys here must never remove a row.
    const Case keep[] = {
        {Qt::Key_Period, Qt::NoModifier, "full stop"},
        {Qt::Key_Period, Qt::KeypadModifier, "keypad full stop"},
        {Qt::Key_Comma, Qt::NoModifier, "comma"},
        {Qt::Key_Backspace, Qt::NoModifier, "backspace"},
        {Qt::Key_Insert, Qt::NoModifier, "insert"},
        {Qt::Key_N, Qt::NoModifier, "N"},
    };
    // Row 3 is selected again before each key, so every case starts from the same state.
    for (const Case& c : keep) {
        w.List().Select(3);
        QTest::keyClick(list, c.key, c.modifiers);
        EXPECT_EQ(w.RowCount(), 3) << c.name;
    }
    w.List().Select(3);
    // Delete still removes a row when Shift is held.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(w.RowCount(), 2);
    w.List().Select(1);
    // With NumLock off the keypad's full stop is the Delete key.
    QTest::keyClick(list, Qt::Key_Delete, Qt::KeypadModifier);
    ASSERT_EQ(w.RowCount(), 1);
    // Rows 3 and 1 are gone, so /d/2.doc is the only row left.
    EXPECT_EQ(w.RowText(1), "/d/2.doc");
}

// KeyCodeOf gives a key's code, not the character it types. The keypad full stop gives 110 instead
// of the main full stop's 190, Delete gives 46 either way, Shift does not change Z's 90, and keys
// with no code here, such as "(" and "!", give 0.
TEST(ListKeyCodes, QtKeysMapToKeyCodesNotCharacters) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, 46},   {Qt::Key_Delete, Qt::KeypadModifier, 46},
        {Qt::Key_Period, Qt::NoModifier, 190},  {Qt::Key_Period, Qt::KeypadModifier, 110},
        {Qt::Key_A, Qt::NoModifier, 65},        {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_0, Qt::NoModifier, 48},        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_F1, Qt::NoModifier, 112},      {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Left, Qt::NoModifier, 37},     {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_ParenLeft, Qt::NoModifier, 0}, {Qt::Key_Exclam, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        // On failure the Qt key is printed in hex.
        EXPECT_EQ(KeyCodeOf(c.key, c.modifiers), c.code) << std::hex << c.key;
    }
}

TEST_F(WindowTest, AltOrCtrlWithUpOrDownMovesTheSelectedRowAndTheSelectionFollows) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    for (const char* path : {"/d/1.doc", "/d/2.doc", "/d/3.doc"}) w.List().Append(path);
    list->setFocus();
    w.List().Select(1);
    // Alt+Down and then Ctrl+Down each move the row one step, so /d/1.doc goes from row 1 to row 3
    // and the selection and current item follow it.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.RowText(3), "/d/1.doc");
    EXPECT_EQ(w.List().Selected(), 3);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);  // already last: stays
    EXPECT_EQ(w.RowText(3), "/d/1.doc");
    // Alt+Up swaps /d/1.doc with the row above it, and the selection follows to row 2.
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(w.RowText(1), "/d/2.doc");
    EXPECT_EQ(w.RowText(2), "/d/1.doc");
    EXPECT_EQ(w.RowText(3), "/d/3.doc");
    EXPECT_EQ(w.List().Selected(), 2);
    // A plain arrow still only moves the selection.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(w.RowText(2), "/d/1.doc");
    EXPECT_EQ(w.List().Selected(), 3);
}

// Drags row 1 down to the list's bottom edge, one row at a time; how far the
// list scrolled.
int ScrolledByDraggingToTheBottom(QTreeWidget* list) {
    QWidget* viewport = list->viewport();
    list->scrollToTop();
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCenter(list, 1));
    const int bottom = viewport->height() - 3;
    // At most 40 moves, so a list that never scrolls cannot loop forever; it stops early when no
    // row lies under the bottom point.
    for (int step = 0; step < 40; ++step) {
        // The last row in sight under the pointer, near the bottom edge.
        QTreeWidgetItem* item = list->itemAt(QPoint(10, bottom));
        if (item == nullptr) break;
        const QPoint at(10, bottom);
        // The button field is NoButton and LeftButton is in the held buttons, as in a mouse move
        // during a drag.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, bottom));
    // 0 means the list never scrolled during the drag.
    return list->verticalScrollBar()->value();
}

TEST_F(WindowTest, DraggingARowToTheListsEdgeScrollsWhereverTheWindowSits) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    for (int k = 1; k <= 40; ++k) w.List().Append("/d/" + std::to_string(k) + ".doc");
    const QRect screen = w.screen()->availableGeometry();
    // One pass with the window at the top of the screen and one with it at the bottom, so edge
    // scrolling cannot depend on the window's position.
    for (const int top : {screen.top(), screen.bottom() - w.frameGeometry().height()}) {
        w.move(screen.left(), top);
        QApplication::processEvents();
        // Refilled before each pass, because the previous drag moved row 1 away.
        w.List().Clear();
        for (int k = 1; k <= 40; ++k) w.List().Append("/d/" + std::to_string(k) + ".doc");
        EXPECT_GT(ScrolledByDraggingToTheBottom(list), 0) << "window at " << top;
        // The dragged row went down with the pointer.
        EXPECT_NE(w.RowText(1), "/d/1.doc") << "window at " << top;
    }
}

TEST_F(WindowTest, DraggingARowWithTheMouseMovesItsText) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    for (const char* path : {"/d/1.doc", "/d/2.doc", "/d/3.doc"}) w.List().Append(path);
    QWidget* viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCenter(list, 1));
    // With the button held, the pointer passes over rows 2 and 3 in turn before the release on row
    // 3.
    for (int row : {2, 3}) {
        QMouseEvent move(QEvent::MouseMove, rowCenter(list, row),
                         viewport->mapToGlobal(rowCenter(list, row)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCenter(list, 3));
    // Row 1 lands at row 3, the other two move up one, and the selection follows the moved row.
    EXPECT_EQ(w.RowText(1), "/d/2.doc");
    EXPECT_EQ(w.RowText(2), "/d/3.doc");
    EXPECT_EQ(w.RowText(3), "/d/1.doc");
    EXPECT_EQ(w.List().Selected(), 3);
}

}  // namespace
}  // namespace quillon::test
