// Alarm panels on pseudo-terminals, as a station's lines meet them: each line sends coded messages
// in the block form and waits for each one's answer (ACK 06, or NAK 15, each in the short frame the
// program answers with, FF 02 06 C6 60 FF 03) before it sends the next, with at most K frames
// outstanding. With a rate, each line sends at most R frames a second, evenly spaced (the lines a
// fraction of a period apart), as a site's alarms come rather than as fast as the answers allow.
// One thread plays every line. Each answer's wait is measured from the write that took its frame's
// last byte to the read that brought the answer.
//
//   bench-station-panels [--lines N] [--in-flight K] [--rate R] [--duration S] [--start-delay MS]
//
// Defaults: 16 lines, 1 frame in flight, rate 0 (a frame as soon as an answer makes room), 10 s, no
// delay. Prints "line n SLAVE" for each line it makes, then "ready"; once a reader has opened every
// slave and the delay has passed, "sending"; after the duration and the answers still due (at most
// 2 s more), its figures and "stopped":
//
//   total: sent N acked N naked N unanswered N unexpected-bytes N lines-lost N seconds S per-second F
//   ack-wait-ms: p50 X p99 X max X
//
// per-second counts the answers that came within the duration. The lines then stay open until
// SIGTERM, so that the reader is measured with them open and never sees them go away.
#include "tools/quorvel-sim/SimFrames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kFrameSize = 7;
constexpr auto kAnswerLimit = std::chrono::seconds(2);
constexpr auto kOpenLimit = std::chrono::seconds(30);
constexpr int kAlarms = 48;  // the alarm numbers the demo station's texts describe
constexpr int kValues = 64;

volatile std::sig_atomic_t g_stop = 0;

struct Options
{
    int lines = 16;
    int inFlight = 1;
    double rate = 0;  // frames a second per line; 0: as fast as the answers come
    double duration = 10;
    int startDelayMs = 0;
};

struct Line
{
    int fd = -1;
    bool opened = false;
    bool lost = false;
    size_t next = 0;                        // the next message, as an index into the frame cycle
    Clock::time_point nextAt;               // with a rate, when the line's next frame is due
    std::string tx;                         // frames the line has not taken yet
    size_t txWritten = 0;                   // bytes of tx's first frame already written
    std::deque<Clock::time_point> waiting;  // when each frame still unanswered was written
    std::string rx;                         // answer bytes not yet matched
};

struct Counts
{
    long long sent = 0, acked = 0, naked = 0, unexpectedBytes = 0, inTime = 0;
    std::vector<long long> waitsNs;
};

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        char* end = nullptr;
        const double value = std::strtod(argv[i + 1], &end);
        if (*end || value < 0)
            return false;
        if (name == "--lines" && value >= 1 && value == std::floor(value))
            o.lines = int(value);
        else if (name == "--in-flight" && value >= 1 && value == std::floor(value))
            o.inFlight = int(value);
        else if (name == "--rate")
            o.rate = value;
        else if (name == "--duration" && value > 0)
            o.duration = value;
        else if (name == "--start-delay" && value == std::floor(value))
            o.startDelayMs = int(value);
        else
            return false;
    }
    return argc % 2 == 1;
}

// No data byte is an ETX (statuses run 0 to 2), so that every reader, whatever way it looks for the
// end, ends each frame at its own ETX.
char NotEtx(int byte)
{
    return char(byte == SimFrames::kEtx ? byte + 1 : byte);
}

// Coded messages of valid alarm numbers, with a spread of statuses and values, back to back.
std::string FrameCycle()
{
    std::string frames;
    for (int n = 0; n < kAlarms * kValues; ++n) {
        const char data[3] = {char(n % 3), NotEtx(n % kAlarms), NotEtx(n / kAlarms % kValues)};
        const QByteArray frame = SimFrames::BlockFrame(QByteArray(data, 3), false);
        frames.append(frame.constData(), size_t(frame.size()));
    }
    return frames;
}

bool MakeLine(Line& line, std::string& slave)
{
    char name[256] = {};
    int slaveFd = -1;
    if (::openpty(&line.fd, &slaveFd, name, nullptr, nullptr) != 0)
        return false;
    // Raw, so that the line carries bytes, not terminal input; a reader sets its own line settings.
    termios settings{};
    ::tcgetattr(slaveFd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slaveFd, TCSANOW, &settings);
    ::close(slaveFd);
    ::fcntl(line.fd, F_SETFL, ::fcntl(line.fd, F_GETFL) | O_NONBLOCK);
    slave = name;
    return true;
}

// Whether a reader has opened every line: a master reports a hang-up while nobody holds its slave.
bool AllOpened(std::vector<Line>& lines)
{
    bool all = true;
    for (Line& line : lines) {
        pollfd p{line.fd, POLLIN, 0};
        if (!line.opened && ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP))
            line.opened = true;
        all = all && line.opened;
    }
    return all;
}

size_t Outstanding(const Line& line)
{
    return line.waiting.size() + (line.txWritten + line.tx.size()) / kFrameSize;
}

// Writes what the line takes now; each frame whose last byte went out starts its wait.
void Flush(Line& line, Counts& counts)
{
    if (line.tx.empty() || line.lost)
        return;
    const ssize_t n = ::write(line.fd, line.tx.data(), line.tx.size());
    if (n <= 0) {
        line.lost = n < 0 && errno != EAGAIN && errno != EINTR;
        return;
    }
    const Clock::time_point written = Clock::now();
    const size_t done = (line.txWritten + size_t(n)) / kFrameSize;
    line.txWritten = (line.txWritten + size_t(n)) % kFrameSize;
    line.tx.erase(0, size_t(n));
    line.waiting.insert(line.waiting.end(), done, written);
    counts.sent += static_cast<long long>(done);
}

// Queues the frames the line may send at `now`: up to K outstanding and, with a rate, none before
// its time. Whether it queued any.
bool TopUp(Line& line, const Options& o, const std::string& cycle, Clock::time_point now,
           Clock::duration period)
{
    const size_t frames = cycle.size() / kFrameSize;
    bool queued = false;
    for (size_t out = Outstanding(line); out < size_t(o.inFlight) && line.nextAt <= now; ++out) {
        line.tx.append(cycle, line.next * kFrameSize, kFrameSize);
        line.next = (line.next + 1) % frames;
        queued = true;
        if (o.rate == 0)
            continue;
        // The schedule absorbs late wake-ups without drifting; a line held up by its answers for
        // more than a period starts it afresh rather than catching up in a burst.
        if (line.nextAt + period < now)
            line.nextAt = now;
        line.nextAt += period;
    }
    return queued;
}

// The earliest time a line with room for a frame is due, or `limit`.
Clock::time_point NextDue(const std::vector<Line>& lines, const Options& o, Clock::time_point limit)
{
    for (const Line& line : lines) {
        if (!line.lost && Outstanding(line) < size_t(o.inFlight))
            limit = std::min(limit, line.nextAt);
    }
    return limit;
}

// Matches the answers read so far against the ACK and NAK frames the program writes.
void TakeAnswers(Line& line, Counts& counts, Clock::time_point readAt, Clock::time_point end,
                 const std::string& ack, const std::string& nak)
{
    size_t at = 0;
    while (line.rx.size() - at >= ack.size()) {
        const bool isAck = line.rx.compare(at, ack.size(), ack) == 0;
        if (!isAck && line.rx.compare(at, nak.size(), nak) != 0) {
            ++counts.unexpectedBytes;
            ++at;
            continue;
        }
        at += ack.size();
        if (line.waiting.empty()) {
            counts.unexpectedBytes += static_cast<long long>(ack.size());
            continue;
        }
        counts.waitsNs.push_back(std::chrono::nanoseconds(readAt - line.waiting.front()).count());
        line.waiting.pop_front();
        ++(isAck ? counts.acked : counts.naked);
        if (readAt <= end)
            ++counts.inTime;
    }
    line.rx.erase(0, at);
}

// Reads what the line holds; false once its reader has hung it up.
bool ReadPending(Line& line)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(line.fd, buffer, sizeof buffer);
        if (n > 0)
            line.rx.append(buffer, size_t(n));
        if (n == ssize_t(sizeof buffer) || (n < 0 && errno == EINTR))
            continue;
        return n > 0 || (n < 0 && errno == EAGAIN);
    }
}

// Plays the lines for the duration, then waits for the answers still due.
void Play(std::vector<Line>& lines, const Options& o, Counts& counts)
{
    const std::chrono::duration<double> seconds(o.duration);
    const std::string cycle = FrameCycle();
    const QByteArray ackFrame = SimFrames::TerminalAck(), nakFrame = SimFrames::TerminalNak();
    const std::string ack(ackFrame.constData(), size_t(ackFrame.size()));
    const std::string nak(nakFrame.constData(), size_t(nakFrame.size()));
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(seconds);
    const Clock::duration period =
        o.rate > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / o.rate))
                   : Clock::duration::zero();
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].nextAt = start + period * long(i) / long(lines.size());
        if (TopUp(lines[i], o, cycle, start, period))
            Flush(lines[i], counts);
    }
    std::vector<pollfd> fds(lines.size());
    while (!g_stop) {
        const Clock::time_point now = Clock::now();
        const bool sending = now < end;
        size_t due = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            due += line.lost ? 0 : Outstanding(line);
            fds[i] = {line.lost ? -1 : line.fd, short(POLLIN | (line.tx.empty() ? 0 : POLLOUT)), 0};
        }
        if (!sending && (due == 0 || now >= end + kAnswerLimit))
            break;
        const Clock::time_point wakeAt = sending ? NextDue(lines, o, end) : end + kAnswerLimit;
        // To the nanosecond: a period at a rate is a few milliseconds.
        const long long waitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::max(wakeAt - now, Clock::duration::zero()))
                                     .count();
        const timespec timeout{time_t(waitNs / 1000000000), long(waitNs % 1000000000)};
        if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const Clock::time_point readAt = Clock::now();
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                line.lost = !ReadPending(line);
                TakeAnswers(line, counts, readAt, end, ack, nak);
            }
            if (line.lost)
                continue;
            const bool queued = readAt < end && TopUp(line, o, cycle, readAt, period);
            if (queued || fds[i].revents)
                Flush(line, counts);
        }
    }
}

double PercentileMs(std::vector<long long>& waits, double p)
{
    if (waits.empty())
        return 0;
    const size_t rank = size_t(std::ceil(p * double(waits.size()))) - 1;
    std::nth_element(waits.begin(), waits.begin() + long(rank), waits.end());
    return double(waits[rank]) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s [--lines N] [--in-flight K] [--rate R] [--duration S] [--start-delay MS]\n",
                     argv[0]);
        return 2;
    }
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::vector<Line> lines(size_t(o.lines));
    for (int n = 1; n <= o.lines; ++n) {
        std::string slave;
        if (!MakeLine(lines[size_t(n - 1)], slave)) {
            std::fprintf(stderr, "bench-station-panels: no pseudo-terminal: %s\n", std::strerror(errno));
            return 1;
        }
        std::printf("line %d %s\n", n, slave.c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);

    const Clock::time_point openBy = Clock::now() + kOpenLimit;
    while (!g_stop && !AllOpened(lines)) {
        if (Clock::now() > openBy) {
            std::fprintf(stderr, "bench-station-panels: the reader did not open every line within 30 s\n");
            return 1;
        }
        ::poll(nullptr, 0, 20);
    }
    ::poll(nullptr, 0, o.startDelayMs);
    if (g_stop)
        return 0;
    std::printf("sending\n");
    std::fflush(stdout);

    Counts counts;
    counts.waitsNs.reserve(1 << 20);
    const Clock::time_point start = Clock::now();
    Play(lines, o, counts);
    // Shorter only when stopped early.
    const double seconds = std::min(o.duration, std::chrono::duration<double>(Clock::now() - start).count());
    long long unanswered = 0, lost = 0;
    for (const Line& line : lines) {
        unanswered += static_cast<long long>(Outstanding(line));
        lost += line.lost;
    }
    const double p50 = PercentileMs(counts.waitsNs, 0.50), p99 = PercentileMs(counts.waitsNs, 0.99);
    const double max = PercentileMs(counts.waitsNs, 1.0);
    std::printf("total: sent %lld acked %lld naked %lld unanswered %lld unexpected-bytes %lld lines-lost %lld"
                " seconds %.3f per-second %.1f\n",
                counts.sent, counts.acked, counts.naked, unanswered, counts.unexpectedBytes, lost, seconds,
                double(counts.inTime) / seconds);
    std::printf("ack-wait-ms: p50 %.3f p99 %.3f max %.3f\n", p50, p99, max);
    std::printf("stopped\n");
    std::fflush(stdout);

    // Holds the lines until SIGTERM; blocked while looked at, so that it cannot slip in unseen.
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigaddset(&term, SIGINT);
    ::sigprocmask(SIG_BLOCK, &term, &old);
    while (!g_stop)
        ::sigsuspend(&old);
    return 0;
}
