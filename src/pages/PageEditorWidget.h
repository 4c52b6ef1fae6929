#pragma once

#include <QDialog>

namespace vorn {

class PageEditor;

// The page editor's window ("ページ設定"); Enter stores, Escape cancels.
class PageEditorWidget final : public QDialog {
    Q_OBJECT

public:
    PageEditorWidget(PageEditor& editor, QWidget* parent);

    // Escape and the close box cancel.
    void reject() override;

private:
    PageEditor& editor_;
};

} // namespace vorn
