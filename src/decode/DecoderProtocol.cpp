/*
 * Carries fixed-size records, each with an optional file descriptor, over a Unix socket and
 * decides whether what arrived can be believed. The hello and reply receivers both go through
 * ReceiveRecord, which settles size and descriptor count, and then check the fields against each
 * other. On success the caller owns the received descriptor; on failure it is already closed and
 * the variable reads -1. The remaining functions turn exit codes into text and file names into the
 * extension and picture name that requests rely on.
 */
#include "DecoderProtocol.h"

#include "PictureLimits.h"
#include "platform/FileNames.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn::decoding {

bool SendRecord(int socket, const void* record, std::size_t size, int fd)
{
    // iovec has no const form; sendmsg only reads through this pointer.
    iovec part { const_cast<void*>(record), size };
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Aligned because the bytes are accessed as a cmsghdr; a plain char array promises no such
    // alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    for (;;) {
        // MSG_NOSIGNAL: a helper that died must not take the window with SIGPIPE.
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        // A SOCK_SEQPACKET message goes out whole or not at all, so there is no remainder to
        // resend.
        if (sent == ssize_t(size))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        return false;
    }
}

bool ReceiveRecord(int socket, void* record, std::size_t size, int& fd)
{
    fd = -1;
    iovec part { record, size };
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for a few descriptors, so that a peer sending more than one is caught and
    // none of them leaks.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t received = 0;
    do {
        received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    // recvmsg leaves errno alone when it returns 0, so a stale value would otherwise look like the
    // reason.
    if (received == 0)
        errno = 0;
    if (received <= 0)
        return false;

    int descriptors = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // CMSG_LEN(0) is the header's own share of the length: with 4-byte ints, two descriptors
        // leave 8 bytes, giving a count of 2.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int given = -1;
            std::memcpy(&given, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            if (descriptors++ == 0)
                fd = given;
            else
                ::close(given);
        }
    }
    // An oversized message still yields exactly `size` bytes, so only MSG_TRUNC gives it away;
    // MSG_CTRUNC tells of descriptors that did not fit the control buffer.
    const bool truncated = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (received != ssize_t(size) || descriptors > 1 || truncated) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        errno = EPROTO;
        return false;
    }
    return true;
}

bool ReceiveHello(int socket, Hello& hello, int& listener)
{
    if (!ReceiveRecord(socket, &hello, sizeof(hello), listener))
        return false;
    const bool landlock = (hello.Walls & kWallLandlock) != 0;
    // Each equality works both ways: Walls of 5 (filter and names answered) needs LandlockAbi 0
    // and a listener, while Walls of 1 must come without one.
    const bool sound = hello.Magic == kHelloMagic && (hello.Walls & ~kKnownWalls) == 0
        && (hello.Walls & kWallFilter) != 0 && landlock == (hello.LandlockAbi > 0)
        && (listener >= 0) == ((hello.Walls & kWallNamesAnswered) != 0);
    if (sound)
        return true;
    if (listener >= 0)
        ::close(listener);
    listener = -1;
    return false;
}

const char* ExitReason(int status)
{
    switch (status) {
    case kExitNotConfined: return "the kernel refused its confinement";
    case kExitForeignThreads: return "a plug-in started a thread while it was loaded";
    default: return nullptr;
    }
}

QByteArray PictureName(const char (&extension)[kExtensionBytes])
{
    // strnlen stops at the array's end, so an extension filling all 16 bytes without a NUL is not
    // read past. ".png" gives "/vorn-decoder/picture.png".
    const QByteArray bytes(extension, qsizetype(::strnlen(extension, sizeof(extension))));
    return QByteArray("/vorn-decoder/picture") + bytes;
}

std::optional<QByteArray> ExtensionOf(const QString& name)
{
    const QByteArray bytes = EncodeFileName(name);
    const qsizetype dot = bytes.lastIndexOf('.');
    const qsizetype slash = bytes.lastIndexOf('/');
    // A dot before the last slash belongs to a directory, as in "/a.b/c". At most 15 bytes pass,
    // dot included, which leaves room for a closing NUL in the request's field.
    if (dot < 0 || dot < slash || bytes.size() - dot >= qsizetype(kExtensionBytes))
        return std::nullopt;
    const QByteArray extension = bytes.mid(dot);
    // Letters and digits only: the helper builds a file name of it.
    for (qsizetype i = 1; i < extension.size(); ++i) {
        const char c = extension.at(i);
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain)
            return std::nullopt;
    }
    return extension;
}

bool ReceiveReply(int socket, Reply& reply, int& pixels)
{
    if (!ReceiveRecord(socket, &reply, sizeof(reply), pixels))
        return false;
    if (IsPlausible(reply) && (pixels >= 0) == (reply.Outcome == DecodeOutcome::Decoded))
        return true;
    if (pixels >= 0)
        ::close(pixels);
    pixels = -1;
    return false;
}

bool IsPlausible(const Reply& reply)
{
    // The enums come straight from the socket and may hold numbers that no enumerator has, hence
    // the range check on Failure.
    if (reply.Magic != kReplyMagic || std::uint32_t(reply.Failure) > kLastDecodeFailure
        || (reply.Kind != RequestKind::Decode && reply.Kind != RequestKind::Thumbnail))
        return false;
    if (reply.Kind == RequestKind::Thumbnail && reply.Outcome == DecodeOutcome::Decoded
        && (reply.Width > kLargestThumbnail || reply.Height > kLargestThumbnail))
        return false;
    switch (reply.Outcome) {
    case DecodeOutcome::Decoded:
        // The stored size bounds the decoded one on each side separately: 1920 x 1080 pixels from
        // a picture stored at 1000 x 4000 are refused for the width.
        return reply.Failure == DecodeFailure::None && FitsPictureLimit(reply.Width, reply.Height)
            && reply.StoredWidth >= reply.Width && reply.StoredHeight >= reply.Height
            && FitsPictureLimit(reply.StoredWidth, reply.StoredHeight);
    // Sizes go unchecked here, so they mean nothing unless the outcome is Decoded.
    case DecodeOutcome::Failed:
    case DecodeOutcome::Abandoned: return true;
    }
    // Reached when Outcome holds a number outside the enum.
    return false;
}

} // namespace vorn::decoding
