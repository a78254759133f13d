/*
 * Checks the main window's fixed layout and its list, font and progress bar settings. kLayout
 * gives each control's container, rectangle in twips and caption. The placement test finds each
 * control by object name, reports the client area as "Form1", converts the twips through px and
 * reads captions through captionOf. The other tests check fonts, the list's columns and row API,
 * and the progress bar's text and range.
 */
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// container is the parent's object name, or "Form1" for the window's client area; a null caption
// means the caption is not checked.
struct Placement {
    const char* name;
    const char* container;
    int left, top, width, height;  // twips
    const char* caption;
};

const Placement kLayout[] = {
    {"ListView1", "Form1", 120, 120, 7800, 2445, nullptr},
    {"PushButton3", "Form1", 120, 2650, 3840, 405, "Add Word Files"},
    {"PushButton4", "Form1", 4080, 2650, 3840, 405, "Add All Word Files In Folder"},
    {"PushButton2", "Form1", 120, 3160, 3840, 405, "Clear List"},
    {"PushButton5", "Form1", 4080, 3160, 3840, 405, "Load Sample/Example Files"},
    {"Frame1", "Form1", 120, 3630, 7800, 1110, "Volume Control"},
    {"Slider1", "Frame1", 240, 315, 7305, 315, nullptr},
    {"lblVolume", "Frame1", 945, 675, 5835, 330, nullptr},
    {"Label3", "Frame1", 7080, 720, 405, 225, "Max."},
    {"Label2", "Frame1", 270, 720, 375, 195, "Min."},
    {"Frame4", "Form1", 120, 4800, 7800, 1110, "Speed of Speech"},
    {"Slider2", "Frame4", 240, 270, 5625, 315, nullptr},
    {"PushButton14", "Frame4", 6120, 270, 1440, 345, "Test Speed"},
    {"lblSpeed", "Frame4", 900, 675, 4275, 330, nullptr},
    {"Label6", "Frame4", 225, 720, 615, 255, "Slow"},
    {"Label5", "Frame4", 5520, 720, 360, 225, "Fast"},
    {"Frame2", "Form1", 120, 5970, 7800, 810, "Voice Used"},
    {"Combo1", "Frame2", 240, 300, 3000, 345, nullptr},
    {"PushButton8", "Frame2", 3360, 300, 1440, 345, "Refresh List"},
    {"PushButton6", "Frame2", 4920, 300, 1320, 345, "Add Voices"},
    {"PushButton10", "Frame2", 6360, 300, 1200, 345, "Add Lang"},
    {"Frame5", "Form1", 120, 6830, 7800, 2235, "Save Option"},
    {"Option1", "Frame5", 240, 300, 3615, 255, "Save results to this folder:"},
    {"Frame3", "Frame5", 480, 510, 6840, 780, ""},
    {"Text1", "Frame3", 240, 300, 5670, 345, nullptr},
    {"PushButton7", "Frame3", 6000, 300, 600, 345, "..."},
    {"Option2", "Frame5", 240, 1410, 3615, 255, "Save results in folder of original file"},
    {"Combo2", "Frame5", 1380, 1770, 2040, 345, nullptr},
    {"Combo3", "Frame5", 4800, 1770, 2040, 345, nullptr},
    {"PushButton1", "Form1", 120, 9180, 7800, 405, "Start Converting To MP3"},
    {"ProgressBar1", "Form1", 120, 9700, 7320, 405, nullptr},
    {"PushButton9", "Form1", 7560, 9700, 360, 405, "?"},
};

// Rounds to the nearest pixel at 15 twips each: 8040 gives 536, and 2445 gives exactly 163.
int px(int twips) {
    return qRound(twips / 15.0);
}

// Buttons and group boxes go through PlainCaption, labels give their raw text, and any other
// widget gives an empty string.
QString captionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return PlainCaption(b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return PlainCaption(g->title());
    return QString();
}

TEST_F(WindowTest, EveryControlSitsInItsContainerAtItsPlaceWithItsCaption) {
    // 8040 by 10230 twips is 536 by 682 pixels, and equal minimum and maximum sizes keep the
    // window from being resized.
    EXPECT_EQ(window().size(), QSize(px(8040), px(10230)));
    EXPECT_EQ(window().minimumSize(), window().maximumSize());
    for (const Placement& p : kLayout) {
        auto* w = child<QWidget>(p.name);
        ASSERT_NE(w, nullptr);
        // The window's own controls sit on its client area.
        QWidget* container = w->parentWidget();
        // Parents other than the client area are compared by their own object name.
        EXPECT_EQ(container == window().findChild<QWidget*>("ClientArea") ? QString("Form1")
                                                                          : container->objectName(),
                  p.container)
            << p.name;
        EXPECT_EQ(w->geometry(), QRect(px(p.left), px(p.top), px(p.width), px(p.height))) << p.name;
        if (p.caption != nullptr) EXPECT_EQ(captionOf(w), QString(p.caption)) << p.name;
    }
}

TEST_F(WindowTest, TheWindowAndItsButtonsUseTheirArialFonts) {
    EXPECT_EQ(window().font().family(), "Arial");
    EXPECT_EQ(window().font().pointSizeF(), 9.0);
    EXPECT_TRUE(window().font().bold());
    for (const char* name : {"PushButton1", "PushButton7", "PushButton14"}) {
        const QFont font = child<QPushButton>(name)->font();
        EXPECT_EQ(font.family(), "Arial") << name;
        // The three named buttons use a larger bold Arial than the window's 9 point.
        EXPECT_EQ(font.pointSizeF(), 11.25) << name;
        EXPECT_TRUE(font.bold()) << name;
    }
}

TEST_F(WindowTest, TheListShowsEachFileNameFirstAndItsFolderBesideItWhileRowsArePaths) {
    MainWindow& w = started();
    w.show();
    auto* list = child<QTreeWidget>("ListView1");
    EXPECT_EQ(list->toolTip(),
              "Drag and drop files here. Double-click item to remove it. Alt+Up and Alt+Down move "
              "it.");
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), " Word File(s)");
    EXPECT_EQ(list->headerItem()->text(1), " Folder");
    // 3600 twips is 240 pixels for the name column.
    EXPECT_EQ(list->columnWidth(0), px(3600));

    // However long the folder, the name is in sight and the folder loses its middle.
    const std::string deep = "/home/someone/" + std::string(300, 'f') + "/Archive 2019";
    // The name goes in column 0, the folder in column 1 and the full path in the tooltip, while
    // RowText still returns the whole path.
    w.List().Append(deep + "/The Lighthouse Keeper's Morning.docx");
    QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(0), "The Lighthouse Keeper's Morning.docx");
    EXPECT_EQ(row->text(1).toStdString(), deep);
    EXPECT_EQ(row->toolTip(0).toStdString(), deep + "/The Lighthouse Keeper's Morning.docx");
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_LE(list->columnWidth(0), list->viewport()->width());
    EXPECT_EQ(w.RowText(1), deep + "/The Lighthouse Keeper's Morning.docx");
    // A name that is not UTF-8 comes back byte for byte.
    w.List().Append("/docs/caf\xe9.odt");
    EXPECT_EQ(w.RowText(2), "/docs/caf\xe9.odt");
    w.List().Clear();

    w.List().Append("/docs/a.docx");
    // Appending the same path twice keeps both rows.
    w.List().Append("/docs/a.docx");
    w.List().Append("/docs/b.odt");
    EXPECT_EQ(w.RowCount(), 3);
    EXPECT_EQ(w.RowText(2), "/docs/a.docx");
    w.List().Select(3);
    EXPECT_EQ(w.List().Selected(), 3);
    // After row 1 is removed, the edited third row becomes row 2, and asking for row 3 of two
    // throws Failure.
    w.List().SetText(3, "/docs/c.txt");
    w.List().Remove(1);
    EXPECT_EQ(w.List().Text(2), "/docs/c.txt");
    EXPECT_THROW(w.List().Text(3), Failure);
    w.List().Clear();
    EXPECT_EQ(w.List().Count(), 0);
}

TEST_F(WindowTest, TheProgressBarShowsItsTextAsWrittenAndKeepsItsRange) {
    MainWindow& w = started();
    auto* bar = child<QProgressBar>("ProgressBar1");
    EXPECT_EQ(bar->text(), "Progress Bar");
    EXPECT_EQ(w.ProgressText(), "Progress Bar");
    EXPECT_EQ(w.ProgressValue(), 0);
    w.SetProgressText("Processing: 100% done.docx");
    EXPECT_EQ(bar->text(), "Processing: 100% done.docx");
    w.SetProgressValue(130);
    // A value of 130 is clamped to the top of the range, 100.
    EXPECT_EQ(w.ProgressValue(), 100);
}

}  // namespace
}  // namespace quillon::test
