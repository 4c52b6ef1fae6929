// vorn-decoder: turns picture files into pixels for the window, in a process of its
// own, so that a file that crashes or hangs a decoder costs only its own picture.
//
// The window starts a few of these with one end of a socket pair as descriptor 3 and
// the plug-ins it accepted on the command line. Each loads those plug-ins, confines
// itself, says hello, and then decodes one picture at a time: a request brings the
// picture's open file, the reply brings its pixels in a sealed memory file.
#include "Confinement.h"
#include "decode/BackBuffer.h"
#include "decode/DecoderProtocol.h"
#include "decode/ImagePlugins.h"
#include "decode/PictureDecoder.h"
#include "decode/PictureLimits.h"
#include "decode/SharedPixels.h"
#include "decode/ThumbnailDecoder.h"
#include "platform/OwnThreads.h"

#include <QBuffer>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace vorn;
using namespace vorn::decoding;

namespace {

constexpr int kUsage = kExitUsage;

// Qt finds its image format plug-ins by opening folders and libraries, which a
// confined helper can no longer do: each is loaded now.
void LoadQtImageFormats()
{
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        QImageReader reader(&empty, format);
        (void)reader.canRead();
    }
}

class Server {
public:
    explicit Server(PictureDecoder& decoder)
        : decoder_(decoder)
        , thumbnails_(decoder)
    {
        // One thread decodes, one gives memory back: both live as long as the helper,
        // so that a decode starts on a thread that is running already, and the last
        // picture's memory goes back beside the next decode, not before it.
        decoding_ = std::thread([this] { DecodeJobs(); });
        releasing_ = std::thread([this] { ReleaseOutputs(); });
    }

    int Run()
    {
        for (;;) {
            Request request;
            int fd = -1;
            if (!ReceiveRecord(kHelperSocket, &request, sizeof(request), fd))
                return errno == 0 ? 0 : kUsage; // the window has gone, or speaks nonsense
            if (request.Magic != kRequestMagic) {
                if (fd >= 0)
                    ::close(fd);
                return kUsage;
            }
            if (request.Kind == RequestKind::Cancel) {
                if (busy_.load() && request.Id == currentId_.load())
                    abandon_.store(true);
                if (fd >= 0)
                    ::close(fd);
                continue;
            }
            const bool thumbnail = request.Kind == RequestKind::Thumbnail;
            const bool sound = request.Kind == RequestKind::Decode
                || (thumbnail && request.CoverWidth >= 1 && request.CoverWidth <= kLargestThumbnail
                    && request.CoverHeight == request.CoverWidth);
            if (!sound || fd < 0 || busy_.load()) {
                if (fd >= 0)
                    ::close(fd);
                Reply refused;
                refused.Id = request.Id;
                refused.Kind = thumbnail ? RequestKind::Thumbnail : RequestKind::Decode;
                refused.Failure = DecodeFailure::Broken;
                Send(refused, -1);
                continue;
            }
            busy_.store(true);
            abandon_.store(false);
            currentId_.store(request.Id);
            {
                const std::lock_guard<std::mutex> lock(jobMutex_);
                job_ = Job { request, fd };
            }
            jobReady_.notify_one();
        }
    }

private:
    void Send(const Reply& reply, int fd)
    {
        const std::lock_guard<std::mutex> lock(sendMutex_);
        if (!SendRecord(kHelperSocket, &reply, sizeof(reply), fd))
            std::_Exit(0); // the window has gone
    }

    struct Job {
        Request request;
        int fd = -1;
    };
    // Where a decode writes, kept together until its memory has gone back.
    struct Output {
        MemoryFilePixels memory;
        BackBuffer picture { &memory };
    };

    void DecodeJobs()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(jobMutex_);
            jobReady_.wait(lock, [this] { return job_.has_value(); });
            const Job job = *job_;
            job_.reset();
            lock.unlock();
            Decode(job.request, job.fd);
        }
    }

    void ReleaseOutputs()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(releaseMutex_);
            releaseReady_.wait(lock, [this] { return !released_.empty(); });
            std::unique_ptr<Output> output = std::move(released_.front());
            released_.pop_front();
            lock.unlock();
            // Letting a large picture's mapping go takes a while; the window has it.
            output->picture.ReleaseMemory();
            output.reset();
            // Memory of a large picture goes back to the system, not to a free list.
            ::malloc_trim(0);
        }
    }

    void Decode(const Request& request, int fd)
    {
        // The decoders know the picture by this name alone; the window answers its
        // opening with a descriptor of the picture, as the filter hands it the call.
        const QByteArray name = PictureName(request.Extension);
        auto output = std::make_unique<Output>();
        MemoryFilePixels& memory = output->memory;
        BackBuffer& picture = output->picture;
        decoder_.SetUpright((request.Flags & kUpright) != 0);
        (void)TakeDecodeFailure();
        const QSize view(std::max(0, request.CoverWidth), std::max(0, request.CoverHeight));
        const bool thumbnail = request.Kind == RequestKind::Thumbnail;
        const DecodeOutcome outcome = thumbnail
            ? thumbnails_.Make(QString::fromLatin1(name), picture, &abandon_, request.CoverWidth)
            : decoder_.Decode(QString::fromLatin1(name), picture, &abandon_, view);
        const DecodeFailure failure = TakeDecodeFailure();
        ::close(fd);

        Reply reply;
        reply.Id = request.Id;
        reply.Kind = request.Kind;
        reply.Outcome = outcome;
        int pixels = -1;
        if (outcome == DecodeOutcome::Decoded) {
            pixels = memory.SealedFile(picture.Pixels());
            reply.Width = picture.Width();
            reply.Height = picture.Height();
            reply.StoredWidth = picture.StoredSize().width();
            reply.StoredHeight = picture.StoredSize().height();
            if (pixels < 0)
                pixels = CopyToSealedFile(picture); // a plug-in's own block
            if (pixels < 0) {
                reply.Outcome = DecodeOutcome::Failed;
                reply.Failure = DecodeFailure::TooLarge;
                reply.Width = reply.Height = reply.StoredWidth = reply.StoredHeight = 0;
            }
        } else if (outcome == DecodeOutcome::Failed) {
            reply.Failure = failure == DecodeFailure::None ? DecodeFailure::Broken : failure;
        }
        busy_.store(false);
        Send(reply, pixels);
        if (pixels >= 0)
            ::close(pixels);
        {
            const std::lock_guard<std::mutex> lock(releaseMutex_);
            released_.push_back(std::move(output));
        }
        releaseReady_.notify_one();
    }

    PictureDecoder& decoder_;
    ThumbnailDecoder thumbnails_;
    std::atomic<bool> busy_ { false };
    AbandonFlag abandon_ { false };
    std::atomic<std::uint64_t> currentId_ { 0 };
    std::mutex sendMutex_;
    std::mutex jobMutex_;
    std::condition_variable jobReady_;
    std::optional<Job> job_;
    std::mutex releaseMutex_;
    std::condition_variable releaseReady_;
    std::deque<std::unique_ptr<Output>> released_;
    std::thread decoding_;
    std::thread releasing_;
};

} // namespace

int main(int argc, char* argv[])
{
    // Nothing the window had open stays open here but the standard streams and the
    // socket.
    ::close_range(kHelperSocket + 1, ~0U, 0);
    // The helper ends with the window, even when the window is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);

    ImagePlugins plugins;
    long parent = 0;
    int helpers = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray option = argv[i];
        if (option == "--parent" && i + 1 < argc) {
            parent = std::strtol(argv[++i], nullptr, 10);
        } else if (option == "--helpers" && i + 1 < argc) {
            // How many helpers share the memory.
            helpers = int(std::clamp(std::strtol(argv[++i], nullptr, 10), 1L, 64L));
        } else if (option == "--nice" && i + 1 < argc) {
            // Only ever lower: decoding ahead gives way to the window and to the
            // picture the user waits for.
            ::setpriority(PRIO_PROCESS, 0, int(std::strtol(argv[++i], nullptr, 10)));
        } else if (option == "--plugin" && i + 2 < argc) {
            const QString path = QString::fromLocal8Bit(argv[i + 1]);
            const QStringList extensions
                = QString::fromLatin1(argv[i + 2]).split(QLatin1Char(','), Qt::SkipEmptyParts);
            plugins.Add(path, extensions);
            i += 2;
        } else {
            return kUsage;
        }
    }
    if (parent != 0 && ::getppid() != parent)
        return 0; // the window ended before this helper could watch it

    for (const auto& plugin : plugins.All())
        plugin->Load();
    LoadQtImageFormats();
    (void)MaxPicturePixels();
    // Few malloc arenas: every thread's arena reserves address space, which the limit
    // below counts.
    ::mallopt(M_ARENA_MAX, 2);

    // Only this thread may run now: one that plug-in code started while it was loaded
    // would be confined with the rest, but could be in the middle of anything it began
    // before (a file opened for writing, say).
    // It ends at once, running no plug-in's code on the way out.
    if (CountOwnThreads() != 1)
        std::_Exit(kExitForeignThreads);
    const std::optional<Confinement> confined = Confine(LimitsForThisMachine(helpers));
    if (!confined)
        std::_Exit(kExitNotConfined);

    Hello hello;
    hello.Pid = std::uint32_t(::getpid());
    hello.Walls = kWallFilter;
    if (confined->LandlockAbi > 0) {
        hello.Walls |= kWallLandlock;
        hello.LandlockAbi = std::uint32_t(confined->LandlockAbi);
    }
    if (confined->Listener >= 0)
        hello.Walls |= kWallNamesAnswered;
    // The listener goes to the window, which answers the calls it hands over; none is
    // kept here, where any code the helper runs could use it.
    const bool greeted = SendRecord(kHelperSocket, &hello, sizeof(hello), confined->Listener);
    if (confined->Listener >= 0)
        ::close(confined->Listener);
    if (!greeted)
        return 0;
    PictureDecoder decoder(plugins);
    Server server(decoder);
    const int result = server.Run();
    std::_Exit(result); // the decode thread may still run; nothing is left to tidy
}
