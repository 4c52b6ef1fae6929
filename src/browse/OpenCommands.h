#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

class QMimeData;

namespace vorn {

class Browser;
class MainWindowView;
struct ProgramContext;

// The three ways to choose what to sort: a picture picked in a file dialog, a folder
// picked in a folder dialog, and a file or folder dropped from a file manager.
class OpenCommands {
    Q_DECLARE_TR_FUNCTIONS(vorn::OpenCommands)

public:
    OpenCommands(ProgramContext& context, Browser& browser, MainWindowView& window);

    void m_OpenFile_Click();
    void m_OpenFolder_Click();

    // What a drop would open: the first dropped item, when it is a folder or a picture
    // by name that exists. Anything else is refused while dragging.
    std::optional<QString> DropPath(const QMimeData& data) const;

    // Opens the first dropped item; false when the drop is refused.
    bool Drop(const QMimeData& data);

    // The open dialog's one filter: "イメージファイル" with *.bmp, *.jpg, *.gif, and
    // *.png only when the plug-in is present.
    QStringList FilePatterns() const;

private:
    ProgramContext& context_;
    Browser& browser_;
    MainWindowView& window_;
};

} // namespace vorn
