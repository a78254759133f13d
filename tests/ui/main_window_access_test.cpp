#include <QAccessible>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "conversion/progress.h"
#include "ui/progress_announcer.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// The window's controls as a screen reader finds them: every object of the
// accessible tree that takes the keyboard's focus, and the progress bar.
std::vector<QAccessibleInterface*> AccessibleControls(QWidget& window) {
    std::vector<QAccessibleInterface*> controls;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&window)};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (node == nullptr) continue;
        auto* widget = qobject_cast<QWidget*>(node->object());
        const bool control = widget != nullptr && widget != &window &&
                             ((widget->focusPolicy() & Qt::TabFocus) != 0 ||
                              node->role() == QAccessible::ProgressBar);
        if (control) controls.push_back(node);
        // A control's own parts (a list's rows, a box's button) are not controls.
        if (control && node->role() != QAccessible::Grouping) continue;
        for (int i = 0; i < node->childCount(); ++i) pending.push_back(node->child(i));
    }
    return controls;
}

std::string NameOf(QAccessibleInterface* node) {
    return node->object()->objectName().toStdString();
}

TEST_F(WindowTest, EveryControlHasANameAndEveryButtonAndOptionAnAltLetterOfItsOwn) {
    started();
    const std::vector<QAccessibleInterface*> controls = AccessibleControls(window());
    EXPECT_EQ(controls.size(), 21u);
    QSet<QString> letters;
    for (QAccessibleInterface* node : controls) {
        const QString name = node->text(QAccessible::Name);
        // A name says something: "..." and "?" do not.
        EXPECT_TRUE(name.contains(QRegularExpression("[A-Za-z]{3}")))
            << NameOf(node) << ": \"" << name.toStdString() << "\"";
        const QAccessible::Role role = node->role();
        if (role != QAccessible::Button && role != QAccessible::RadioButton) continue;
        const QStringList keys = node->actionInterface()->keyBindingsForAction(
            QAccessibleActionInterface::pressAction());
        ASSERT_FALSE(keys.isEmpty()) << NameOf(node);
        const QString key = keys.front();
        EXPECT_TRUE(key.startsWith("Alt+") && key.size() == 5)
            << NameOf(node) << ": " << key.toStdString();
        EXPECT_FALSE(letters.contains(key)) << NameOf(node) << " shares " << key.toStdString();
        letters.insert(key);
    }
    EXPECT_EQ(letters.size(), 13);
}

TEST_F(WindowTest, ControlsWhoseCaptionSaysTooLittleAreNamedAndDescribed) {
    started();
    struct Case {
        const char* control;
        const char* name;  // null: any name
    };
    const Case cases[] = {
        {"ListView1", "Documents to convert"},
        {"Text1", "Output folder"},
        {"PushButton7", "Choose the output folder"},
        {"PushButton9", "Help"},
        {"Slider1", nullptr},
        {"Slider2", nullptr},
        {"Combo1", nullptr},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* node =
            QAccessible::queryAccessibleInterface(child<QWidget>(c.control));
        ASSERT_NE(node, nullptr) << c.control;
        if (c.name != nullptr) EXPECT_EQ(node->text(QAccessible::Name), c.name) << c.control;
        EXPECT_FALSE(node->text(QAccessible::Description).isEmpty()) << c.control;
    }
}

TEST_F(WindowTest, TheProgressBarIsNamedByItsWordsWithoutTheTicker) {
    MainWindow& w = started();
    QAccessibleInterface* bar =
        QAccessible::queryAccessibleInterface(child<QWidget>("ProgressBar1"));
    EXPECT_EQ(bar->text(QAccessible::Name), "Progress Bar");
    w.SetProgressText(
        "Processing file 2 of 5 (Notes 2.docx).. please wait patiently.. Please do not click on "
        "anything..37");
    EXPECT_EQ(bar->text(QAccessible::Name).toStdString(),
              "Processing file 2 of 5 (Notes 2.docx).. please wait patiently.. Please do not "
              "click on anything");
}

TEST(SpokenStatus, LeavesOutOnlyTheCounterAfterTheLastDots) {
    struct Case {
        const char* shown;
        const char* spoken;
    } cases[] = {
        {"Progress Bar", "Progress Bar"},
        {"Processing: Chapter 12", "Processing: Chapter 12"},  // a name's own number stays
        {"Processing file 1 of 2 (v2).. Please do not click on anything..7",
         "Processing file 1 of 2 (v2).. Please do not click on anything"},
        {"Processing: a.odt, Please wait.. 12", "Processing: a.odt, Please wait"},
        {"Please wait.. 0", "Please wait"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpokenStatus(c.shown).toStdString(), c.spoken);
}

TEST_F(WindowTest, AScreenReaderHearsTheBarAtMostAboutOnceASecondAndHearsItsLastWords) {
    MainWindow& w = started();
    w.show();
    QWidget* bar = child<QWidget>("ProgressBar1");
    // What screen readers are told of the bar, with when.
    std::vector<std::pair<QAccessible::Event, qint64>> told;
    QElapsedTimer clock;
    clock.start();
    auto* announcer = bar->findChild<ProgressAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    announcer->SetListener([&](QAccessible::Event e) { told.emplace_back(e, clock.elapsed()); });
    // Three seconds of a batch of two: a tick every 100 ms, the value moving
    // at each, the second document starting halfway.
    for (int k = 1; k <= 30; ++k) {
        const int document = k <= 15 ? 1 : 2;
        w.SetProgressText(
            StatusText(document, 2, k, document == 1 ? "first.odt" : "second.odt", std::nullopt));
        w.SetProgressValue(k * 3);
        QTest::qWait(100);
    }
    QTest::qWait(ProgressAnnouncer::kQuietMilliseconds + 200);
    announcer->SetListener(nullptr);

    std::vector<qint64> moments;  // when the bar was told of, one per announcement
    std::vector<QAccessible::Event> kinds;
    for (const auto& [kind, at] : told) {
        kinds.push_back(kind);
        if (moments.empty() || at - moments.back() > 50) moments.push_back(at);
    }
    ASSERT_FALSE(moments.empty()) << told.size();
    EXPECT_LE(moments.size(), 6u);  // about once a second over four, not thirty times
    for (size_t k = 1; k < moments.size(); ++k)
        EXPECT_GE(moments[k] - moments[k - 1], 900) << "announcements " << k << " and " << k + 1;
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), QAccessible::NameChanged), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), QAccessible::ValueChanged), kinds.end());
    // The last words and value are the ones told in the end.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(bar);
    EXPECT_EQ(node->text(QAccessible::Name).toStdString(),
              "Processing file 2 of 2 (second.odt).. please wait patiently.. Please do not click "
              "on anything");
    EXPECT_EQ(w.ProgressValue(), 90);
    EXPECT_EQ(static_cast<QProgressBar*>(bar)->value(), 90);
}

// Screen readers on Linux name a drop-down by the label it is the buddy of.
TEST_F(WindowTest, TheSaveOptionsDropDownsAreLabelledByTheirCaptions) {
    started();
    const struct {
        const char* box;
        const char* label;
    } cases[] = {{"Combo2", "Audio file:"}, {"Combo3", "Subtitles:"}};
    for (const auto& c : cases) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(child<QWidget>(c.box));
        ASSERT_NE(node, nullptr);
        // Its caption, beside the frame's title.
        std::vector<std::string> labels;
        for (const auto& [label, relation] : node->relations(QAccessible::Label))
            labels.push_back(PlainCaption(label->text(QAccessible::Name)).toStdString());
        EXPECT_NE(std::find(labels.begin(), labels.end(), c.label), labels.end()) << c.box;
        EXPECT_FALSE(node->text(QAccessible::Description).isEmpty()) << c.box;
    }
}

TEST_F(WindowTest, TheDropDownsAreNamedByWhatTheyChooseAndTheirValueIsTheirEntry) {
    started();
    const struct {
        const char* box;
        const char* name;
    } cases[] = {{"Combo1", "Voice"}, {"Combo2", "Audio file"}, {"Combo3", "Subtitles"}};
    for (const auto& c : cases) {
        auto* box = child<QComboBox>(c.box);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ComboBox) << c.box;
        EXPECT_EQ(node->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(node->text(QAccessible::Value), box->currentText()) << c.box;
        ASSERT_EQ(node->childCount(), 1) << c.box;  // its list of entries
        EXPECT_EQ(node->child(0)->object(), box->view()) << c.box;
    }
    // The box around the folder field is no second "Save Option".
    QAccessibleInterface* folder = QAccessible::queryAccessibleInterface(child<QWidget>("Frame3"));
    ASSERT_NE(folder, nullptr);
    EXPECT_NE(folder->text(QAccessible::Name), "Save Option");
    EXPECT_FALSE(folder->text(QAccessible::Name).isEmpty());
}

TEST_F(WindowTest, TabGoesFromTheListDownTheWindowRowByRowAndBackToTheList) {
    MainWindow& w = started();
    w.show();
    ASSERT_NE(w.focusWidget(), nullptr);
    EXPECT_EQ(w.focusWidget()->objectName(), "ListView1");
    const char* const order[] = {
        "PushButton3",  "PushButton4",  "PushButton2", "PushButton5", "Slider1",
        "Slider2",      "PushButton14", "Combo1",      "PushButton8", "PushButton6",
        "PushButton10", "Option1",      "Combo2",      "Text1",       "PushButton7",
        "Option2",      "Combo3",       "PushButton1", "PushButton9", "ListView1",
    };
    for (const char* name : order) {
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        ASSERT_NE(w.focusWidget(), nullptr);
        EXPECT_EQ(w.focusWidget()->objectName(), name);
    }
}

// Which objects of the accessible tree say they have the focus: the window's
// controls and the list's rows.
QStringList ClaimingFocus(QWidget& window, QTreeWidget* list) {
    QStringList claiming;
    for (QAccessibleInterface* control : AccessibleControls(window))
        if (control->state().focused) claiming << control->object()->objectName();
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(list)->tableInterface();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);
        if (cell != nullptr && cell->state().focused) claiming << "row " + QString::number(row + 1);
    }
    return claiming;
}

TEST_F(WindowTest, OnlyTheControlWithTheFocusSaysItHasIt) {
    MainWindow& w = started();
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &w);
    auto* list = child<QTreeWidget>("ListView1");
    for (const char* path : {"/d/1.doc", "/d/2.doc", "/d/3.doc"}) w.List().Append(path);
    QCoreApplication::processEvents();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(ClaimingFocus(w, list), QStringList({"ListView1", "row 2"}));

    // Away from the list its row stays selected but no longer claims the focus,
    // also when the program selects another row meanwhile.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(ClaimingFocus(w, list), QStringList({"PushButton3"}));
    EXPECT_EQ(w.List().Selected(), 2);
    w.List().Select(3);
    EXPECT_EQ(ClaimingFocus(w, list), QStringList({"PushButton3"}));

    // Back on the list, the keyboard goes on from the selected row.
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(ClaimingFocus(w, list), QStringList({"ListView1", "row 3"}));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(w.List().Selected(), 2);
}

// Each letter as a keyboard user presses it, on the window as it is up: an
// option or a frame's control takes the focus, a button is pressed.
TEST_F(WindowTest, AltAndALetterPressesItsButtonOrReachesItsControl) {
    MainWindow& w = started();
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &w);
    struct Case {
        Qt::Key key;
        const char* focused;  // the control that has the focus afterwards
        const char* shown;    // or: the kind of box the button brings up
    };
    const Case cases[] = {
        {Qt::Key_M, "Slider1", nullptr}, {Qt::Key_P, "Slider2", nullptr},
        {Qt::Key_U, "Combo1", nullptr},  {Qt::Key_I, "Option2", nullptr},
        {Qt::Key_O, "Option1", nullptr}, {Qt::Key_D, "Combo2", nullptr},
        {Qt::Key_E, "Combo3", nullptr},  {Qt::Key_B, nullptr, "folder"},
        {Qt::Key_H, nullptr, "message"}, {Qt::Key_C, nullptr, nullptr},
    };
    w.List().Append("/docs/a.doc");
    for (const Case& c : cases) {
        dialogs.clear();
        QTest::keyClick(&w, c.key, Qt::AltModifier);
        if (c.focused != nullptr) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused);
            continue;
        }
        // The press shows for a moment before the click.
        QTimer beat;
        beat.start(20);
        while (c.shown != nullptr ? dialogs.shown().empty() : w.RowCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (c.shown != nullptr) EXPECT_EQ(dialogs.shown()[0].kind, c.shown);
    }
    EXPECT_EQ(w.Place(), OutputPlace::IntoFolder);
}

}  // namespace
}  // namespace quillon::test
