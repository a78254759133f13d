/*
 * Implements the program's dialog interface with Qt widgets: message boxes, a box with a details
 * part, the end-of-batch report, an input box, file and folder pickers, and opening files or web
 * pages. Texts arrive as UTF-8 with CR or CRLF line breaks and pass through DisplayText before Qt
 * shows them. ShowWithDetails and ShowEndReport test the Dialogs object with dynamic_cast for the
 * richer DetailedMessages or EndReports interfaces, and otherwise join text and details into one
 * plain message box. Each Qt box and file dialog takes owner_ as its parent, which may be null.
 * openExternal asks WebBrowserAvailable, which checks the PATH and the XDG lists, before handing a
 * web address to Qt.
 */
#include "ui/qt_dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>

#include "core/failure.h"
#include "ui/end_report_dialog.h"

namespace quillon {

namespace {
// Reads the bytes as UTF-8, as QString::fromStdString does.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

namespace {
// The names of the filters the program offers (core/document_kinds.cpp,
// doclist/handlers.cpp), translated here, where the dialog shows them.
[[maybe_unused]] constexpr const char* kFilterNames[] = {
    QT_TRANSLATE_NOOP("FileDialog", "Documents and Books"),
    QT_TRANSLATE_NOOP("FileDialog", "Word Documents"),
    QT_TRANSLATE_NOOP("FileDialog", "All Files"),
};
}  // namespace

QString QtFileFilter(const std::string& filter) {
    QStringList parts = q(filter).split('|');
    QStringList out;
    // Walks the parts two at a time, so a trailing label without patterns is dropped; "Word
    // Documents (*.doc)|*.doc;*.docx|All Files|*.*" gives "Word Documents (*.doc *.docx);;All
    // Files (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt takes the patterns from the label's brackets, separated by spaces.
        if (label.contains('(')) label = label.left(label.indexOf('(')).trimmed();
        // Looked up in the "FileDialog" context that kFilterNames registers; a label with no
        // translation comes back unchanged.
        label = QCoreApplication::translate("FileDialog", label.toUtf8().constData());
        label += " (" + patterns + ")";
        out << label;
    }
    return out.join(";;");
}

std::string DisplayText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the LF of a CRLF pair so it gives one break, not two; a lone LF is copied as
            // it is.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

MsgAnswer QtDialogs::messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                const std::string& title) {
    QMessageBox box(
        icon == MsgIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, q(title),
        q(DisplayText(text)),
        buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
        owner_);
    const int result = box.exec();
    // With OK only, the answer is Ok however the box was closed.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    // With Yes and No, anything but Yes, including closing the box, counts as No.
    return result == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

void ShowWithDetails(Dialogs& dialogs, const std::string& text, const std::string& details,
                     const std::string& title) {
    if (details.empty()) {
        dialogs.messageBox(text, MsgButtons::Ok, MsgIcon::None, title);
    } else if (auto* detailed = dynamic_cast<DetailedMessages*>(&dialogs)) {
        detailed->messageWithDetails(text, details, title);
    } else {
        // The blank line between text and details becomes a real blank line once messageBox runs
        // the text through DisplayText.
        dialogs.messageBox(text + "\r\n\r\n" + details, MsgButtons::Ok, MsgIcon::None, title);
    }
}

void ShowEndReport(Dialogs& dialogs, const EndReport& report) {
    if (auto* own = dynamic_cast<EndReports*>(&dialogs)) {
        own->endReport(report);
        return;
    }
    const std::string text =
        report.details.empty() ? report.text : report.text + "\r\n\r\n" + report.details;
    dialogs.messageBox(text, MsgButtons::Ok, report.warning ? MsgIcon::Warning : MsgIcon::None,
                       report.title);
}

void QtDialogs::endReport(const EndReport& report) {
    // The Open Folder callback goes through openExternal, so a folder path is opened as a local
    // file; the captured this must outlive the modal box, which exec ensures.
    EndReportDialog box(report, owner_,
                        [this](const std::string& folder) { openExternal(folder); });
    box.exec();
}

void QtDialogs::messageWithDetails(const std::string& text, const std::string& details,
                                   const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, q(title), q(DisplayText(text)), QMessageBox::Ok, owner_);
    box.setDetailedText(q(DisplayText(details)));
    // The details open at once, can be reached with Tab and read line by line,
    // and take no more than a third of the screen, so the box always fits it.
    auto* list = box.findChild<QTextEdit*>();
    if (list != nullptr) {
        for (QAbstractButton* button : box.buttons()) {
            // The details toggle is the only button with ActionRole here; clicking it before exec
            // opens the details at once.
            if (box.buttonRole(button) == QMessageBox::ActionRole) button->click();
        }
        list->setFocusPolicy(Qt::StrongFocus);
        list->setAccessibleName(QCoreApplication::translate("EndReport", "Details"));
        list->setTabChangesFocus(true);
        // Prefers the owner's screen so the height fits the screen the box opens over.
        const QScreen* screen = owner_ != nullptr ? owner_->screen() : box.screen();
        const int lines = list->fontMetrics().lineSpacing() * 12;
        const int third = screen != nullptr ? screen->availableGeometry().height() / 3 : lines;
        // Twelve lines, capped at a third of the screen and never under three lines: with a line
        // spacing of 16 and a 900-pixel screen, min(192, 300) gives 192; on a 450-pixel screen it
        // gives 150; with no screen it stays 192.
        list->setFixedHeight(
            std::max(list->fontMetrics().lineSpacing() * 3, std::min(lines, third)));
    }
    box.exec();
}

std::string QtDialogs::inputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner_, q(title), q(DisplayText(prompt)),
                                               QLineEdit::Normal, q(defaultText), &ok);
    // Cancel returns an empty string, the same as an accepted empty entry.
    return ok ? text.toStdString() : std::string();
}

std::string QtDialogs::openFileDialog(const OpenFileRequest& request) {
    QStringList files;
    if (request.multiSelect) {
        files = QFileDialog::getOpenFileNames(owner_, q(request.title), QString(),
                                              QtFileFilter(request.filter));
    } else {
        const QString one = QFileDialog::getOpenFileName(owner_, q(request.title), QString(),
                                                         QtFileFilter(request.filter));
        if (!one.isEmpty()) files << one;
    }
    // A cancelled dialog gives an empty result.
    if (files.isEmpty()) return "";
    if (files.size() == 1) return files.front().toStdString();
    // Several files: the folder, then each name, NUL-separated.
    std::string result = QFileInfo(files.front()).absolutePath().toStdString();
    for (const QString& f : files) {
        result += '\0';
        result += QFileInfo(f).fileName().toStdString();
    }
    // Exceeding the 32767-character limit throws rather than handing back a cut list.
    if (result.size() > kOpenResultLimit) {
        throw Failure(errors::kDialogBufferTooSmall, "Buffer too small");
    }
    return result;
}

std::string QtDialogs::browseForFolder(const std::string& title, const std::string& startFolder) {
    // Qt returns an empty string on cancel, which is passed on as it is.
    const QString folder = QFileDialog::getExistingDirectory(owner_, q(title), q(startFolder));
    return folder.toStdString();
}

bool QtDialogs::openExternal(const std::string& target) {
    const QString t = q(target);
    // Only these two prefixes count as web addresses; any other target is taken as a local path.
    if (t.startsWith("http://") || t.startsWith("https://")) {
        // Without a browser, openUrl is not called at all and the result is false.
        return WebBrowserAvailable() && QDesktopServices::openUrl(QUrl(t));
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(t));
}

namespace {
// Folders named by an XDG variable (a ':'-separated list), or its default.
QStringList xdgFolders(const char* name, const QStringList& fallback) {
    QStringList folders;
    // Relative entries are dropped; "/opt/share::rel" gives only "/opt/share", and an unset or
    // all-relative variable gives the fallback.
    for (const QString& f : qEnvironmentVariable(name).split(':', Qt::SkipEmptyParts)) {
        if (f.startsWith('/')) folders << f;
    }
    return folders.isEmpty() ? fallback : folders;
}

bool namesWebHandler(const QString& file) {
    QFile in(file);
    // A missing or unreadable file names no handler.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        for (const char* key : {"x-scheme-handler/https=", "x-scheme-handler/http="}) {
            // A key with nothing after its "=" does not count, so "x-scheme-handler/https=" alone
            // is not a handler.
            if (line.startsWith(key) && line.size() > static_cast<int>(qstrlen(key))) return true;
        }
    }
    return false;
}
}  // namespace

bool WebBrowserAvailable() {
    // Checks go from cheapest to costliest: the variable, then programs on the PATH, then the
    // desktop's lists.
    if (!qEnvironmentVariable("BROWSER").isEmpty()) return true;
    for (const char* program :
         {"x-www-browser", "www-browser", "gnome-www-browser", "firefox", "firefox-esr", "chromium",
          "chromium-browser", "google-chrome", "epiphany-browser", "konqueror", "falkon",
          "qutebrowser", "opera", "brave-browser", "vivaldi", "microsoft-edge"}) {
        if (!QStandardPaths::findExecutable(program).isEmpty()) return true;
    }
    // A handler named in the lists is of no use without xdg-open to start it, so the files are not
    // read.
    if (QStandardPaths::findExecutable("xdg-open").isEmpty()) return false;
    const QString home = QDir::homePath();
    QStringList lists;
    // User configuration comes before the system's, then the data folders, each with its three
    // list files.
    for (const QString& f : xdgFolders("XDG_CONFIG_HOME", {home + "/.config"}) +
                                xdgFolders("XDG_CONFIG_DIRS", {"/etc/xdg"})) {
        lists << f + "/mimeapps.list";
    }
    for (const QString& f : xdgFolders("XDG_DATA_HOME", {home + "/.local/share"}) +
                                xdgFolders("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"})) {
        lists << f + "/applications/mimeapps.list" << f + "/applications/defaults.list"
              << f + "/applications/mimeinfo.cache";
    }
    for (const QString& list : lists) {
        // The first file that names a web handler is enough.
        if (namesWebHandler(list)) return true;
    }
    return false;
}

}  // namespace quillon
