#include "CommandLine.h"

#include <QCommandLineParser>

namespace vorn {

namespace {

const QString kHelpName = QStringLiteral("help");
const QString kVersionName = QStringLiteral("version");

// Qt's own options, which QApplication takes out of the line itself: they are left
// for it, and never read as the path to open.
const QStringList kQtOptionsWithValue { QStringLiteral("-platform"),
    QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
    QStringLiteral("-plugin"), QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
    QStringLiteral("-qwindowtitle"), QStringLiteral("-style"), QStringLiteral("-stylesheet"),
    QStringLiteral("-display"), QStringLiteral("-geometry"), QStringLiteral("-title"),
    QStringLiteral("-name") };
const QStringList kQtFlags { QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
    QStringLiteral("-nograb"), QStringLiteral("-dograb"), QStringLiteral("-sync") };

QStringList WithoutQtOptions(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QStringLiteral("--")) {
            kept << arguments.mid(i);
            break;
        }
        if (kQtOptionsWithValue.contains(argument)) {
            ++i;
            continue;
        }
        if (!kQtFlags.contains(argument))
            kept << argument;
    }
    return kept;
}

} // namespace

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({ QStringLiteral("h"), kHelpName }, QString());
    const QCommandLineOption version({ QStringLiteral("v"), kVersionName }, QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("path"), QString());
    CommandLine line;
    if (!parser.parse(WithoutQtOptions(arguments))) {
        line.Do = Action::Refuse;
        line.Error = parser.errorText();
        return line;
    }
    if (parser.isSet(help))
        line.Do = Action::ShowHelp;
    else if (parser.isSet(version))
        line.Do = Action::ShowVersion;
    line.Paths = parser.positionalArguments();
    return line;
}

QString CommandLine::Usage()
{
    return QStringLiteral(
        "使い方: vorn [フォルダまたは画像]\n"
        "Usage: vorn [folder-or-picture]\n"
        "\n"
        "フォルダまたは画像を開き、キーひとつで画像を転送先フォルダへ仕分けます。\n"
        "Opens a folder or a picture and sorts the pictures into folders, one key each.\n"
        "\n"
        "オプション / Options:\n"
        "  -h, --help     この説明を表示して終了します / show this help and exit\n"
        "  -v, --version  バージョンを表示して終了します / show the version and exit\n");
}

QString CommandLine::VersionLine()
{
    return QStringLiteral("vorn " VORN_VERSION "\n");
}

} // namespace vorn
