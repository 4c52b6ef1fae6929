#pragma once

#include <QWidget>

class QLabel;

namespace vorn {

// The black strip at the foot of the window: the picture's number, name and size, and
// for a few seconds what the last operation did. Screen readers meet it as a status bar
// holding those texts; each change of a text is reported to them.
class StatusLine : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent);

    QLabel* Text() const { return text_; }
    QLabel* LastAction() const { return lastAction_; }

    void SetText(const QString& text);
    void ShowLastAction(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* text_ = nullptr;
    QLabel* lastAction_ = nullptr;
};

} // namespace vorn
