// Any bytes of a settings file, decoded as the program reads them (code page 932, or
// UTF-8 behind a byte-order mark): encoding the text and decoding it again must give
// the same text.
#include "FuzzSupport.h"
#include "platform/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = vorn::DecodeSettingsText(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (vorn::DecodeSettingsText(vorn::EncodeSettingsText(text)) != text)
        std::abort();
    return 0;
}
