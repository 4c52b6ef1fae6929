#include "ImagePlugins.h"

#include "DecoderProcess.h"
#include "ImagePluginAbi.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "platform/TrustedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <dlfcn.h>
#include <unistd.h>

namespace vorn {

namespace {

constexpr int kCheckMs = 5000;
constexpr int kUnloadable = 3;
constexpr int kStartsThreads = 5;

// The extensions of "*.png;*.apng" lines ("patterns<TAB>description").
QStringList ExtensionsOf(const QByteArray& answer)
{
    QStringList extensions;
    // The line "*.png;*.apng<TAB>PNG" gives ".png" and ".apng": the star goes and the dot stays,
    // as ImagePlugin compares name endings. An empty line gives nothing.
    for (const QByteArray& line : answer.split('\n')) {
        const QByteArray patterns = line.split('\t').value(0);
        for (const QByteArray& pattern : patterns.split(';'))
            if (pattern.startsWith("*.") && pattern.size() > 2)
                extensions << QString::fromLatin1(pattern.mid(1)).toLower();
    }
    return extensions;
}

// What a plug-in declares, asked in this process.
QStringList AskInProcess(const QString& path, QString& problem)
{
    void* library = ::dlopen(EncodeFileName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto info = library != nullptr
        ? reinterpret_cast<spi::GetPluginInfoFunction>(::dlsym(library, spi::kGetPluginInfoSymbol))
        : nullptr;
    QStringList extensions;
    if (info != nullptr) {
        char buffer[256] = {};
        if (info(0, buffer, sizeof buffer) > 0 && qstrcmp(buffer, spi::kInterfaceVersion) == 0) {
            QByteArray lines;
            for (int n = 2; n < 66 && info(n, buffer, sizeof buffer) > 0; n += 2)
                lines += QByteArray(buffer, int(qstrnlen(buffer, sizeof buffer))) + '\n';
            extensions = ExtensionsOf(lines);
        }
    }
    if (library != nullptr)
        ::dlclose(library);
    if (extensions.isEmpty()) {
        //: Why an image plug-in is left out: it cannot be loaded or declares nothing.
        problem = ImagePlugins::tr("読み込めません");
    }
    return extensions;
}

} // namespace

void ImagePlugins::LoadFolder(const QString& folder, const QString& checker)
{
    Take(Check(folder, checker));
}

QString ImagePlugins::Distrust(const FileTrust& trust)
{
    switch (trust.Is) {
    case FileTrust::Verdict::Trusted: return {};
    case FileTrust::Verdict::OpenToOthers:
        if (!trust.OpenIsFolder) {
            //: Why an image plug-in is left out: another user can change its file.
            return tr("他のユーザーが書き換えられます");
        }
        //: Why an image plug-in is left out: it lies in (or below) a folder another
        //: user can change; %1 is that folder.
        return tr("他のユーザーが書き換えられるフォルダ %1 の中にあります")
            .arg(ShownFileName(trust.OpenPath));
    case FileTrust::Verdict::Missing:
    case FileTrust::Verdict::NotRegular: break;
    }
    //: Why an image plug-in is left out: it cannot be loaded or declares nothing.
    return tr("読み込めません");
}

PluginChecks ImagePlugins::Check(const QString& folder, const QString& checker)
{
    // Each by the name it has in the folder, and by the path it is loaded from.
    struct Candidate {
        QString Name;
        QString Path;
    };
    PluginChecks checks;
    // A plug-in that answered well is used; any other is named with what went wrong.
    auto take = [&checks](const Candidate& plugin, const QStringList& extensions,
                    const QString& problem) {
        if (problem.isEmpty())
            checks.Usable.push_back({ plugin.Path, extensions });
        else
            //: A line naming an image plug-in left out; %1 is its file name, %2 why.
            checks.Problems << tr("%1: %2").arg(plugin.Name, problem);
    };
    // A plug-in runs with the user's rights, before any confinement, in the checker and
    // in every decoder helper: only one that nobody but the user and root could have
    // put in place is tried at all. It is then tried and loaded from its own path, its
    // links resolved, as that is the path whose every step was checked.
    std::vector<Candidate> plugins;
    for (const QFileInfo& file : QDir(folder).entryInfoList(
             { QStringLiteral("*.spi") }, QDir::Files | QDir::Readable, QDir::Name)) {
        const FileTrust trust = TrustFile(file.absoluteFilePath(), ::geteuid());
        const Candidate plugin { file.fileName(), trust.Resolved };
        if (const QString problem = Distrust(trust); !problem.isEmpty())
            take(plugin, {}, problem);
        else
            plugins.push_back(plugin);
    }
    if (!QFileInfo(checker).isExecutable()) {
        for (const Candidate& plugin : plugins) {
            QString problem;
            const QStringList extensions = AskInProcess(plugin.Path, problem);
            take(plugin, extensions, problem);
        }
        return checks;
    }
    // All are tried at once: start-up waits for the slowest, not for their sum.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Candidate& plugin : plugins) {
        auto check = std::make_unique<QProcess>();
        // Its standard output is its answer; what the plug-in writes to standard error
        // is shown only when the user asks for it.
        if (HelperOutputWanted()) {
            check->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        } else {
            check->setProcessChannelMode(QProcess::SeparateChannels);
            check->setStandardErrorFile(QProcess::nullDevice());
        }
        check->start(checker, { plugin.Path });
        processes.push_back(std::move(check));
    }
    for (std::size_t i = 0; i < processes.size(); ++i) {
        QProcess& check = *processes[i];
        QString problem;
        if (!check.waitForFinished(kCheckMs)) {
            check.kill();
            check.waitForFinished(1000);
            //: Why an image plug-in is left out: it did not answer in time.
            problem = tr("応答がありません");
        } else if (check.exitStatus() == QProcess::CrashExit) {
            //: Why an image plug-in is left out: it crashed when asked.
            problem = tr("異常終了しました");
        } else if (check.exitCode() == kUnloadable) {
            //: Why an image plug-in is left out: it cannot be loaded or declares nothing.
            problem = tr("読み込めません");
        } else if (check.exitCode() == kStartsThreads) {
            //: Why an image plug-in is left out: it starts a thread of its own as soon as
            //: it is loaded, which the confined helpers that read pictures cannot allow.
            problem = tr("読み込むとスレッドを開始します");
        } else if (check.exitCode() != 0) {
            //: Why an image plug-in is left out: its answer makes no sense.
            problem = tr("応答が正しくありません");
        }
        const QStringList extensions = ExtensionsOf(check.readAllStandardOutput());
        if (problem.isEmpty() && extensions.isEmpty()) {
            //: Why an image plug-in is left out: its answer makes no sense.
            problem = tr("応答が正しくありません");
        }
        take(plugins[i], extensions, problem);
    }
    return checks;
}

void ImagePlugins::Take(const PluginChecks& checks)
{
    for (const PluginChecks::Passed& plugin : checks.Usable)
        Add(plugin.LibraryPath, plugin.Extensions);
    problems_ << checks.Problems;
}

void ImagePlugins::Add(const QString& libraryPath, const QStringList& extensions)
{
    // ImagePlugin can be neither copied nor moved, and held this way it keeps its address when the
    // vector grows, so pointers from For stay valid.
    plugins_.push_back(std::make_unique<ImagePlugin>(libraryPath, extensions));
}

PictureFormats ImagePlugins::Formats() const
{
    QStringList extensions;
    for (const auto& plugin : plugins_)
        extensions << plugin->Extensions();
    return PictureFormats(extensions);
}

ImagePlugin* ImagePlugins::For(const QString& path) const
{
    QByteArray head;
    bool read = false;
    for (const auto& plugin : plugins_) {
        if (!plugin->ReadsName(path))
            continue;
        // The head is read at most once, and only after a name matches; the flag keeps an empty
        // result from being read again for the next plug-in.
        if (!read) {
            head = ReadFileHead(path, qint64(spi::kHeadBytes));
            read = true;
        }
        if (plugin->Reads(path, head))
            return plugin.get();
    }
    return nullptr;
}

} // namespace vorn
