#include "FileWorkPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vorn {

FileWorkPanel::FileWorkPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("FileWorkPanel"));
    setAutoFillBackground(true);
    hide();
}

void FileWorkPanel::BuildParts()
{
    // Most runs never copy a file long enough to show the panel, so its parts are made
    // the first time it shows rather than while the window starts.
    name_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    //: Button beside the progress of a long copy or move: stops it.
    cancel_ = new QPushButton(tr("キャンセル"), this);
    name_->setTextFormat(Qt::PlainText);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    //: What a screen reader calls the progress bar of a long copy or move.
    bar_->setAccessibleName(tr("転送の進み具合"));
    // The keys wait while a file is copied; Escape cancels, so the button needs no focus.
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancel_->setObjectName(QStringLiteral("CancelFileWork"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(name_, 2);
    layout->addWidget(bar_, 3);
    layout->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &FileWorkPanel::CancelRequested);
}

void FileWorkPanel::Start(const QString& fileName)
{
    if (name_ == nullptr)
        BuildParts();
    //: Beside the progress bar: the picture that is being moved or copied.
    name_->setText(tr("転送中: %1").arg(fileName));
    bar_->setValue(0);
    show();
    raise();
}

void FileWorkPanel::ShowProgress(qint64 done, qint64 total)
{
    if (bar_ != nullptr)
        bar_->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0);
}

} // namespace vorn
