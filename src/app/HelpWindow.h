#pragma once

#include <QDialog>

namespace vorn {

// Every key and mouse action, and how to register a folder and make a page, in a
// window of its own that stays open beside the main window (F1).
class HelpWindow final : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent);

    static QString HelpText();
};

} // namespace vorn
