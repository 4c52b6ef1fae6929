// How long a step takes as the user meets it: the real program on an X server of its
// own (Xvfb), a 1280 x 900 window fitting each picture, Space (or a digit) pressed
// through XTEST, timed from the key press to the last large repaint (XDamage). Every
// figure is set against the floor measured in the same run on the same files: one
// file decoded into a reused buffer and resampled to the window, with no program
// around it (for HEIC, one decode by libheif alone). A step is done once nothing large
// was painted for 100 ms and the middle of the view shows colour: the view's
// background and its grey "on its way" notice are not the picture.
//
//   build/bench/bench_steps [--cores N] [--busy N] [--steps N] [--display N]
//                           [--program PATH] [--against PATH] [--only RUNS] [--startup-only]
//                           [--no-bus]
//
// --cores pins the benchmark, the X server and the program to the first N cores it may
// use (so `taskset -c 8-15 bench_steps --cores 2` takes cores 8 and 9); --busy keeps N
// busy loops at the program's own priority running on those cores after the floor is
// measured; --display takes that X display number instead of a free one; --program
// measures another build of the program (an older one, say) on the same files, with
// the helpers and plug-ins beside it; --only runs only the named runs (a comma-separated
// list of paced, strip, brisk, burst, cold, png, others, flood, sort, heic, memory,
// startup). The strip run is the paced one with the filmstrip shown, its thumbnails
// made into a cache of the run's own as the steps go.
//
// Start-up is timed last (or alone, with --startup-only): from starting the process to
// its window's map and to the last large paint before it goes quiet, against an empty
// Qt window of the same size started the same way, with the program installed as it
// ships (every plug-in and the helpers beside it) and 250 pages registered; the first
// picture drawn is set against a Qt window that decodes it whole with TurboJPEG, fits
// it and paints it, with nothing else (picture_window); --against
// times another build of the program (the one before a change, say) in the same rounds.
//
// Every program runs with a session bus of the benchmark's own, as on a desktop;
// --no-bus runs them all without one.

#include "StepCorpus.h"
#include "XDriver.h"
#include "app/MainWindowLayout.h"
#include "app/ProgramStores.h"
#include "browse/PicturePipeline.h"
#include "browse/PictureView.h"
#include "browse/Resample.h"
#include "core/OptionSettings.h"
#include "core/ProgramContext.h"
#include "decode/BackBuffer.h"
#include "decode/ImagePlugins.h"
#include "decode/PictureDecoder.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <libheif/heif.h>
#include <map>
#include <optional>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 900;
constexpr double kQuietMs = 100; // a step is done when nothing was painted for this long

struct Figures {
    double median = 0;
    double p90 = 0;
    double max = 0;
    int count = 0;
};

Figures Summarise(std::vector<double> values)
{
    Figures f;
    if (values.empty())
        return f;
    std::sort(values.begin(), values.end());
    f.count = int(values.size());
    f.median = values[values.size() / 2];
    f.p90 = values[std::min(values.size() - 1, values.size() * 9 / 10)];
    f.max = values.back();
    return f;
}

// The floor: each file decoded into a buffer kept between files, and fitted into a
// window-sized image, as the program does it but with nothing around it.
std::map<QString, double> gFloorOfFile; // corpus name to its floor, for the last key

class Floor {
public:
    explicit Floor(const QString& pluginPath)
    {
        plugins_.Add(pluginPath, { QStringLiteral(".png") });
    }

    // One file's floor in milliseconds, or a negative number when it did not decode.
    double Of(const QString& path)
    {
        QFile warm(path); // from the page cache, as the program reads it the second time
        if (warm.open(QIODevice::ReadOnly))
            warm.readAll();
        QElapsedTimer timer;
        timer.start();
        if (decoder_.Decode(path, buffer_) != vorn::DecodeOutcome::Decoded)
            return -1;
        if (const auto fitted
            = vorn::FittedSize(buffer_.Width(), buffer_.Height(), view_.width(), view_.height())) {
            vorn::ResamplePixels(buffer_.Pixels(), buffer_.Width(), buffer_.Height(),
                reinterpret_cast<std::uint32_t*>(view_.bits()), int(view_.bytesPerLine() / 4),
                *fitted);
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    vorn::ImagePlugins plugins_;
    vorn::PictureDecoder decoder_ { plugins_ };
    vorn::BackBuffer buffer_;
    QImage view_ { kWindowWidth, kWindowHeight, QImage::Format_RGB32 };
};

std::map<QString, std::vector<double>> MeasureFloor(
    const StepCorpus& corpus, const QString& pluginPath)
{
    Floor floor(pluginPath);
    std::map<QString, std::vector<double>> byKind;
    QStringList names = corpus.Jpegs + corpus.Others;
    for (const QString& name : names) {
        const double ms = floor.Of(corpus.Folder + name);
        if (ms < 0) {
            std::fprintf(stderr, "the floor could not decode %s\n", qPrintable(name));
            continue;
        }
        byKind[name.section(u'.', -1)].push_back(ms);
        gFloorOfFile[name] = ms;
    }
    return byKind;
}

// Decodes of a HEIC file by libheif alone, to interleaved RGBA as the plug-in asks
// for it, in milliseconds: three of them added to `times`; false when one failed.
bool HeicByLibheif(const QString& path, std::vector<double>& times)
{
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        heif_context* context = heif_context_alloc();
        heif_image_handle* handle = nullptr;
        heif_image* image = nullptr;
        const bool decoded
            = heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr)
                    .code
                == heif_error_Ok
            && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok
            && heif_decode_image(
                   handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
                    .code
                == heif_error_Ok;
        heif_image_release(image);
        heif_image_handle_release(handle);
        heif_context_free(context);
        if (!decoded)
            return false;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return true;
}

// Busy loops at the program's own priority on the benchmark's cores, from the moment
// they are made until they are destroyed: a machine whose cores other work keeps busy.
class BusyLoops {
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    ~BusyLoops()
    {
        for (const pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> pids_;
};

// An X server of the benchmark's own: display `wanted`, or a free one when it is 0.
class Xvfb {
public:
    QString Start(int wanted)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return QStringLiteral("Xvfb is not installed");
        for (int attempt = 0; attempt < (wanted > 0 ? 1 : 20); ++attempt) {
            const int number = wanted > 0 ? wanted : 300 + int((::getpid() + attempt * 31) % 600);
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            server_.start(QStringLiteral("Xvfb"),
                { QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1920x1200x24") });
            if (!server_.waitForStarted(3000))
                continue;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
                QThread::msleep(50);
            if (QFile::exists(socket)) {
                display_ = QStringLiteral(":%1").arg(number);
                return {};
            }
            server_.kill();
            server_.waitForFinished();
        }
        return QStringLiteral("Xvfb could not start a display");
    }
    ~Xvfb()
    {
        server_.terminate();
        server_.waitForFinished(3000);
    }
    QString Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// A session bus of the benchmark's own, where the program finds one on a desktop
// ($XDG_RUNTIME_DIR/bus): without one, the first control that speaks to screen readers
// has libdbus try to start a bus (a fork of the whole process), which no desktop does.
class SessionBus {
public:
    QString Start(const QString& folder)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        const QString socket = folder + QStringLiteral("/bus");
        daemon_.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--nopidfile"), QStringLiteral("--address=unix:path=") + socket });
        if (!daemon_.waitForStarted(3000))
            return QStringLiteral("dbus-daemon did not start");
        for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
            QThread::msleep(20);
        if (!QFile::exists(socket))
            return QStringLiteral("dbus-daemon made no socket");
        address_ = QStringLiteral("unix:path=") + socket;
        return {};
    }
    ~SessionBus()
    {
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }
    QString Address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// The program in a folder of its own, so its settings are the benchmark's: with the
// helpers beside it (the decoders, the plug-in check) and its PNG and HEIF plug-ins,
// each taken from the program's own folder where it has one.
struct Installation {
    QString base; // ends in '/'
    QString runtime;
    QString bus; // the session bus's address, or none

    bool Install(const QString& root, const QString& program)
    {
        base = root + QStringLiteral("/app/");
        runtime = root + QStringLiteral("/run");
        QDir().mkpath(base + QStringLiteral("dll"));
        QDir().mkpath(base + QStringLiteral("config"));
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString from = QFileInfo(program).absolutePath() + u'/';
        for (const QString& helper :
            { QStringLiteral("vorn-decoder"), QStringLiteral("vorn-plugin-check"),
                QStringLiteral("dll/ifPNG.spi"), QStringLiteral("dll/ifHEIF.spi") }) {
            if (QFile::exists(from + helper))
                QFile::copy(from + helper, base + helper);
        }
        return QFile::copy(program, base + QStringLiteral("vorn"));
    }

    // Every plug-in of `pluginFolder`, and the helper that tries them at start-up.
    bool AddShippedPlugins(const QString& pluginFolder, const QString& checker) const
    {
        QFile::remove(base + QStringLiteral("vorn-plugin-check"));
        bool copied = QFile::copy(checker, base + QStringLiteral("vorn-plugin-check"));
        for (const QString& name : QDir(pluginFolder).entryList({ QStringLiteral("*.spi") })) {
            QFile::remove(base + QStringLiteral("dll/") + name);
            copied = QFile::copy(pluginFolder + u'/' + name, base + QStringLiteral("dll/") + name)
                && copied;
        }
        return copied;
    }

    // Fit mode in a 1280 x 900 window; `pages` pages, with slot folders from `slotFolder`;
    // the filmstrip shown or not.
    void WriteSettings(
        int pages, const std::function<QString(int, int)>& slotFolder, bool filmstrip = false) const
    {
        vorn::test::RecordingPrompts prompts;
        vorn::test::FakeWindow window;
        window.placement = { 0, 0, kWindowWidth, kWindowHeight, vorn::WindowPlacement::Normal };
        vorn::ProgramContext context(base, base + QStringLiteral("config/"), prompts);
        vorn::ProgramStores stores(context, window);
        vorn::SetDefaultOptions(context.Options, context.Slots);
        context.Options.CurrentFullMode = true;
        context.Options.ShowFilmstrip = filmstrip ? 1 : 0;
        context.Pages.PageCount = pages;
        for (int p = 0; p < pages; ++p) {
            context.Pages.PageNames.at(std::size_t(p)) = QStringLiteral("ページ%1").arg(p + 1);
            for (int s = 0; s < vorn::SlotsPerPage; ++s) {
                const QString folder = slotFolder(p, s);
                context.Slots.Slot(p, s).FolderPath = folder;
                context.Slots.Slot(p, s).FolderName = QDir(folder).dirName();
            }
        }
        stores.PageStore.SavePagesAndSlots(context.Pages, context.Slots, stores.Settings);
        stores.Settings.SaveSettingsFile(vorn::OptionFile);
        QFile::remove(base + QStringLiteral("config/元に戻す.journal"));
    }

    QProcessEnvironment Environment(const QString& display) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Thumbnails go to a cache of the run's own, never the user's.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), runtime + QStringLiteral("/cache"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (bus.isEmpty())
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        return environment;
    }
};

// A folder of hard links to corpus files (a copy where links are refused), so the
// program may move them away without touching the corpus.
QString LinkFolder(
    const QString& folder, const QString& from, const QStringList& names, int times = 1)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    int n = 0;
    for (int t = 0; t < times; ++t) {
        for (const QString& name : names) {
            const QString target
                = folder + QStringLiteral("/%1_%2").arg(++n, 3, 10, QChar(u'0')).arg(name);
            if (::link(QFile::encodeName(from + name).constData(),
                    QFile::encodeName(target).constData())
                != 0)
                QFile::copy(from + name, target);
        }
    }
    return folder + u'/';
}

struct StepRun {
    std::vector<double> latencies; // per key
    double finalMs = -1; // the last key to the last paint
    double idleMb = 0; // resident once the first picture is on show
    double peakMb = 0; // the most resident at any time of the run (VmHWM)
    // The program's own memory (RssAnon + RssShmem, leaving out the pages of its
    // libraries): before the first key, the most after any step, and after the last.
    double startOwnMb = 0;
    double peakOwnMb = 0;
    double endOwnMb = 0;
    QString failure;
};

// A field of /proc/PID/status ("VmRSS", "VmHWM"), in megabytes.
double StatusMb(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').value(0).toDouble()
                / 1024.0;
    }
    return 0;
}

double OwnMb(qint64 pid)
{
    return StatusMb(pid, "RssAnon:") + StatusMb(pid, "RssShmem:");
}

struct RunPlan {
    QString folder; // the source folder the program opens
    unsigned long key = XK_space;
    int steps = 39;
    double paceMs = 400; // the next press this long after the previous repaint
    std::function<void(int)> beforeStep; // called with the step's number before its press
    std::function<unsigned long(int)> keyOfStep; // instead of `key`, when set
    double settleMs = 0; // after the first picture is on show, before the first key
};

class Bench {
public:
    Bench(XDriver& x, const Installation& app, const QString& display)
        : x_(x)
        , app_(app)
        , display_(display)
    {
    }

    StepRun Run(const RunPlan& plan)
    {
        StepRun run;
        QProcess program;
        if (!Start(program, plan.folder)) {
            run.failure = QStringLiteral("the program showed no window");
            return run;
        }
        const qint64 pid = program.processId();
        if (plan.settleMs > 0)
            x_.Collect(XDriver::Now() + plan.settleMs, 0);
        run.idleMb = StatusMb(pid, "VmRSS:");
        run.startOwnMb = OwnMb(pid);
        const int large = x_.WindowArea() / 10;
        double press = 0;
        double lastPaint = 0;
        for (int step = 0; step < plan.steps; ++step) {
            if (plan.beforeStep)
                plan.beforeStep(step);
            press = x_.Tap(plan.keyOfStep ? plan.keyOfStep(step) : plan.key);
            // Brisk and paced: wait until the window is quiet. Burst: the next key goes
            // in `paceMs` after the last repaint, quiet or not.
            const double quiet = plan.paceMs >= kQuietMs ? kQuietMs : plan.paceMs;
            std::vector<XDriver::Paint> paints = x_.Collect(press + 5000, quiet);
            // A view left empty (or saying its picture is on its way) while the
            // picture is decoded is not done yet.
            while (plan.paceMs >= kQuietMs && !PictureShown() && XDriver::Now() < press + 5000) {
                const std::vector<XDriver::Paint> more = x_.Collect(press + 5000, quiet);
                paints.insert(paints.end(), more.begin(), more.end());
            }
            double last = -1;
            for (const XDriver::Paint& paint : paints) {
                if (paint.Area >= large)
                    last = paint.At;
            }
            if (last < 0) {
                run.latencies.push_back(5000);
                lastPaint = XDriver::Now();
            } else {
                run.latencies.push_back(last - press);
                lastPaint = last;
            }
            if (plan.paceMs >= kQuietMs)
                x_.Collect(lastPaint + plan.paceMs, 0);
            run.peakOwnMb = std::max(run.peakOwnMb, OwnMb(pid));
        }
        // What the last key made current, painted: wait until all is quiet.
        const std::vector<XDriver::Paint> rest = x_.Collect(XDriver::Now() + 10000, 400);
        double last = lastPaint;
        for (const XDriver::Paint& paint : rest) {
            if (paint.Area >= large)
                last = paint.At;
        }
        run.finalMs = last - press;
        run.peakMb = StatusMb(pid, "VmHWM:");
        run.endOwnMb = OwnMb(pid);
        run.peakOwnMb = std::max(run.peakOwnMb, run.endOwnMb);
        Stop(program);
        return run;
    }

    // Keys faster than any decode: `presses` Space taps `intervalMs` apart, whatever
    // is painted. Then one digit moves the picture current at the end into `sorted`,
    // which tells whether every key counted. `hold` presses Space down and repeats it
    // instead, as a held key does, letting go after the last.
    struct Flood {
        double finalMs = -1; // the last key to the last paint
        int paintsAfter = 0; // large paints after the last key
        bool everyKeyCounted = false;
        int stoppedAt = -1; // steps from the first picture to the one current at the end
        QString failure;
    };
    Flood RunFlood(
        const QString& folder, const QString& sorted, int presses, double intervalMs, bool hold)
    {
        Flood flood;
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        QProcess program;
        if (!Start(program, folder)) {
            flood.failure = QStringLiteral("the program showed no window");
            return flood;
        }
        const int large = x_.WindowArea() / 10;
        double last = 0;
        for (int i = 0; i < presses; ++i) {
            last = hold ? x_.Press(XK_space) : x_.Tap(XK_space);
            x_.Collect(last + intervalMs, 0);
        }
        if (hold)
            last = x_.Release(XK_space);
        std::vector<XDriver::Paint> rest = x_.Collect(XDriver::Now() + 10000, 400);
        while (!PictureShown() && XDriver::Now() < last + 10000) {
            const std::vector<XDriver::Paint> more = x_.Collect(XDriver::Now() + 10000, 400);
            rest.insert(rest.end(), more.begin(), more.end());
        }
        for (const XDriver::Paint& paint : rest) {
            if (paint.Area >= large) {
                flood.finalMs = paint.At - last;
                ++flood.paintsAfter;
            }
        }
        x_.Tap(XK_1);
        x_.Collect(XDriver::Now() + 3000, 300);
        const QString expected = names.value(presses % int(names.size()));
        const QStringList moved = QDir(sorted).entryList(QDir::Files);
        flood.everyKeyCounted = moved == QStringList { expected };
        flood.stoppedAt = moved.isEmpty() ? -1 : int(names.indexOf(moved.first()));
        Stop(program);
        return flood;
    }

    // Starts the program on `folder` and waits until its window is up and quiet.
    bool Start(QProcess& program, const QString& folder)
    {
        x_.ListenForWindows();
        program.setProcessEnvironment(app_.Environment(display_));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startedAt_ = XDriver::Now();
        program.start(app_.base + QStringLiteral("vorn"), { folder });
        if (x_.WaitForMappedWindow(30000) < 0) {
            Stop(program);
            return false;
        }
        x_.WatchWindow();
        x_.Collect(XDriver::Now() + 10000, 500); // start-up settles
        // The first picture is on show before the first key.
        if (!PictureShown()) {
            while (!PictureShown() && XDriver::Now() < startedAt_ + 60000)
                x_.Collect(XDriver::Now() + 100, 0);
            x_.Collect(XDriver::Now() + 10000, 500);
        }
        return true;
    }

    void Stop(QProcess& program)
    {
        program.terminate();
        if (!program.waitForFinished(3000)) {
            program.kill();
            program.waitForFinished();
        }
        x_.Unwatch();
    }

    // The middle of the picture view shows a picture: a fifth of it or more has colour
    // (every corpus picture has). The view's background is grey, and so is the notice
    // that a picture is on its way, or cannot be shown, drawn over it.
    bool PictureShown()
    {
        // The menu bar above the view moves it down by less than its own height: the
        // middle half of the view is still in the view.
        const QRect view
            = vorn::LayOutMainWindow(QSize(x_.WindowWidth(), x_.WindowHeight())).Display;
        const QRect middle(view.left() + view.width() / 4, view.top() + view.height() / 4,
            view.width() / 2, view.height() / 2);
        return !middle.isEmpty()
            && x_.ColouredShare(middle.left(), middle.top(), middle.width(), middle.height(), 4, 4)
            >= 0.2;
    }

    struct StartTimes {
        double mapMs = -1; // from starting the process to its window's map
        double drawnMs = -1; // to the last large paint before the window goes quiet
    };

    // Starts `executable` in `installation` and times its window.
    StartTimes TimeStart(
        const Installation& installation, const QString& executable, const QStringList& arguments)
    {
        x_.ListenForWindows();
        QProcess program;
        program.setProcessEnvironment(installation.Environment(display_));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double start = XDriver::Now();
        program.start(executable, arguments);
        StartTimes times;
        const double mapped = x_.WaitForMappedWindow(30000);
        if (mapped >= 0) {
            x_.WatchWindow();
            const int large = x_.WindowArea() / 10;
            const std::vector<XDriver::Paint> paints = x_.Collect(XDriver::Now() + 5000, 300);
            times.mapMs = mapped - start;
            times.drawnMs = times.mapMs;
            for (const XDriver::Paint& paint : paints) {
                if (paint.Area >= large)
                    times.drawnMs = paint.At - start;
            }
        }
        Stop(program);
        // The program was killed, leaving its lock behind; a start after a clean exit
        // finds none.
        QFile::remove(installation.base + QStringLiteral("config/.vorn.lock"));
        return times;
    }

private:
    XDriver& x_;
    const Installation& app_;
    QString display_;
    double startedAt_ = 0;
};

// The floor of the picture `steps` steps on from the first in a linked folder, whose
// names are "NNN_" and the corpus name.
double FloorAfter(const QString& folder, int steps, double fallback)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        return fallback;
    const QString name = names.at(steps % names.size()).section(u'_', 1);
    const auto found = gFloorOfFile.find(name);
    return found == gFloorOfFile.end() ? fallback : found->second;
}

// The last key's picture is set against its own file's floor.
void PrintRow(
    const char* what, const Figures& f, double floor, double finalMs = -1, double finalFloor = 0)
{
    std::printf("%-34s %4d %9.1f %9.1f %9.1f %7.2f %7.2f %7.2f", what, f.count, f.median, f.p90,
        f.max, f.median / floor, f.p90 / floor, f.max / floor);
    if (finalMs >= 0)
        std::printf(" %9.1f %6.2f", finalMs, finalMs / (finalFloor > 0 ? finalFloor : floor));
    std::printf("\n");
}

bool SameFileSystem(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int cores = 0;
    int busy = 0;
    int steps = 39;
    int display = 0;
    QString against;
    QString program = QStringLiteral(VORN_PROGRAM);
    QStringList only;
    if (args.contains(QStringLiteral("--startup-only")))
        only << QStringLiteral("startup");
    const bool withBus = !args.contains(QStringLiteral("--no-bus"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--cores"))
            cores = args[i + 1].toInt();
        if (args[i] == QStringLiteral("--busy"))
            busy = std::clamp(args[i + 1].toInt(), 0, 64);
        if (args[i] == QStringLiteral("--steps"))
            steps = std::clamp(args[i + 1].toInt(), 3, 39);
        if (args[i] == QStringLiteral("--display"))
            display = QString(args[i + 1]).remove(u':').toInt();
        if (args[i] == QStringLiteral("--program"))
            program = args[i + 1];
        if (args[i] == QStringLiteral("--against"))
            against = args[i + 1];
        if (args[i] == QStringLiteral("--only"))
            only << args[i + 1].split(u',', Qt::SkipEmptyParts);
    }
    const auto runs = [&](const char* name) {
        return only.isEmpty() || only.contains(QString::fromLatin1(name));
    };
    if (cores > 0) {
        // The first `cores` of the cores this process may use.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cores; ++c) {
            if (CPU_ISSET(c, &allowed)) {
                CPU_SET(c, &set);
                ++taken;
            }
        }
        sched_setaffinity(0, sizeof set, &set);
    }
    const QString here = QCoreApplication::applicationDirPath();
    const QString plugin = QStringLiteral(VORN_PNG_PLUGIN);

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/vorn-bench/corpus-1");
    StepCorpus corpus;
    if (!corpus.Make(cache)) {
        std::fprintf(stderr, "the corpus could not be written to %s\n", qPrintable(cache));
        return 1;
    }

    std::printf("cores: %d (of %d on the machine)\n", QThread::idealThreadCount(),
        int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::map<QString, std::vector<double>> floorByKind = MeasureFloor(corpus, plugin);
    const Figures jpegFloor = Summarise(floorByKind[QStringLiteral("jpg")]);
    const Figures pngFloor = Summarise(floorByKind[QStringLiteral("png")]);
    std::printf("floor (decode into a reused buffer + fit into %dx%d), median ms: jpg %.1f, png "
                "%.1f, gif %.1f, bmp %.1f\n\n",
        kWindowWidth, kWindowHeight, jpegFloor.median, pngFloor.median,
        Summarise(floorByKind[QStringLiteral("gif")]).median,
        Summarise(floorByKind[QStringLiteral("bmp")]).median);

    std::optional<BusyLoops> loops;
    if (busy > 0) {
        loops.emplace(busy);
        std::printf("%d busy loops at the program's priority on the same cores\n\n", busy);
    }

    Xvfb server;
    if (const QString why = server.Start(display); !why.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    XDriver x;
    if (const QString why = x.Open(server.Display()); !why.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    QTemporaryDir work;
    SessionBus bus;
    if (withBus) {
        if (const QString why = bus.Start(work.path()); !why.isEmpty())
            std::printf("without a session bus: %s\n\n", qPrintable(why));
    } else {
        std::printf("without a session bus (--no-bus)\n\n");
    }
    Installation app;
    app.bus = bus.Address();
    if (!app.Install(work.path(), program)) {
        std::fprintf(
            stderr, "the program could not be installed into %s\n", qPrintable(work.path()));
        return 1;
    }
    const QString sameDrive = work.path() + QStringLiteral("/sorted");
    QDir().mkpath(sameDrive);
    // A second file system for moves across them, when one can be written.
    QString otherDrive;
    for (const QString& candidate : { QStringLiteral("/dev/shm"), QStringLiteral("/tmp"),
             QStandardPaths::writableLocation(QStandardPaths::HomeLocation) }) {
        QTemporaryDir probe(candidate + QStringLiteral("/vorn-bench-XXXXXX"));
        if (probe.isValid() && !SameFileSystem(probe.path(), corpus.Folder)
            && !SameFileSystem(probe.path(), work.path())) {
            otherDrive = candidate + QStringLiteral("/vorn-bench-sorted-%1").arg(::getpid());
            QDir().mkpath(otherDrive);
            break;
        }
    }
    const auto slotFolders = [&](int, int s) {
        return s == 1 ? sameDrive : s == 2 ? otherDrive : QString();
    };
    app.WriteSettings(1, slotFolders);

    Bench bench(x, app, server.Display());
    // The program as it ships, beside the one the step runs use: every plug-in, tried
    // by the helper at each start, and 250 pages with every slot registered. --against
    // installs another build the same way, timed in the same rounds.
    auto ship = [&](const QString& folder, const QString& executable, Installation& shipped) {
        shipped.bus = bus.Address();
        if (!shipped.Install(work.path() + folder, executable)
            || !shipped.AddShippedPlugins(
                QStringLiteral(VORN_PLUGIN_DIR), QStringLiteral(VORN_PLUGIN_CHECK))) {
            std::fprintf(stderr, "%s could not be installed into %s\n", qPrintable(executable),
                qPrintable(work.path()));
            return false;
        }
        shipped.WriteSettings(vorn::MaxPages,
            [&](int p, int s) { return sameDrive + QStringLiteral("/p%1s%2").arg(p).arg(s); });
        return true;
    };
    Installation shipped;
    Installation other;
    if (!ship(QStringLiteral("/shipped"), program, shipped)
        || (!against.isEmpty() && !ship(QStringLiteral("/against"), against, other)))
        return 1;
    const QString startFolder = work.path() + QStringLiteral("/start");
    auto startUp = [&] {
        // The first picture of the start folder is camera-sized.
        LinkFolder(startFolder, corpus.Folder, corpus.Jpegs.mid(0, 3));
        struct Case {
            QString name;
            const Installation* installation;
            QString executable;
            QStringList arguments;
            std::vector<double> map;
            std::vector<double> drawn;
        };
        const QString firstPicture
            = startFolder + u'/' + QDir(startFolder).entryList(QDir::Files, QDir::Name).value(0);
        std::vector<Case> cases {
            { QStringLiteral("an empty Qt window"), &shipped,
                here + QStringLiteral("/empty_window"), {}, {}, {} },
            { QStringLiteral("Qt and TurboJPEG, the first picture"), &shipped,
                here + QStringLiteral("/picture_window"), { firstPicture }, {}, {} },
        };
        for (const Installation* installation : { &shipped, &other }) {
            if (installation->base.isEmpty())
                continue;
            const QString which
                = installation == &other ? QStringLiteral(" (--against)") : QString();
            const QString executable = installation->base + QStringLiteral("vorn");
            cases.push_back(
                { QStringLiteral("no folder") + which, installation, executable, {}, {}, {} });
            cases.push_back({ QStringLiteral("a folder of camera pictures") + which, installation,
                executable, { startFolder }, {}, {} });
        }
        constexpr int kRounds = 15;
        for (int i = 0; i < kRounds; ++i) {
            for (Case& c : cases) {
                const Bench::StartTimes times
                    = bench.TimeStart(*c.installation, c.executable, c.arguments);
                c.map.push_back(times.mapMs);
                c.drawn.push_back(times.drawnMs);
            }
        }
        const double emptyMap = Summarise(cases[0].map).median;
        const double pictureDrawn = Summarise(cases[1].drawn).median;
        std::printf("\nstart-up, 250 pages with every slot registered, every plug-in tried (median "
                    "of %d; drawn: the last large paint before the window goes quiet; "
                    "drawn/picture: against Qt and TurboJPEG alone):\n",
            kRounds);
        std::printf(
            "%-44s %9s %11s %9s %13s\n", "", "map ms", "map/empty", "drawn ms", "drawn/picture");
        for (const Case& c : cases) {
            const double map = Summarise(c.map).median;
            const double drawn = Summarise(c.drawn).median;
            std::printf("%-44s %9.1f %11.2f %9.1f", qPrintable(c.name), map, map / emptyMap, drawn);
            if (c.arguments.contains(startFolder))
                std::printf(" %13.2f", drawn / pictureDrawn);
            std::printf("\n");
        }
    };
    if (only == QStringList { QStringLiteral("startup") }) {
        startUp();
        return 0;
    }
    const QString source = work.path() + QStringLiteral("/source");
    std::printf("(the last key's picture is set against its own file's floor)\n");
    std::printf("%-34s %4s %9s %9s %9s %7s %7s %7s %9s %6s\n", "run (ms; ratios to the floor)", "n",
        "median", "p90", "max", "med/fl", "p90/fl", "max/fl", "last key", "/fl");

    struct Pace {
        const char* name;
        double ms;
    };
    for (const Pace pace : { Pace { "paced", 400 }, Pace { "strip", 400 }, Pace { "brisk", 150 },
             Pace { "burst", 20 } }) {
        if (!runs(pace.name))
            continue;
        const bool strip = QByteArrayView(pace.name) == "strip";
        app.WriteSettings(1, slotFolders, strip);
        QDir(app.runtime + QStringLiteral("/cache")).removeRecursively();
        RunPlan plan;
        plan.folder = LinkFolder(source, corpus.Folder, corpus.Jpegs);
        plan.steps = steps;
        plan.paceMs = pace.ms;
        const double finalFloor = FloorAfter(plan.folder, plan.steps, jpegFloor.median);
        const StepRun run = bench.Run(plan);
        if (strip)
            app.WriteSettings(1, slotFolders);
        const QByteArray name = strip
            ? QByteArrayLiteral("jpg paced, filmstrip shown")
            : QStringLiteral("jpg %1 (%2 ms)").arg(QLatin1String(pace.name)).arg(pace.ms).toUtf8();
        if (!run.failure.isEmpty()) {
            std::printf("%s: %s\n", name.constData(), qPrintable(run.failure));
            continue;
        }
        PrintRow(
            name.constData(), Summarise(run.latencies), jpegFloor.median, run.finalMs, finalFloor);
        if (pace.ms >= 400 && !strip) {
            // The cache's cap, and two 24-megapixel pictures: the one on show and one
            // being decoded.
            const double allowed = run.idleMb + double(vorn::PicturePipeline::kCacheBytes >> 20)
                + 2 * 6000.0 * 4000 * 4 / (1 << 20);
            std::printf("  memory: %.0f MB once started, at most %.0f MB while stepping (allowed "
                        "%.0f MB)\n",
                run.idleMb, run.peakMb, allowed);
        }
    }
    if (runs("cold")) {
        // Cold: each next file is touched just before its key, so nothing decoded ahead
        // can be used. Its floor is measured just before that, the program idle, so
        // that the machine is in the same state for both: its speed drifts over the
        // minutes between the floor at the start and this run.
        RunPlan plan;
        plan.folder = LinkFolder(source, corpus.Folder, corpus.Jpegs);
        plan.steps = std::min(steps, 15);
        QStringList names = QDir(plan.folder).entryList(QDir::Files, QDir::Name);
        Floor floor(plugin);
        std::vector<double> floors;
        plan.beforeStep = [&](int step) {
            const QString next = plan.folder + names.value(step + 1);
            if (const double ms = floor.Of(next); ms >= 0)
                floors.push_back(ms);
            ::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), nullptr, 0);
        };
        const StepRun run = bench.Run(plan);
        const double beside = floors.empty() ? jpegFloor.median : Summarise(floors).median;
        // The last key's picture against its own file's floor, measured before that key.
        PrintRow("jpg cold, paced", Summarise(run.latencies), beside, run.finalMs,
            floors.empty() ? beside : floors.back());
        std::printf("  (against the floor measured before each key: %.1f ms; %.1f ms at the "
                    "start)\n",
            beside, jpegFloor.median);
    }
    if (runs("png")) {
        RunPlan plan;
        QStringList pngs;
        for (const QString& name : corpus.Others) {
            if (name.endsWith(QStringLiteral(".png")))
                pngs << name;
        }
        plan.folder = LinkFolder(source, corpus.Folder, pngs, 3);
        plan.steps = std::min(steps, int(pngs.size()) * 3 - 1);
        const double finalFloor = FloorAfter(plan.folder, plan.steps, pngFloor.median);
        const StepRun run = bench.Run(plan);
        PrintRow("png paced (plug-in)", Summarise(run.latencies), pngFloor.median, run.finalMs,
            finalFloor);
        plan.paceMs = 20;
        plan.folder = LinkFolder(source, corpus.Folder, pngs, 3);
        const StepRun burst = bench.Run(plan);
        PrintRow("png burst (20 ms)", Summarise(burst.latencies), pngFloor.median, burst.finalMs,
            finalFloor);
    }
    if (runs("others")) {
        RunPlan plan;
        plan.folder = LinkFolder(source, corpus.Folder, corpus.Others);
        plan.steps = int(corpus.Others.size()) - 1;
        const StepRun run = bench.Run(plan);
        PrintRow("png/gif/bmp paced", Summarise(run.latencies), jpegFloor.median, run.finalMs);
    }
    // Keys faster than decoding, and a held Space.
    for (const auto& [name, presses, interval, hold] :
        { std::tuple { "jpg, a key every 30 ms (20 keys)", 20, 30.0, false },
            std::tuple { "jpg, Space held 3 s (repeat 33 ms)", 90, 33.0, true } }) {
        if (!runs("flood"))
            break;
        const QString folder = LinkFolder(source, corpus.Folder, corpus.Jpegs);
        QDir(sameDrive).removeRecursively();
        QDir().mkpath(sameDrive);
        const double finalFloor = FloorAfter(folder, presses, jpegFloor.median);
        const Bench::Flood flood = bench.RunFlood(folder, sameDrive, presses, interval, hold);
        if (!flood.failure.isEmpty()) {
            std::printf("%s: %s\n", name, qPrintable(flood.failure));
            continue;
        }
        std::printf("%-34s last key to its picture %.1f ms (%.2f of the floor), %d large paints "
                    "after it, ",
            name, flood.finalMs, flood.finalMs / finalFloor, flood.paintsAfter);
        // A held key repeats as the X server pleases, so only the taps can be counted.
        if (hold)
            std::printf("stopped %d steps on\n", flood.stoppedAt);
        else
            std::printf("every key counted: %s\n", flood.everyKeyCounted ? "yes" : "NO");
        QDir(sameDrive).removeRecursively();
        QDir().mkpath(sameDrive);
    }

    // Sorting: each picture moved by its digit, paced.
    for (const auto& [name, key, folder] :
        { std::tuple { "jpg move, one file system", XK_1, sameDrive },
            std::tuple { "jpg move, across file systems", XK_2, otherDrive } }) {
        if (!runs("sort"))
            break;
        if (folder.isEmpty()) {
            std::printf("%s: skipped, no second file system can be written\n", name);
            continue;
        }
        RunPlan plan;
        plan.folder = LinkFolder(source, corpus.Folder, corpus.Jpegs);
        plan.key = key;
        plan.steps = steps;
        const double finalFloor = FloorAfter(plan.folder, plan.steps, jpegFloor.median);
        const StepRun run = bench.Run(plan);
        PrintRow(name, Summarise(run.latencies), jpegFloor.median, run.finalMs, finalFloor);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    if (!otherDrive.isEmpty())
        QDir(otherDrive).removeRecursively();

    if (runs("heic") && !corpus.Heics.isEmpty()) {
        // Keys faster than HEIC decodes, against libheif decoding the last key's file
        // alone, between the runs, for a machine whose load changes. Medians of three.
        const int presses = 10;
        std::vector<double> finals;
        std::vector<double> decodes;
        bool everyKeyCounted = true;
        for (int round = 0; round < 3; ++round) {
            const QString folder = LinkFolder(source, corpus.Folder, corpus.Heics, 2);
            const QString last
                = folder + QDir(folder).entryList(QDir::Files, QDir::Name).value(presses);
            HeicByLibheif(last, decodes);
            const Bench::Flood flood = bench.RunFlood(folder, sameDrive, presses, 400, false);
            if (!flood.failure.isEmpty()) {
                std::printf("heic: %s\n", qPrintable(flood.failure));
                break;
            }
            finals.push_back(flood.finalMs);
            everyKeyCounted = everyKeyCounted && flood.everyKeyCounted;
            QDir(sameDrive).removeRecursively();
            QDir().mkpath(sameDrive);
        }
        const double finalMs = Summarise(finals).median;
        const double floor = Summarise(decodes).median;
        if (!finals.empty() && floor > 0)
            std::printf("heic 12 MP, a key every 400 ms (%d keys): last key to its picture %.1f "
                        "ms; one libheif decode of it %.1f ms; ratio %.2f; every key counted: %s\n",
                presses, finalMs, floor, finalMs / floor, everyKeyCounted ? "yes" : "NO");
    } else if (runs("heic")) {
        std::printf("heic: skipped, heif-enc is not installed\n");
    }

    if (runs("memory")) {
        // The window's own memory: 31 pictures forward and back, then the largest
        // picture the program decodes and a few steps on from it.
        RunPlan plan;
        plan.folder = LinkFolder(source, corpus.Folder, corpus.Jpegs.mid(0, 31));
        plan.steps = 60;
        plan.keyOfStep = [](int step) { return step < 30 ? XK_space : XK_BackSpace; };
        const StepRun run = bench.Run(plan);
        std::printf("memory, 31 jpg forward and back (fit): VmHWM %.0f MB; RssAnon + RssShmem "
                    "at most %.0f MB, %.0f MB at the end; %.0f MB resident once started\n",
            run.peakMb, run.peakOwnMb, run.endOwnMb, run.idleMb);
        if (const QString large = corpus.MakeLarge(); !large.isEmpty()) {
            plan.folder
                = LinkFolder(source, corpus.Folder, QStringList { large } + corpus.Jpegs.mid(0, 6));
            plan.steps = 6;
            plan.keyOfStep = {};
            // Time for its whole picture, decoded meanwhile for actual size, to arrive.
            plan.settleMs = 8000;
            const StepRun after = bench.Run(plan);
            std::printf("memory, %s shown (fit), then 6 jpg steps on: VmHWM %.0f MB; "
                        "RssAnon + RssShmem %.0f MB once it was shown, %.0f MB at the end\n",
                qPrintable(large), after.peakMb, after.startOwnMb, after.endOwnMb);
        }
    }

    // Start-up with 250 pages, every slot registered, against an empty Qt window.
    if (runs("startup"))
        startUp();
    return 0;
}
