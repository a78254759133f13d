/*
 * Decides whether a finished batch deserves a desktop notification, words its converted count, and
 * sends that notification over the session bus. Nothing here waits on the notification service.
 */
#include "ui/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "ui/report_box.h"

namespace quillon {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
}  // namespace

// True only when the window is inactive and the batch ran strictly past the limit: 60000 ms gives
// false, 60001 ms gives true.
bool ShouldNotifyOfEnd(qint64 elapsedMilliseconds, bool windowActive) {
    return !windowActive && elapsedMilliseconds > kNotifyAfterMilliseconds;
}

std::string ConvertedSentence(int converted, const BatchOutcome& outcome) {
    return ConvertedLine(converted, static_cast<int>(outcome.documents.size()), "",
                         outcome.format->noun);
}

bool NotifyDesktop(const std::string& title, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // The Notify arguments are app name, replaced id 0 (a new notice), icon name, summary, body,
    // no actions, no hints and timeout -1 (the server's default).
    QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications",
                                                       kService, "Notify");
    call << QString("Quillon Converter") << 0u << QString("audio-x-generic")
         << QString::fromStdString(title) << QString::fromStdString(body) << QStringList()
         << QVariantMap() << -1;
    // Sent without waiting for the answer: a slow service never holds the window.
    return bus.send(call);
}

}  // namespace quillon
