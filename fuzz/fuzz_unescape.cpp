// UnescapeValueText must take any bytes, and undo EscapeValueText exactly.
#include "catalog/ctrlnode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The string copies exactly size bytes, including embedded NULs.
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)talvex::UnescapeValueText(text);
    // Escaping and then unescaping must give back every byte. The call above only checks that
    // unescaping raw input does not crash.
    if (talvex::UnescapeValueText(talvex::EscapeValueText(text)) != text)
        __builtin_trap();
    // The same byte-for-byte round trip is required for sub names.
    if (talvex::UnescapeSubName(talvex::EscapeSubName(text)) != text)
        __builtin_trap();
    return 0;
}
