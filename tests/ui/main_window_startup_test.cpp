/*
 * Checks what MainWindow::StartUp does with the settings store: the defaults on an empty store,
 * restored values, how the two stored options decide whether Frame3 is enabled, and how bad stored
 * values, missing voices and an unusable TEMP folder are reported. It also checks that a style
 * sheet file beside the program is applied, that closing writes nothing, and how the mouse pointer
 * follows the widget under it. One test uses a cursor file built byte by byte by CursorFile. Tests
 * use the WindowTest fixture: started() gives the started window, and dialogs lists the messages
 * shown.
 */
#include <QCloseEvent>
#include <QMouseEvent>

#include "core/error_report.h"
#include "core/identity.h"
#include "system/file_helpers.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

TEST_F(WindowTest, AFirstStartWithAnEmptyStoreShowsTheDefaults) {
    MainWindow& w = started();
    // The window title carries a suffix that the bare application title lacks.
    EXPECT_EQ(w.windowTitle(), "Quillon Converter Software");
    EXPECT_EQ(ApplicationTitle(), "Quillon Converter");
    EXPECT_EQ(child<QSlider>("Slider1")->value(), 100);
    EXPECT_EQ(child<QSlider>("Slider2")->value(), -3);
    EXPECT_EQ(child<QLabel>("lblVolume")->text(), "Volume Level = 100");
    EXPECT_EQ(child<QLabel>("lblSpeed")->text(), "Speech Rate = -3");
    EXPECT_EQ(child<QLineEdit>("Text1")->text().toStdString(), DefaultOutputFolder());
    EXPECT_TRUE(child<QLineEdit>("Text1")->text().endsWith('/'));
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(child<QGroupBox>("Frame3")->isEnabled());
    EXPECT_EQ(w.RowCount(), 0);
    // The pointer starts as the default one, and no dialog of any kind has been shown.
    EXPECT_EQ(w.MousePointer(), pointer::kDefault);
    EXPECT_TRUE(dialogs.shown().empty());
    // Start-up writes what its own changes fire: the folder box and the option.
    EXPECT_EQ(stored("Text1"), DefaultOutputFolder());
    EXPECT_EQ(stored("Option1"), "True");
    EXPECT_EQ(stored("Option2"), "False");
    // Keys that start-up only reads stay unwritten; stored() reports them as (absent).
    EXPECT_EQ(stored("Volume Level"), "(absent)");
    EXPECT_EQ(stored("Combo"), "(absent)");
}

TEST_F(WindowTest, StoredSettingsAreRestored) {
    settings.write("Volume Level", "35");
    settings.write("Speech Rate", "4");
    settings.write("Text1", "/srv/out/");
    settings.write("Combo", "2");
    started();
    EXPECT_EQ(child<QSlider>("Slider1")->value(), 35);
    EXPECT_EQ(child<QLabel>("lblVolume")->text(), "Volume Level = 35");
    EXPECT_EQ(child<QLabel>("lblSpeed")->text(), "Speech Rate = 4");
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), "/srv/out/");
    // The combo's setting is kept under the key Combo, not under the widget name Combo1.
    EXPECT_EQ(child<QComboBox>("Combo1")->currentIndex(), 2);
}

TEST_F(WindowTest, TheStoredOptionsDecideWhetherTheFolderCanBeUsed) {
    struct Case {
        const char *option1, *option2;
        bool checked1, checked2, frame3;
    };
    // Each row holds the two stored strings, the expected check states and whether Frame3 is
    // enabled. With both options False neither button is checked and the frame is disabled, so
    // Frame3 follows Option1 alone.
    const Case cases[] = {{"False", "True", false, true, false},
                          {"True", "False", true, false, true},
                          {"False", "False", false, false, false}};
    for (const Case& c : cases) {
        // Each case gets its own store file, so no case sees another's writes.
        TempDir own;
        IniSettingsStore store(own.path() / "settings.ini");
        store.write("Option1", c.option1);
        store.write("Option2", c.option2);
        Services s{dialogs, store, speech, word, processes};
        MainWindow w(s);
        ASSERT_TRUE(w.StartUp());
        EXPECT_EQ(w.findChild<QRadioButton*>("Option1")->isChecked(), c.checked1);
        EXPECT_EQ(w.findChild<QRadioButton*>("Option2")->isChecked(), c.checked2);
        EXPECT_EQ(w.findChild<QGroupBox*>("Frame3")->isEnabled(), c.frame3) << c.option1;
        // Start-up writes the same strings back, leaving the stored options unchanged.
        EXPECT_EQ(store.read("Option1", ""), c.option1);
        EXPECT_EQ(store.read("Option2", ""), c.option2);
    }
}

TEST_F(WindowTest, AStoredValueOutsideASlidersRangeIsReportedAndStartUpGoesOn) {
    // 400 lies beyond the volume slider's range and leads to exactly one error report naming the
    // load routine and a line.
    settings.write("Volume Level", "400");
    started();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].find("in Quillon2021/08/31.Form1.Form_Load at line 134"),
              std::string::npos);
    // The later steps still ran: the rate slider has its default.
    EXPECT_EQ(child<QSlider>("Slider2")->value(), -3);
    // The volume label shows 0, neither the stored 400 nor the default 100.
    EXPECT_EQ(child<QLabel>("lblVolume")->text(), "Volume Level = 0");
}

TEST_F(WindowTest, AStoredOptionThatIsNotABooleanIsReportedOnceAndStartUpGoesOn) {
    settings.write("Option1", "maybe");
    settings.write("Option2", "True");
    started();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // The whole message is the one ErrorReportText builds for a type mismatch in the load routine.
    EXPECT_EQ(dialogs.messages()[0],
              ErrorReportText("Type mismatch", "Quillon2021/08/31.Form1.Form_Load", 148));
    // The steps after it still ran: Option2 restored, Frame3 follows Option1.
    EXPECT_TRUE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(child<QGroupBox>("Frame3")->isEnabled());
}

TEST_F(WindowTest, NoVoicesEndsTheProgramBeforeTheWindowsSettingsAreTouched) {
    // With the speech engine unreachable, StartUp returns false after one message, before any
    // setting is written or the folder box is filled.
    speech.unreachable = true;
    EXPECT_FALSE(window().StartUp());
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{
                  "No voices found within the espeak-ng speech engine's voice packages."});
    for (const char* key : {"Text1", "Option1", "Option2", "Combo", "Volume Level"}) {
        EXPECT_EQ(stored(key), "(absent)") << key;
    }
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), "");
}

TEST_F(WindowTest, AnUnusableTemporaryFolderIsToldAndTheWindowStaysUsable) {
    const std::string notAFolder = dir.write("not-a-folder", "x");
    // TEMP points at a regular file for the scope of this test.
    ScopedEnv temp("TEMP", notAFolder);
    MainWindow& w = started();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].rfind("Software cannot access your TEMP folder.", 0), 0u);
    // After the warning the window still reacts: choosing Option2 disables Frame3, and the pointer
    // is not left busy.
    child<QRadioButton>("Option2")->click();
    EXPECT_FALSE(child<QGroupBox>("Frame3")->isEnabled());
    EXPECT_EQ(w.MousePointer(), pointer::kDefault);
}

TEST_F(WindowTest, ASkinBesideTheProgramIsAppliedAsAStyleSheet) {
    // A file at app/x/o.cjs in the test directory becomes the window's style sheet word for word.
    dir.write("app/x/o.cjs", "QPushButton { color: rgb(1, 2, 3); }");
    started();
    EXPECT_EQ(window().styleSheet(), "QPushButton { color: rgb(1, 2, 3); }");
}

TEST_F(WindowTest, WithASkinTheLabelsShowTheirFramesBackgroundWithoutPatches) {
    dir.write("app/x/o.cjs", "QGroupBox { background-color: rgb(40, 90, 160); }");
    MainWindow& w = started();
    w.show();
    for (const char* frameName : {"Frame1", "Frame4"}) {
        auto* frame = child<QGroupBox>(frameName);
        // Renders the frame to an image, so the pixels under each label can be compared.
        const QImage picture = frame->grab().toImage();
        for (QLabel* label : frame->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->autoFillBackground()) << label->objectName().toStdString();
            // A corner of the label, where no text is drawn.
            const QPoint corner = label->geometry().topLeft() + QPoint(1, 1);
            const QPoint outside = label->geometry().topLeft() - QPoint(1, 0);
            // The label's corner must not show the plain button colour, which would mean it
            // painted its own background over the skin.
            EXPECT_NE(picture.pixelColor(corner), w.palette().color(QPalette::Button))
                << label->objectName().toStdString();
            // It must also match the pixel just left of the label, which lies on the frame's
            // skinned background.
            EXPECT_EQ(picture.pixelColor(corner), picture.pixelColor(outside))
                << label->objectName().toStdString();
        }
    }
    for (const char* option : {"Option1", "Option2"}) {
        EXPECT_FALSE(child<QRadioButton>(option)->autoFillBackground()) << option;
    }
    // When skinned the window fills its own background; the test below shows that without a skin
    // it does not.
    EXPECT_TRUE(w.autoFillBackground());
}

TEST_F(WindowTest, WithoutASkinTheWindowKeepsItsStandardLook) {
    started();
    EXPECT_TRUE(window().styleSheet().isEmpty());
    EXPECT_FALSE(window().autoFillBackground());
}

TEST_F(WindowTest, ClosingTheWindowWritesNothing) {
    MainWindow& w = started();
    // A snapshot of the settings file's bytes after start-up; closing must leave them identical.
    const std::string before = ReadBytes(settings.path().string());
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ReadBytes(settings.path().string()), before);
}

// Sends a mouse move with no buttons straight to the widget, at a point in its own coordinates,
// with the global position derived from that point.
void moveOver(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST_F(WindowTest, ThePointerShowsTheHandOverButtonsAndTheArrowElsewhereUnlessBusy) {
    MainWindow& w = started();
    w.show();
    moveOver(child<QPushButton>("PushButton3"), {5, 5});
    EXPECT_EQ(w.MousePointer(), pointer::kCustom);
    moveOver(child<QGroupBox>("Frame1"), {2, 40});
    EXPECT_EQ(w.MousePointer(), pointer::kDefault);
    moveOver(child<QPushButton>("PushButton10"), {5, 5});
    EXPECT_EQ(w.MousePointer(), pointer::kCustom);
    moveOver(child<QLineEdit>("Text1"), {5, 5});
    EXPECT_EQ(w.MousePointer(), pointer::kDefault);
    moveOver(child<QPushButton>("PushButton14"), {5, 5});
    EXPECT_EQ(w.MousePointer(), pointer::kDefault);  // "Test Speed" leaves it as it was

    // Once the pointer is busy, moving over buttons and frames no longer changes it, and the
    // window's Qt cursor is the wait cursor.
    w.SetMousePointer(pointer::kHourglass);
    moveOver(child<QPushButton>("PushButton1"), {5, 5});
    moveOver(child<QGroupBox>("Frame5"), {2, 40});
    EXPECT_EQ(w.MousePointer(), pointer::kHourglass);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// A 16 x 16 cursor file, 32 bits per pixel, with its hot spot at (hx, hy).
std::string CursorFile(int hx, int hy) {
    std::string bytes;
    // Writes a 16-bit value low byte first; u32 writes two such halves, low half first, so every
    // value in the file is little-endian.
    auto u16 = [&](int v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>((v >> 8) & 0xff);
    };
    auto u32 = [&](int v) {
        u16(v & 0xffff);
        u16((v >> 16) & 0xffff);
    };
    const int pixels = 16 * 16 * 4, mask = 16 * 4, image = 40 + pixels + mask;
    u16(0), u16(2), u16(1);                      // cursor file, one image
    bytes += '\x10', bytes += '\x10', u16(0);    // 16 x 16, no palette
    u16(hx), u16(hy), u32(image), u32(6 + 16);   // hot spot, size, offset
    u32(40), u32(16), u32(32), u16(1), u16(32);  // header: height counts both masks
    u32(0), u32(pixels + mask), u32(0), u32(0), u32(0), u32(0);
    for (int i = 0; i < 16 * 16; ++i) u32(static_cast<int>(0xff203040));
    bytes += std::string(mask, '\0');
    return bytes;
}

TEST_F(WindowTest, TheHandPointerBesideTheProgramShowsOverTheButtons) {
    // The cursor file placed as app/HAND-M.CUR must load as a bitmap cursor that keeps the hot
    // spot written into it.
    dir.write("app/HAND-M.CUR", CursorFile(5, 2));
    MainWindow& w = started();
    w.SetMousePointer(pointer::kCustom);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w.cursor().hotSpot(), QPoint(5, 2));
    w.SetMousePointer(pointer::kDefault);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowTest, WithoutTheHandPointerFileTheCustomPointerIsTheArrow) {
    // Without that file the custom pointer value is still recorded, but the cursor shown falls
    // back to the arrow.
    MainWindow& w = started();
    w.SetMousePointer(pointer::kCustom);
    EXPECT_EQ(w.MousePointer(), pointer::kCustom);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace quillon::test
