// What a decoder helper may say first: any record, with or without a descriptor. The
// window must take only a hello that says what confines the helper, with the listener
// when, and only when, it says the window answers its names, and leak no descriptor.
#include "decode/DecoderProtocol.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte says what comes with the record: nothing, one descriptor or two;
    // the rest is the record as sent.
    if (size < 1)
        return 0;
    const int descriptors = data[0] % 3;
    data += 1;
    size -= 1;

    const int lowestFree = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    ::close(lowestFree);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    const int first = descriptors >= 1 ? ::eventfd(0, EFD_CLOEXEC) : -1;
    if (size > 0)
        decoding::SendRecord(ends[1], data, size, first);
    if (descriptors == 2 && size > 0)
        decoding::SendRecord(ends[1], data, size, first); // a second hello, unasked for
    ::close(ends[1]);

    decoding::Hello hello;
    int listener = -1;
    if (size > 0 && decoding::ReceiveHello(ends[0], hello, listener)) {
        const bool answered = (hello.Walls & decoding::kWallNamesAnswered) != 0;
        if (hello.Magic != decoding::kHelloMagic || (hello.Walls & decoding::kWallFilter) == 0
            || answered != (listener >= 0))
            __builtin_trap();
    } else if (listener != -1) {
        __builtin_trap(); // a refused hello hands back no descriptor
    }
    if (listener >= 0)
        ::close(listener);
    ::close(ends[0]);
    if (first >= 0)
        ::close(first);
    // Every descriptor the records brought is closed again.
    const int stillFree = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    ::close(stillFree);
    if (stillFree != lowestFree)
        __builtin_trap();
    return 0;
}
