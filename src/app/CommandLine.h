#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace vorn {

// What the command line asks for, read before any window or display is needed.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(vorn::CommandLine)

public:
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    // Why a line was refused.
    enum class Fault { None, UnknownOption, UnexpectedValue };

    Action Do = Action::Run;
    QStringList Paths; // the folder or picture to open, as typed
    Fault Refusal = Fault::None;
    QStringList Faulty; // the options at fault, as typed

    // Reads the arguments, the program's own name first.
    static CommandLine Parse(const QStringList& arguments);

    // Why the line was refused, in the interface's language. The line is read before
    // the translation is installed, so the words are chosen only when they are shown.
    QString RefusalText() const;

    // "使い方: vorn [フォルダまたは画像]" and the options, in the interface's language.
    static QString Usage();
    // "vorn 1.11.0".
    static QString VersionLine();
};

} // namespace vorn
