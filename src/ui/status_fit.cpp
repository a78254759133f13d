#include "ui/status_fit.h"

#include "conversion/progress.h"
#include "ui/layout.h"

namespace quillon {

namespace {

// "..please wait patiently.. Please do not click on anything..37": the
// counter stays, the plea between goes when there is no room for it.
QString withoutPlea(const QString& text) {
    const QString plea = q(StatusPlea());
    const qsizetype at = text.lastIndexOf(plea);
    if (plea.isEmpty() || at < 0) return text;
    // Its closing ".." stays before the counter.
    const qsizetype closing = plea.endsWith(QStringLiteral("..")) ? plea.size() - 2 : plea.size();
    return text.left(at) + text.mid(at + closing);
}

// The text with the name inside its brackets ("(Notes.docx, about 3 minutes
// left)") shortened in the middle to fit; the text itself when there is none.
QString withShortName(const QString& text, const QFontMetrics& metrics, int width) {
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')', open);
    if (open < 0 || close < 0) return text;
    const QString inside = text.mid(open + 1, close - open - 1);
    // The name is what comes before the time left, when it is said.
    const qsizetype timeAt = inside.lastIndexOf(QStringLiteral(", "));
    const bool timed = timeAt >= 0 && IsTimeLeftWords(inside.mid(timeAt + 2).toStdString());
    const QString name = timed ? inside.left(timeAt) : inside;
    const QString rest = timed ? inside.mid(timeAt) : QString();
    const QString before = text.left(open + 1);
    const QString after = rest + text.mid(close);
    const int room = width - metrics.horizontalAdvance(before + after);
    if (room <= metrics.horizontalAdvance(QStringLiteral("\u2026")) * 3) return {};
    return before + metrics.elidedText(name, Qt::ElideMiddle, room) + after;
}

}  // namespace

QString FitStatusText(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    for (const QString& candidate : {text, withoutPlea(text)}) {
        if (metrics.horizontalAdvance(candidate) <= width) return candidate;
        const QString shortened = withShortName(candidate, metrics, width);
        if (!shortened.isEmpty() && metrics.horizontalAdvance(shortened) <= width) return shortened;
    }
    return metrics.elidedText(withoutPlea(text), Qt::ElideMiddle, width);
}

}  // namespace quillon

namespace quillon {

QString TextProgressBar::text() const {
    return FitStatusText(text_, fontMetrics(), contentsRect().width() - 8);
}

}  // namespace quillon
