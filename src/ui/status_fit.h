#pragma once

#include <QFontMetrics>
#include <QString>

// The bar's status text on one line of the bar, whatever the scale: a long
// document name is shortened in its middle, and the words between the time
// left and the ticking counter go before the name and the time left do.
namespace quillon {

QString FitStatusText(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace quillon
