// vorn-decoder: turns picture files into pixels for the window, in a process of its
// own, so that a file that crashes or hangs a decoder costs only its own picture.
//
// The window starts a few of these with one end of a socket pair as descriptor 3 and
// the plug-ins it accepted on the command line. Each loads those plug-ins, confines
// itself, says hello, and then decodes one picture at a time: a request brings the
// picture's open file, the reply brings its pixels in a sealed memory file.
#include "Confinement.h"
#include "OpenBroker.h"
#include "decode/BackBuffer.h"
#include "decode/DecoderProtocol.h"
#include "decode/ImagePlugins.h"
#include "decode/PictureDecoder.h"
#include "decode/PictureLimits.h"
#include "decode/SharedPixels.h"

#include <QBuffer>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace vorn;
using namespace vorn::decoding;

namespace {

constexpr int kUsage = 64; // as sysexits' EX_USAGE
constexpr int kNotConfined = 71;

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
    Server(PictureDecoder& decoder, OpenBroker* broker)
        : decoder_(decoder)
        , broker_(broker)
    {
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
            if (request.Kind != RequestKind::Decode || fd < 0 || busy_.load()) {
                if (fd >= 0)
                    ::close(fd);
                Reply refused;
                refused.Id = request.Id;
                refused.Failure = DecodeFailure::Broken;
                Send(refused, -1);
                continue;
            }
            // The last decode may still be letting its memory go after its reply; it
            // finishes beside this one. The one before it has long ended.
            if (finishing_.joinable())
                finishing_.join();
            finishing_ = std::move(worker_);
            busy_.store(true);
            abandon_.store(false);
            currentId_.store(request.Id);
            worker_ = std::thread([this, request, fd] { Decode(request, fd); });
        }
    }

private:
    void Send(const Reply& reply, int fd)
    {
        const std::lock_guard<std::mutex> lock(sendMutex_);
        if (!SendRecord(kHelperSocket, &reply, sizeof(reply), fd))
            std::_Exit(0); // the window has gone
    }

    void Decode(const Request& request, int fd)
    {
        char extension[kExtensionBytes + 1] = {};
        std::memcpy(extension, request.Extension, kExtensionBytes);
        // The decoders know the picture by this name alone; the broker opens it.
        const QByteArray name = QByteArray("/vorn-decoder/picture") + extension;
        if (broker_ != nullptr)
            broker_->Offer(fd, name);
        MemoryFilePixels memory;
        BackBuffer picture(&memory);
        decoder_.SetUpright((request.Flags & kUpright) != 0);
        (void)TakeDecodeFailure();
        const QSize view(std::max(0, request.CoverWidth), std::max(0, request.CoverHeight));
        const DecodeOutcome outcome
            = decoder_.Decode(QString::fromLatin1(name), picture, &abandon_, view);
        const DecodeFailure failure = TakeDecodeFailure();
        if (broker_ != nullptr)
            broker_->Withdraw();
        ::close(fd);

        Reply reply;
        reply.Id = request.Id;
        reply.Outcome = outcome;
        int pixels = -1;
        if (outcome == DecodeOutcome::Decoded) {
            pixels = memory.SealedFile(picture.Pixels());
            reply.Width = picture.Width();
            reply.Height = picture.Height();
            if (pixels < 0)
                pixels = CopyToSealedFile(picture); // a plug-in's own block
            if (pixels < 0) {
                reply.Outcome = DecodeOutcome::Failed;
                reply.Failure = DecodeFailure::TooLarge;
                reply.Width = reply.Height = 0;
            }
        } else if (outcome == DecodeOutcome::Failed) {
            reply.Failure = failure == DecodeFailure::None ? DecodeFailure::Broken : failure;
        }
        busy_.store(false);
        Send(reply, pixels);
        if (pixels >= 0)
            ::close(pixels);
        // Letting the picture's mapping go takes a while for a large one; the window
        // has it by now.
        picture.ReleaseMemory();
        // Memory of a large picture goes back to the system, not to a free list.
        ::malloc_trim(0);
    }

    PictureDecoder& decoder_;
    OpenBroker* broker_;
    std::atomic<bool> busy_ { false };
    AbandonFlag abandon_ { false };
    std::atomic<std::uint64_t> currentId_ { 0 };
    std::mutex sendMutex_;
    std::thread worker_;
    std::thread finishing_;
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
    for (int i = 1; i < argc; ++i) {
        const QByteArray option = argv[i];
        if (option == "--parent" && i + 1 < argc) {
            parent = std::strtol(argv[++i], nullptr, 10);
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

    int listener = -1;
    if (!Confine(LimitsForThisMachine(), listener))
        return kNotConfined;
    std::unique_ptr<OpenBroker> broker;
    if (listener >= 0)
        broker = std::make_unique<OpenBroker>(listener);

    Hello hello;
    hello.Pid = std::uint32_t(::getpid());
    if (!SendRecord(kHelperSocket, &hello, sizeof(hello)))
        return 0;
    PictureDecoder decoder(plugins);
    Server server(decoder, broker.get());
    const int result = server.Run();
    std::_Exit(result); // the decode thread may still run; nothing is left to tidy
}
