/*
 * Gives the main window its title and fixed size.
 */
#include "app/ui/main_window.h"

#include "app/identity.h"

namespace quillon {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(kProductName));
    SetApplicationTitle();
    // The window cannot be resized: it is 536 by 654.
    setFixedSize(8040 / 15, 9810 / 15);
}

}  // namespace quillon
