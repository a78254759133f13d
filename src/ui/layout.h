#pragma once

#include <QIcon>
#include <QProgressBar>
#include <QString>
#include <string>

class QWidget;

namespace quillon {

// Positions and sizes are kept in twips: 15 twips to a pixel at 96 dpi.
int px(int twips);
void place(QWidget* widget, int left, int top, int width, int height);

// The caption with its Alt+letter marked ("&Clear List"); the caption itself
// when it has none.
QString WithMnemonic(const char* caption);

// The program's icon: a speech bubble with a note, drawn so no file is needed.
QIcon ApplicationIcon();

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A bar that draws its text exactly as written: the plain bar would read
// "%p", "%v" and "%m" in a file name as placeholders.
class TextProgressBar : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;
    // On one line of the bar, as wide as it is now.
    QString text() const override;
    void setBarText(const QString& text) {
        text_ = text;
        update();
    }

  private:
    QString text_;
};

}  // namespace quillon
