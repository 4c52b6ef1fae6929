// What a decoder helper may answer the window: any record, with or without a memory
// file, whose seals and size the input chooses. The window must take only what is
// sound and map nothing it could fault on.
#include "decode/BackBuffer.h"
#include "decode/DecoderProtocol.h"
#include "decode/SharedPixels.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first four bytes say what comes with the record: a memory file or not, its
    // seals, and its length in pixels; the rest is the record as sent.
    if (size < 4)
        return 0;
    const bool withFile = (data[0] & 1) != 0;
    const int seals = data[1] & 0x1F;
    const std::size_t pixels = std::size_t(data[2]) << 8 | data[3];
    data += 4;
    size -= 4;

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    int file = -1;
    if (withFile) {
        file = ::memfd_create("fuzz", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (file >= 0) {
            (void)::ftruncate(file, off_t(pixels * 4));
            (void)::fcntl(file, F_ADD_SEALS, seals);
        }
    }
    if (size > 0)
        decoding::SendRecord(ends[1], data, size, file);
    ::close(ends[1]);

    decoding::Reply reply;
    int received = -1;
    if (size > 0 && decoding::ReceiveReply(ends[0], reply, received)) {
        BackBuffer picture;
        if (reply.Outcome == DecodeOutcome::Decoded
            && shared_pixels::MapInto(received, reply.Width, reply.Height, picture)) {
            // Every pixel of a mapped picture is there to read.
            volatile std::uint32_t sum = 0;
            const std::uint32_t* row = picture.Pixels();
            for (std::size_t i = 0; i < std::size_t(picture.Width()) * picture.Height(); ++i)
                sum = sum + row[i];
        }
        if (received >= 0)
            ::close(received);
    }
    ::close(ends[0]);
    if (file >= 0)
        ::close(file);
    return 0;
}
