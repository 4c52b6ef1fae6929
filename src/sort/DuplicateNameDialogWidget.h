#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vorn {

class DuplicateNameDialog;

// The window of the duplicate-name question ("ファイル名の重複"): it shows the state of
// a DuplicateNameDialog and hands every user action to its handlers.
class DuplicateNameDialogWidget final : public QDialog {
    Q_OBJECT

public:
    DuplicateNameDialogWidget(DuplicateNameDialog& dialog, QWidget* parent);

    // Escape and the close box cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();

    DuplicateNameDialog& dialog_;
    QLineEdit* inputFilename_ = nullptr;
    QLabel* labelExtension_ = nullptr;
    QCheckBox* useSeqNumber_ = nullptr;
    QLabel* labelSrcInfo_ = nullptr;
    QLabel* labelDestInfo_ = nullptr;
    bool showing_ = false;
};

} // namespace vorn
