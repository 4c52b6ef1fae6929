#pragma once

#include <QWidget>

#include <functional>

namespace vorn {

class PictureView;

// Shows the view's image as it is; tells its owner when its size changes.
class PictureViewWidget final : public QWidget {
    Q_OBJECT

public:
    PictureViewWidget(const PictureView& view, QWidget* parent = nullptr);

    std::function<void(QSize)> OnResized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const PictureView& view_;
};

} // namespace vorn
