#pragma once
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Opens a line as the program's port readers do: without blocking, raw, and without making it the
// controlling terminal. -1 with errno set when it cannot.
inline int OpenRawLine(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (fd < 0)
        return -1;
    if (::tcgetattr(fd, &settings) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    return fd;
}
