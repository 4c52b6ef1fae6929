#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <memory>
#include <unistd.h>

namespace vorn::test {

// An X server of the test's own (Xvfb), for tests that run the whole program as a
// separate process, drive it as a user would and read what its windows show through
// xdotool. Ready() is false, with the reason in Why(), where no X server can start;
// such tests skip.
class DesktopSession {
public:
    explicit DesktopSession(const QString& runtimeFolder)
        : runtimeFolder_(runtimeFolder)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            why_ = QStringLiteral("Xvfb is not installed");
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            why_ = QStringLiteral("xdotool is not installed");
            return;
        }
        QDir().mkpath(runtimeFolder_);
        QFile::setPermissions(runtimeFolder_,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const int display : CandidateDisplays()) {
            if (server_)
                break;
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            auto server = std::make_unique<QProcess>();
            server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // -noreset: a server that resets as its last client goes (a program the test
            // killed) refuses the next one for a moment, and on a slow machine that next
            // start then finds no display.
            server->start(QStringLiteral("Xvfb"),
                { QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24") });
            if (!server->waitForStarted(3000))
                continue;
            // Ready once a client can connect: a socket file alone may be one a server
            // that is just ending left behind, and this one then exits at once.
            const QString name = QStringLiteral(":%1").arg(display);
            QDeadlineTimer deadline(5000);
            while (
                !deadline.hasExpired() && server->state() == QProcess::Running && !Connects(name))
                server->waitForFinished(50);
            if (server->state() == QProcess::Running && Connects(name)) {
                display_ = name;
                server_ = std::move(server);
            } else {
                server->kill();
                server->waitForFinished(1000);
            }
        }
        if (!server_)
            why_ = QStringLiteral("Xvfb could not start a display");
    }

    ~DesktopSession()
    {
        if (server_) {
            server_->terminate();
            server_->waitForFinished(3000);
        }
    }

    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Ready() const { return server_ != nullptr; }
    QString Why() const { return why_; }

    // What a program started on this display gets: the display, the X platform, and a
    // runtime folder of its own.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder_);
        return environment;
    }

    // Runs xdotool with these arguments on this display; its standard output.
    QString XDoTool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(Environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // The titles of the windows on show whose title holds `text`.
    QStringList WindowTitles(const QString& text) const
    {
        const QString found = XDoTool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), QRegularExpression::escape(text),
            QStringLiteral("getwindowname"), QStringLiteral("%@") });
        return found.split(u'\n', Qt::SkipEmptyParts);
    }

    // Waits until a window on show has a title holding `text`; generous, since a
    // sanitizer build on a loaded machine starts slowly.
    bool WaitForWindow(const QString& text, int timeoutMs = 30000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (WindowTitles(text).isEmpty()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }

private:
    // The displays named in VORN_TEST_DISPLAYS ("91,92" or "91 92"), for a machine whose
    // users share out the display numbers; else a spread of numbers, so that parallel
    // tests each take a display of their own.
    // Whether an X client can connect to `display` now.
    static bool Connects(const QString& display)
    {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral("xdotool"), { QStringLiteral("getdisplaygeometry") });
        return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0;
    }

    static QList<int> CandidateDisplays()
    {
        QList<int> displays;
        const QString named = qEnvironmentVariable("VORN_TEST_DISPLAYS");
        for (const QString& number :
            named.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int display = QString(number).remove(u':').toInt(&ok);
            if (ok && display >= 0)
                displays << display;
        }
        if (!named.trimmed().isEmpty())
            return displays;
        for (int attempt = 0; attempt < 20; ++attempt)
            displays << 100 + int((::getpid() + attempt * 37) % 800);
        return displays;
    }

    QString runtimeFolder_;
    QString display_;
    QString why_;
    std::unique_ptr<QProcess> server_;
};

} // namespace vorn::test
