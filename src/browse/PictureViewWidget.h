#pragma once

#include <QWidget>

#include <functional>

namespace vorn {

class PictureView;

// Shows the view's image as it is, and hands mouse actions to its owner (the main
// window sizes the image when it lays the window out). Positions are in the image's (device)
// pixels; buttons and modifiers as masks (1 left, 2 right, 4 middle; 1 Shift, 2 Ctrl, 4 Alt).
class PictureViewWidget final : public QWidget {
    Q_OBJECT

public:
    PictureViewWidget(const PictureView& view, QWidget* parent = nullptr);

    std::function<void(int buttons, int shift, QPointF position)> OnMousePress;
    std::function<void(int buttons, int shift, QPointF position)> OnMouseMove;
    std::function<void(int button, int shift, QPointF position)> OnMouseRelease;

    // A few words of guidance shown in the middle while no folder is open; empty text
    // takes them down.
    void SetHint(const QString& hint);
    const QString& Hint() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF DevicePosition(const QMouseEvent* event) const;

    const PictureView& view_;
    QString hint_;
};

} // namespace vorn
