/*
 * Starts the Qt application and shows the main window.
 */
#include <QApplication>

#include "app/ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quillon::MainWindow window;
    window.show();
    return app.exec();
}
