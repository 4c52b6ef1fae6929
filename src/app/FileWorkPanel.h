#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vorn {

// Over the status line while a long copy runs: the file's name, how far the copy has
// got, and a button that calls it off.
class FileWorkPanel final : public QFrame {
    Q_OBJECT

public:
    explicit FileWorkPanel(QWidget* parent);

    void Start(const QString& fileName);
    void ShowProgress(qint64 done, qint64 total);

Q_SIGNALS:
    void CancelRequested();

private:
    void BuildParts();

    QLabel* name_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace vorn
