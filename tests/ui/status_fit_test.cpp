// The bar's status text on one line, however narrow the bar.
#include "ui/status_fit.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

namespace quillon {
namespace {

TEST(FitStatusText, ShortensTheNameInItsMiddleAndKeepsTheTimeLeftAndTheCounter) {
    const QFontMetrics metrics(QFont("DejaVu Sans", 9));
    const QString name = "A very long document name about the rivers of the north country.docx";
    const QString text = "Processing file 2 of 5 (" + name +
                         ", about 3 minutes left).. please wait patiently.. Please do not click "
                         "on anything..37";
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

}  // namespace
}  // namespace quillon
