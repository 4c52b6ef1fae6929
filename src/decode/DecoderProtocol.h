#pragma once

// What the window and a decoder helper (vorn-decoder) say to each other over their
// socket pair (SOCK_SEQPACKET: one message a datagram, never split or merged). The
// window sends a request with the picture's open file; the helper answers with the
// pixels in a sealed memory file. Both are fixed-size records of this one header, so
// each side checks a message's size, magic and fields before it trusts any of them.

#include "DecodeOutcome.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <optional>

namespace vorn::decoding {

inline constexpr std::uint32_t kRequestMagic = 0x31515256; // "VRQ1"
inline constexpr std::uint32_t kReplyMagic = 0x33505256; // "VRP3"
inline constexpr std::uint32_t kHelloMagic = 0x32485256; // "VRH2"

// The socket the window hands a helper, as its descriptor number in the helper.
inline constexpr int kHelperSocket = 3;

enum class RequestKind : std::uint32_t {
    Decode = 1, // carries the picture's descriptor
    Cancel = 2, // the decode under way is not wanted any more
    Thumbnail = 3, // a thumbnail of the picture whose descriptor it carries
};

// The longest side of a thumbnail a request may ask for (the cache's large ones).
inline constexpr std::int32_t kLargestThumbnail = 256;

inline constexpr std::uint32_t kUpright = 1; // turn the picture as its Exif data says

// The longest file-name extension a request carries (".jpeg", ".heic" ...).
inline constexpr std::size_t kExtensionBytes = 16;

struct Request {
    std::uint32_t Magic = kRequestMagic;
    RequestKind Kind = RequestKind::Decode;
    std::uint64_t Id = 0;
    // The size the picture is shown at; 0 x 0 asks for the picture's full size. For a
    // thumbnail, its longest side both ways (1 to kLargestThumbnail).
    std::int32_t CoverWidth = 0;
    std::int32_t CoverHeight = 0;
    std::uint32_t Flags = 0;
    // The file's extension, with its dot, NUL-padded: the decoder is chosen by it, as
    // by the file's own name in the window.
    char Extension[kExtensionBytes] = {};
};

// What confines a helper, as its hello says.
inline constexpr std::uint32_t kWallFilter = 1; // the system-call filter (always)
inline constexpr std::uint32_t kWallLandlock = 2; // no file-system access at all
// Opening the picture by name is answered by the window, through the filter's
// notification descriptor that comes with the hello; without it every name fails.
inline constexpr std::uint32_t kWallNamesAnswered = 4;
inline constexpr std::uint32_t kKnownWalls = kWallFilter | kWallLandlock | kWallNamesAnswered;

// Sent once, when the helper has loaded what it needs and confined itself; with the
// notification descriptor when it says kWallNamesAnswered.
struct Hello {
    std::uint32_t Magic = kHelloMagic;
    std::uint32_t Pid = 0;
    std::uint32_t Walls = 0;
    std::uint32_t LandlockAbi = 0; // 0 without kWallLandlock
};

// How a helper that cannot work at all says why, as its exit code before its hello: the
// window then stops starting helpers, as every other would end the same way.
inline constexpr int kExitUsage = 64; // as sysexits' EX_USAGE: not started as the window does
inline constexpr int kExitNotConfined = 71; // the kernel refused its confinement
// Plug-in code started a thread while loading: a thread the helper does not know
// could go on doing what it likes once the helper believes itself confined.
inline constexpr int kExitForeignThreads = 72;

// What such an exit status means, for a message; nullptr for any other.
const char* ExitReason(int status);

// The one name the decoders and plug-ins of a helper know the picture by, for a
// request carrying `extension`: the window answers opening it, and no other.
QByteArray PictureName(const char (&extension)[kExtensionBytes]);

struct Reply {
    std::uint32_t Magic = kReplyMagic;
    DecodeOutcome Outcome = DecodeOutcome::Failed;
    std::uint64_t Id = 0;
    DecodeFailure Failure = DecodeFailure::None;
    // The pixels' size (32 bits a pixel, rows without padding) in the memory file that
    // comes with a decoded picture.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // The picture's size as stored in its file, turned as it is shown: larger than
    // Width x Height where it was decoded for a view. Zoom levels count from it.
    std::int32_t StoredWidth = 0;
    std::int32_t StoredHeight = 0;
    // What was asked for: a picture (Decode) or a thumbnail, no larger than
    // kLargestThumbnail either way.
    RequestKind Kind = RequestKind::Decode;
    std::uint32_t Reserved = 0;
};

// Sends one record with at most one descriptor (-1 for none). False when the socket
// is gone.
bool SendRecord(int socket, const void* record, std::size_t size, int fd = -1);

// Receives one record of exactly `size` bytes and at most one descriptor, which comes
// back in `fd` (-1 when none came). A message of another size, or with more than one
// descriptor, is refused: its descriptors are closed and false returned with errno
// EPROTO. False with errno 0 when the peer has closed the socket.
bool ReceiveRecord(int socket, void* record, std::size_t size, int& fd);

// Receives a helper's hello and checks it: the magic, walls it may have (the filter
// always), and the notification descriptor (in `listener`) when, and only when, it
// says the window answers names. False for anything else, its descriptor closed.
bool ReceiveHello(int socket, Hello& hello, int& listener);

// The extension of `name` (".HEIC"), as a request carries it, or nothing when the
// name has none that fits.
std::optional<QByteArray> ExtensionOf(const QString& name);

// Receives a helper's reply and checks it: a plausible record, with a memory file when,
// and only when, the picture was decoded. False for anything else (its descriptor, if
// any, closed), and when the helper has gone.
bool ReceiveReply(int socket, Reply& reply, int& pixels);

// Whether a reply's fields are possible at all: a known outcome and failure, and for a
// decoded picture a size within the picture limit (a thumbnail's within the largest
// thumbnail), stored at no less than that size either way and itself within the limit.
bool IsPlausible(const Reply& reply);

} // namespace vorn::decoding
