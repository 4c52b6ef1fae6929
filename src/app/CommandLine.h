#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// What the command line asks for, read before any window or display is needed.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };

    Action Do = Action::Run;
    QStringList Paths; // the folder or picture to open, as typed
    QString Error; // why the line was refused

    // Reads the arguments, the program's own name first.
    static CommandLine Parse(const QStringList& arguments);

    // "使い方: vorn [フォルダまたは画像]" and the rest, in Japanese and English.
    static QString Usage();
    // "vorn 1.11.0".
    static QString VersionLine();
};

} // namespace vorn
