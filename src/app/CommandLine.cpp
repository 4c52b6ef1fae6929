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
    const QStringList kept = WithoutQtOptions(arguments);
    if (!parser.parse(kept)) {
        line.Do = Action::Refuse;
        line.Faulty = parser.unknownOptionNames();
        if (line.Faulty.isEmpty()) {
            // The other refusal left with options that take no value: "--help=x".
            line.Refusal = Fault::UnexpectedValue;
            for (const QString& argument : kept.mid(1)) {
                if (argument == QStringLiteral("--"))
                    break;
                if (argument.startsWith(u'-') && argument.contains(u'=')) {
                    line.Faulty << argument.left(argument.indexOf(u'='));
                    break;
                }
            }
        } else {
            line.Refusal = Fault::UnknownOption;
        }
        return line;
    }
    if (parser.isSet(help))
        line.Do = Action::ShowHelp;
    else if (parser.isSet(version))
        line.Do = Action::ShowVersion;
    line.Paths = parser.positionalArguments();
    return line;
}

QString CommandLine::RefusalText() const
{
    switch (Refusal) {
    case Fault::UnknownOption:
        return tr("不明なオプションです: %1", nullptr, int(Faulty.size()))
            .arg(Faulty.join(QStringLiteral(", ")));
    case Fault::UnexpectedValue: return tr("オプション %1 は値をとりません").arg(Faulty.value(0));
    case Fault::None: break;
    }
    return QString();
}

QString CommandLine::Usage()
{
    //: The whole of "vorn --help". Keep the option names and the two columns; the
    //: second column starts at the same place on both option lines.
    return tr("使い方: vorn [フォルダまたは画像]\n"
              "\n"
              "フォルダまたは画像を開き、キーひとつで画像を転送先フォルダへ仕分けます。\n"
              "\n"
              "オプション:\n"
              "  -h, --help     この説明を表示して終了します\n"
              "  -v, --version  バージョンを表示して終了します\n");
}

QString CommandLine::VersionLine()
{
    return QStringLiteral("vorn " VORN_VERSION "\n");
}

} // namespace vorn
