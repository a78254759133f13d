// The window in German and Spanish, at scale 1 and 2: every caption fits its
// control, no text runs into another control, and each Alt+letter is still
// one of a kind.
#include <QLocale>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <map>
#include <optional>
#include <vector>

#include "app/translations.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// A control's text of ours as it is drawn, in its parent's coordinates: where
// it goes, and the room the control gives it.
struct DrawnText {
    QString text;
    // The text's extent as drawn: its measured width, placed in the room by alignment, over the
    // room's full height.
    QRect drawn;
    // The room the control gives its text: the label's contents rect, a style sub-element, or the
    // whole group box.
    QRect room;
};

// Places a text of the given width in the room by horizontal alignment, keeping the room's top and
// height. A right-aligned text ends at room.right(), since QRect::right() is left + width - 1. For
// example, width 40 centred in a room at left 10 of width 100 starts at 10 + 30 = 40.
QRect placed(int width, const QRect& room, Qt::Alignment alignment) {
    int left = room.left();
    if (alignment & Qt::AlignRight) {
        left = room.right() + 1 - width;
    } else if (alignment & Qt::AlignHCenter) {
        left = room.left() + (room.width() - width) / 2;
    }
    return QRect(left, room.top(), width, room.height());
}

// Handles buttons, labels and group boxes and gives nothing for other widgets or an empty text;
// adding the widget's top-left turns the result into the parent's coordinates.
std::optional<DrawnText> drawnText(QWidget* w) {
    const QPoint at = w->geometry().topLeft();
    const QFontMetrics metrics = w->fontMetrics();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        // Radio buttons draw their caption left-aligned in the contents area beside the indicator,
        // while push buttons centre it.
        const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
        const QRect room = w->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, w);
        // The width is measured on the caption as drawn, without the & marker.
        const QString text = PlainCaption(b->text());
        const QRect drawn =
            placed(metrics.horizontalAdvance(text), room, radio ? Qt::AlignLeft : Qt::AlignHCenter);
        return DrawnText{text, drawn.translated(at), room.translated(at)};
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty()) return std::nullopt;
        // A label treats & as a marker only when it has a buddy; otherwise the text is drawn as it
        // stands.
        const QString text = l->buddy() != nullptr ? PlainCaption(l->text()) : l->text();
        const QRect room = l->contentsRect();
        const QRect drawn = placed(metrics.horizontalAdvance(text), room, l->alignment());
        return DrawnText{text, drawn.translated(at), room.translated(at)};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty()) return std::nullopt;
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.textAlignment = g->alignment();
        // Both sub-controls are requested so that the style computes the title rectangle as it
        // would for the framed box.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.lineWidth = 1;
        const QRect label =
            w->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w);
        return DrawnText{PlainCaption(g->title()), label.translated(at), g->rect().translated(at)};
    }
    return std::nullopt;
}

// Everything wrong with the window's texts, one line each.
std::vector<std::string> textProblems(MainWindow& window) {
    std::vector<std::string> problems;
    auto* client = window.findChild<QWidget*>("ClientArea");
    std::map<QWidget*, std::vector<QWidget*>> byParent;
    // Named widgets that are visible, and whose parent is visible, are grouped by parent, so each
    // text is compared only with siblings in the same coordinates.
    for (QWidget* w : client->findChildren<QWidget*>()) {
        if (w->isVisibleTo(&window) && w->parentWidget() != nullptr && !w->objectName().isEmpty() &&
            w->parentWidget()->isVisibleTo(&window))
            byParent[w->parentWidget()].push_back(w);
    }
    for (const auto& [parent, siblings] : byParent) {
        for (QWidget* w : siblings) {
            const auto text = drawnText(w);
            // A text whose drawn rectangle leaves its room is too wide for its control; the
            // message gives both widths.
            if (text && !text->room.contains(text->drawn)) {
                problems.push_back(w->objectName().toStdString() + ": \"" +
                                   text->text.toStdString() + "\" needs " +
                                   std::to_string(text->drawn.width()) + " px, has " +
                                   std::to_string(text->room.width()));
            }
            // No text runs into another control, nor into another text; a
            // frame holds controls and a label draws only its text.
            for (QWidget* other : siblings) {
                if (other == w || !text) continue;
                const auto otherText = drawnText(other);
                // Frames and labels are not solid: only their drawn text counts. Any other widget
                // blocks with its whole geometry.
                const bool solid = qobject_cast<QGroupBox*>(other) == nullptr &&
                                   qobject_cast<QLabel*>(other) == nullptr;
                const bool hit = (solid && text->drawn.intersects(other->geometry())) ||
                                 (otherText && text->drawn.intersects(otherText->drawn));
                if (hit) {
                    problems.push_back(w->objectName().toStdString() + ": \"" +
                                       text->text.toStdString() + "\" runs into " +
                                       other->objectName().toStdString());
                }
            }
        }
    }
    // The drop-downs' own words fit their boxes.
    for (const char* name : {"Combo2", "Combo3"}) {
        // Each item of Combo2 and Combo3 is measured against the edit field the style leaves
        // beside the arrow.
        auto* box = window.findChild<QComboBox*>(name);
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i) {
            const int needed = box->fontMetrics().horizontalAdvance(box->itemText(i));
            if (needed > field.width()) {
                problems.push_back(std::string(name) + ": \"" + box->itemText(i).toStdString() +
                                   "\" needs " + std::to_string(needed) + " px, has " +
                                   std::to_string(field.width()));
            }
        }
    }
    return problems;
}

QChar altLetter(const QString& caption) {
    // A doubled && stands for a literal ampersand. Replacing it with two underscores keeps every
    // position, so the first remaining & marks the Alt letter: R&&D &Save gives S. A trailing &
    // gives a null QChar.
    const qsizetype at = QString(caption).replace("&&", "__").indexOf('&');
    return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toUpper() : QChar();
}

// The Alt+letters of the window's captions but the start button's, and the two
// fixed ones (the "..." button's B, the "?" button's H).
std::vector<QChar> altLetters(MainWindow& window) {
    std::vector<QChar> letters = {'B', 'H'};
    auto* client = window.findChild<QWidget*>("ClientArea");
    for (QWidget* w : client->findChildren<QWidget*>()) {
        QString caption;
        // The start button is left out because its letter is checked separately against both of
        // its captions.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && w->objectName() != "PushButton1")
            caption = b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
        // Labels count only with a buddy, since only those have a working Alt letter.
        if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->buddy() != nullptr)
            caption = l->text();
        // Captions without a marker give a null letter and are skipped.
        if (const QChar letter = altLetter(caption); !letter.isNull()) letters.push_back(letter);
    }
    return letters;
}

// Takes the translation out again however the test ends.
struct TranslatedFor {
    explicit TranslatedFor(const char* language) {
        // loaded records whether LoadTranslations succeeded; the destructor unloads in every case.
        loaded = LoadTranslations(QLocale(language), QUILLON_TRANSLATIONS_DIR);
    }
    ~TranslatedFor() { UnloadTranslations(); }
    bool loaded = false;
};

TEST_F(WindowTest, InGermanAndSpanishEveryCaptionFitsAndNoTextRunsIntoAnotherAtScales1And2) {
    for (const char* scale : {"1", "2"}) {
        // Scales that the fixture cannot set up are skipped.
        if (!OnScreen(dir, 1280, 1024, scale)) continue;
        for (const char* language : {"de", "es"}) {
            SCOPED_TRACE(std::string(language) + " at scale " + scale);
            // Declared inside the loop, so each language is unloaded before the next one is
            // loaded.
            const TranslatedFor translation(language);
            ASSERT_TRUE(translation.loaded);
            // A new window is built after the translation is loaded, for each language and scale.
            MainWindow shown(services);
            ASSERT_TRUE(shown.StartUp());
            shown.show();
            // The window speaks the language: its caption is not the English one.
            const QString start = shown.findChild<QPushButton*>("PushButton1")->text();
            EXPECT_NE(start, "&Start Converting To MP3");
            EXPECT_TRUE(start.contains('&')) << start.toStdString();

            // Each problem becomes a failure of its own, so all of them are reported, not just the
            // first.
            for (const std::string& problem : textProblems(shown)) ADD_FAILURE() << problem;

            std::vector<QChar> letters = altLetters(shown);
            // Sorting lets adjacent_find spot any repeated letter, and lets binary_search test
            // membership below.
            std::sort(letters.begin(), letters.end());
            EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end())
                << "an Alt+letter is on two controls";
            // The start button's, as it reads before a batch and while one runs.
            for (const QString& caption :
                 {start, QCoreApplication::translate("MainWindow", "&Stop Converting")}) {
                // Neither the start letter nor the stop letter may match any other control's
                // letter.
                EXPECT_FALSE(std::binary_search(letters.begin(), letters.end(), altLetter(caption)))
                    << caption.toStdString();
            }
        }
    }
}

// The same check finds a caption too long for its control, and a text that runs
// into its neighbour.
TEST_F(WindowTest, TheTextCheckFindsACaptionTooLongForItsControl) {
    MainWindow& shown = started();
    shown.show();
    auto named = [](const std::vector<std::string>& problems, const std::string& name) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.rfind(name + ":", 0) == 0; });
    };
    // On the untranslated window none of the three named controls has a problem yet.
    const std::vector<std::string> before = textProblems(shown);
    EXPECT_FALSE(named(before, "Label6"));
    EXPECT_FALSE(named(before, "PushButton8"));
    EXPECT_FALSE(named(before, "Label3"));
    // Texts longer than Label6 and PushButton8 have room for.
    shown.findChild<QLabel*>("Label6")->setText("Considerably slower");
    shown.findChild<QPushButton*>("PushButton8")->setText("Refresh The Whole List Of Voices");
    // Wide enough, but over the words that tell the volume.
    auto* max = shown.findChild<QLabel*>("Label3");
    // Label3 is moved onto lblVolume's place and centred, so its drawn text lies over lblVolume's
    // text.
    max->setGeometry(shown.findChild<QLabel*>("lblVolume")->geometry());
    max->setAlignment(Qt::AlignCenter);
    max->setText("The very loudest of all");
    const std::vector<std::string> after = textProblems(shown);
    EXPECT_TRUE(named(after, "Label6"));
    EXPECT_TRUE(named(after, "PushButton8"));
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& p) {
        return p.rfind("Label3: \"The very loudest of all\" runs into", 0) == 0;
    }));
}

}  // namespace
}  // namespace quillon::test
