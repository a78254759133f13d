#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QProgressBar;

namespace quillon {

// The bar's words as a screen reader hears them: the status text without the
// counter at its end that moves ten times a second ("...anything..37", "Please
// wait.. 12").
QString SpokenStatus(const QString& visible);

// What a screen reader is told of the progress bar: its value and its spoken
// words, at most once a second and only when they change. The bar's drawn text
// follows every tick; its value and accessible name catch up within a second.
class ProgressAnnouncer : public QObject {
    Q_OBJECT

  public:
    explicit ProgressAnnouncer(QProgressBar* bar);
    void SetText(const QString& visible);
    void SetValue(int value);
    // The value last set, which the bar shows within a second.
    int Value() const { return value_; }

    static constexpr int kQuietMilliseconds = 1000;

    // Hears every event screen readers are sent about the bar, as they are
    // sent; Qt sends none without an accessibility bridge.
    void SetListener(std::function<void(QAccessible::Event)> listener) {
        listener_ = std::move(listener);
    }

  private:
    void announceSoon();
    void announce();

    QProgressBar* bar_;
    QString name_;
    int value_ = 0;
    QElapsedTimer sinceAnnounced_;
    QTimer due_;
    std::function<void(QAccessible::Event)> listener_;
};

}  // namespace quillon
