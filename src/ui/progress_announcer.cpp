#include "ui/progress_announcer.h"

#include <QAccessible>
#include <QProgressBar>

namespace quillon {

QString SpokenStatus(const QString& visible) {
    QString spoken = visible;
    qsizetype end = spoken.size();
    while (end > 0 && spoken[end - 1].isDigit()) --end;
    if (end == spoken.size()) return spoken;
    // Only a counter after ".." is the ticker; a name may end in digits.
    qsizetype before = end;
    while (before > 0 && spoken[before - 1] == ' ') --before;
    if (before < 2 || spoken.mid(before - 2, 2) != "..") return spoken;
    while (before > 0 && (spoken[before - 1] == '.' || spoken[before - 1] == ' ')) --before;
    return spoken.left(before);
}

ProgressAnnouncer::ProgressAnnouncer(QProgressBar* bar)
    : QObject(bar), bar_(bar), name_(bar->accessibleName()), value_(bar->value()) {
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, [this] { announce(); });
}

void ProgressAnnouncer::SetText(const QString& visible) {
    name_ = SpokenStatus(visible);
    announceSoon();
}

void ProgressAnnouncer::SetValue(int value) {
    value_ = value;
    announceSoon();
}

void ProgressAnnouncer::announceSoon() {
    if (bar_->accessibleName() == name_ && bar_->value() == value_) {
        due_.stop();  // back to what was told: nothing new to say
        return;
    }
    if (!sinceAnnounced_.isValid() || sinceAnnounced_.elapsed() >= kQuietMilliseconds) {
        announce();
    } else if (!due_.isActive()) {
        due_.start(static_cast<int>(kQuietMilliseconds - sinceAnnounced_.elapsed()));
    }
}

void ProgressAnnouncer::announce() {
    due_.stop();
    // Only what a shown window says is heard, and counts toward the quiet.
    if (bar_->isVisible()) sinceAnnounced_.start();
    if (bar_->value() != value_) {
        bar_->setValue(value_);  // tells screen readers of a new value itself
        if (listener_ && bar_->isVisible()) listener_(QAccessible::ValueChanged);
    }
    if (bar_->accessibleName() != name_) {
        // Qt tells screen readers of the new name itself: one event a change.
        bar_->setAccessibleName(name_);
        if (listener_) listener_(QAccessible::NameChanged);
    }
}

}  // namespace quillon
