#pragma once

#include <QWidget>

namespace quillon {

// The main window Form1.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace quillon
