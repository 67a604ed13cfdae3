// The reference reader: what a bare reader that answers at once carries on the same lines. One
// thread waits on every line, reads what is there as soon as it comes, finds each whole block frame
// and answers it at once with the reply the program writes (ACK, or NAK when the check byte is
// wrong): all of a line's replies of one wake-up in one write. Keeps nothing. Ends when every line
// has been hung up, or on SIGTERM.
//
//   bench-station-bare DEVICE...
#include "BlockFrames.h"
#include "RawLine.h"
#include "tools/quorvel-sim/SimFrames.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

struct Line
{
    int fd = -1;
    std::vector<unsigned char> rx;  // from the start of a frame not yet whole
};

// Reads what the line holds; false once it has been hung up or failed.
bool ReadPending(Line& line)
{
    unsigned char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(line.fd, buffer, sizeof buffer);
        if (n > 0)
            line.rx.insert(line.rx.end(), buffer, buffer + n);
        if (n == ssize_t(sizeof buffer) || (n < 0 && errno == EINTR))
            continue;
        return n > 0 || (n < 0 && errno == EAGAIN);
    }
}

// The replies to the whole frames read so far; what follows the last one waits for more bytes.
void Answer(Line& line, std::string& replies, const std::string& ack, const std::string& nak)
{
    const unsigned char* bytes = line.rx.data();
    const size_t size = line.rx.size();
    size_t at = 0;
    while (at < size) {
        if (bytes[at] != 0x02) {
            ++at;
            continue;
        }
        const size_t end = BlockFrameEnd(bytes, size, at);
        if (!end)
            break;
        unsigned char check = 0;
        for (size_t i = at + 1; i < end - 3; ++i)
            check ^= bytes[i];
        replies += check == bytes[end - 2] ? ack : nak;
        at = end;
    }
    line.rx.erase(line.rx.begin(), line.rx.begin() + long(at));
}

void Close(Line& line, size_t& open)
{
    ::close(line.fd);
    line.fd = -1;
    --open;
}

std::string Bytes(const QByteArray& frame)
{
    return std::string(frame.constData(), size_t(frame.size()));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DEVICE...\n", argv[0]);
        return 2;
    }
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    const std::string ack = Bytes(SimFrames::TerminalAck()), nak = Bytes(SimFrames::TerminalNak());
    std::vector<Line> lines(size_t(argc - 1));
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].fd = OpenRawLine(argv[i + 1]);
        if (lines[i].fd < 0) {
            std::fprintf(stderr, "bench-station-bare: %s: %s\n", argv[i + 1], std::strerror(errno));
            return 1;
        }
    }

    std::vector<pollfd> fds(lines.size());
    std::string replies;
    size_t open = lines.size();
    while (open > 0 && !g_stop) {
        for (size_t i = 0; i < lines.size(); ++i)
            fds[i] = {lines[i].fd, POLLIN, 0};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (!ReadPending(lines[i]) || (fds[i].revents & (POLLHUP | POLLERR))) {
                Close(lines[i], open);
                continue;
            }
            replies.clear();
            Answer(lines[i], replies, ack, nak);
            // Replies the line cannot take now are dropped: the panel counts them unanswered.
            if (!replies.empty() && ::write(lines[i].fd, replies.data(), replies.size()) < 0 && errno != EAGAIN
                && errno != EINTR)
                Close(lines[i], open);
        }
    }
    return 0;
}
