#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace vorn {

class OptionDialog;

// The option dialog's window: a fixed 416 x 271 dialog (wider where a page's texts need
// it) with the page tree on the left and one set of page controls that every page
// places and fills as it needs.
class OptionDialogWidget final : public QDialog {
    Q_OBJECT

public:
    OptionDialogWidget(OptionDialog& dialog, QWidget* parent);

    // Escape and the close box cancel.
    void reject() override;

private:
    void LinkLabelsAndKeys(const OptionDialog& page);
    void FitFieldsToText(const OptionDialog& page);
    // Places and fills the controls of the page `page` shows.
    void Show(const OptionDialog& page);
    void Read();

    OptionDialog& dialog_;
    QTreeWidget* tree_ = nullptr;
    QLabel* heading_ = nullptr;
    std::array<QLabel*, 6> labels_ {};
    std::array<QComboBox*, 3> combos_ {};
    QLineEdit* text_ = nullptr;
    std::array<QCheckBox*, 2> checks_ {};
    QWidget* ok_ = nullptr;
    QWidget* cancel_ = nullptr;
};

} // namespace vorn
