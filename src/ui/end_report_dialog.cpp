/*
 * Builds the batch's closing-report dialog from an EndReport. It has an optional warning icon, a
 * selectable summary label, an optional read-only details pane and an optional Open Folder button.
 * The constructor then sizes the dialog from the summary's longest line and the screen's free
 * area, so the dialog opens fitted to its text but inside the screen.
 */
#include "ui/end_report_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt_dialogs.h"

namespace quillon {

namespace {
// Every report string goes through DisplayText before it becomes a QString.
QString q(const std::string& text) {
    return QString::fromStdString(DisplayText(text));
}
}  // namespace

EndReportDialog::EndReportDialog(const EndReport& report, QWidget* owner,
                                 std::function<void(const std::string&)> openFolder)
    : QDialog(owner) {
    setWindowTitle(QString::fromStdString(report.title));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    if (report.warning) {
        auto* icon = new QLabel(this);
        // The icon takes the style's message-box icon size, so it matches the standard boxes.
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
        icon->setAlignment(Qt::AlignTop);
        icon->setAccessibleName(QCoreApplication::translate("EndReport", "Warning"));
        top->addWidget(icon);
    }
    std::string text = report.text;
    // The location part follows the text after a blank line, inside the same label.
    if (!report.where.empty()) text += "\r\n\r\n" + report.where;
    summary_ = new QLabel(q(text), this);
    summary_->setWordWrap(true);
    // Plain text keeps characters in paths from being read as rich-text markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summary_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    top->addWidget(summary_, 1);
    layout->addLayout(top);

    // Without details, details_ stays null, and the sizing below adds no height for it.
    if (!report.details.empty()) {
        details_ = new QPlainTextEdit(this);
        details_->setPlainText(q(report.details));
        details_->setReadOnly(true);
        // No wrapping keeps each list entry on one line; long ones scroll sideways.
        details_->setLineWrapMode(QPlainTextEdit::NoWrap);
        details_->setTabChangesFocus(true);
        details_->setAccessibleName(QCoreApplication::translate("EndReport", "Details"));
        // The pane can shrink to no fewer than three lines plus 12 pixels.
        details_->setMinimumHeight(details_->fontMetrics().lineSpacing() * 3 + 12);
        layout->addWidget(details_, 1);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The button needs both a folder and a callback. The lambda holds its own copy of the folder,
    // so it still works after the EndReport is gone.
    if (!report.folder.empty() && openFolder) {
        openFolder_ = buttons->addButton(QCoreApplication::translate("EndReport", "&Open Folder"),
                                         QDialogButtonBox::ActionRole);
        connect(openFolder_, &QPushButton::clicked, this,
                [folder = report.folder, openFolder] { openFolder(folder); });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);

    // Wide enough for its longest line (a path is read best on one line), as
    // tall as its text then is, up to most of the screen; never past it.
    const QScreen* shown = owner != nullptr ? owner->screen() : screen();
    const QRect room = shown != nullptr ? shown->availableGeometry() : QRect(0, 0, 800, 600);
    int longest = 0;
    for (const QString& line : summary_->text().split(u'\n'))
        longest = std::max(longest, summary_->fontMetrics().horizontalAdvance(line));
    // This is the width the dialog adds around the label: icon, spacing and margins.
    const int frame = sizeHint().width() - summary_->sizeHint().width();
    // Example: longest 1200, frame 60 on a 1920-wide screen gives 1268 in [480, 1728]. On a
    // 500-wide screen both bounds are at least 480, so the width is 480 when half the hint is no
    // larger.
    const int width = std::clamp(longest + frame + 8, std::max(480, sizeHint().width() / 2),
                                 std::max(480, room.width() * 9 / 10));
    const int lines = details_ != nullptr ? details_->fontMetrics().lineSpacing() * 16 : 0;
    // Height is worked out for the chosen width, because the wrapped label grows taller as it gets
    // narrower. Sixteen detail lines are then added.
    const int height =
        (layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : sizeHint().height()) +
        lines;
    // The height is capped at nine tenths of the free screen height.
    resize(width, std::min(height, room.height() * 9 / 10));
}

}  // namespace quillon
