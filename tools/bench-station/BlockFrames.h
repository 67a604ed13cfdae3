#pragma once
#include <cstddef>

// Where a block frame (02, data, 03, check byte, 0D) that starts at `at` ends, one past its 0D, as a
// receiver reads it: after 03 and the check byte anything but 0D is data, and that byte is not
// looked at as a 03 itself. 0 while the bytes up to `size` hold no end.
inline size_t BlockFrameEnd(const unsigned char* bytes, size_t size, size_t at)
{
    for (size_t i = at + 1; i + 2 < size; ++i) {
        if (bytes[i] != 0x03)
            continue;
        if (bytes[i + 2] == 0x0D)
            return i + 3;
        i += 2;
    }
    return 0;
}
