// The bar's status text on one line, however narrow the bar.
#include "ui/status_fit.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <chrono>

#include "app/translations.h"
#include "conversion/progress.h"

namespace quillon {
namespace {

// The status line must fit the given width. The document name is cut in its middle with an
// ellipsis, the time left and the trailing counter stay, and the plea between them is dropped
// first.
TEST(FitStatusText, ShortensTheNameInItsMiddleAndKeepsTheTimeLeftAndTheCounter) {
    const QFontMetrics metrics(QFont("DejaVu Sans", 9));
    const QString name = "A very long document name about the rivers of the north country.docx";
    const QString text = "Processing file 2 of 5 (" + name +
                         ", about 3 minutes left).. please wait patiently.. Please do not click "
                         "on anything..37";
    // At its own full width, the text must come back unchanged.
    const int full = metrics.horizontalAdvance(text);
    EXPECT_EQ(FitStatusText(text, metrics, full), text);  // it fits: as it is

    struct Case {
        int width;
        bool plea;  // the words between the time left and the counter stay
    };
    for (const Case& c :
         {Case{full - 60, true}, Case{full / 2, false}, Case{full * 2 / 5, false}}) {
        const QString fitted = FitStatusText(text, metrics, c.width);
        EXPECT_LE(metrics.horizontalAdvance(fitted), c.width) << fitted.toStdString();
        EXPECT_TRUE(fitted.startsWith("Processing file 2 of 5 (A very")) << fitted.toStdString();
        EXPECT_TRUE(fitted.contains(", about 3 minutes left)")) << fitted.toStdString();
        EXPECT_TRUE(fitted.contains(QChar(0x2026))) << fitted.toStdString();  // the name shortened
        EXPECT_TRUE(fitted.endsWith("..37")) << fitted.toStdString();
        EXPECT_EQ(fitted.contains("Please do not click"), c.plea) << fitted.toStdString();
    }
}

// In German the same: the translated plea goes first, the translated time left stays.
TEST(FitStatusText, ShortensATranslatedStatusAsItShortensTheEnglishOne) {
    // ASSERT stops the test if German cannot be loaded, so the checks never run against English
    // text.
    ASSERT_TRUE(LoadTranslations(QLocale("de"), QUILLON_TRANSLATIONS_DIR));
    // The destructor unloads the translations even when an ASSERT below ends the test early, so
    // later tests see English again.
    struct Unload {
        ~Unload() { UnloadTranslations(); }
    } unload;
    const QFontMetrics metrics(QFont("DejaVu Sans", 9));
    // The 180 seconds become the "noch etwa 3 Minuten" phrase, and 37 becomes the trailing "..37".
    const QString text = QString::fromStdString(
        StatusText(2, 5, 37, "A very long document name about the rivers of the north country.docx",
                   std::chrono::seconds(180)));
    ASSERT_TRUE(text.startsWith("Datei 2 von 5 wird verarbeitet (A very")) << text.toStdString();
    const int full = metrics.horizontalAdvance(text);
    for (const int width : {full - 60, full / 2}) {
        const QString fitted = FitStatusText(text, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(fitted), width) << fitted.toStdString();
        EXPECT_TRUE(fitted.contains(", noch etwa 3 Minuten)")) << fitted.toStdString();
        EXPECT_TRUE(fitted.contains(QChar(0x2026))) << fitted.toStdString();
        EXPECT_TRUE(fitted.endsWith("..37")) << fitted.toStdString();
        // As in English, the German plea survives only the smaller cut of 60 pixels.
        EXPECT_EQ(fitted.contains("Bitte nichts anklicken"), width == full - 60)
            << fitted.toStdString();
    }
}

}  // namespace
}  // namespace quillon
