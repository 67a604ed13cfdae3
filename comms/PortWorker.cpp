#include "comms/PortWorker.h"

#include "comms/CommsEvent.h"
#include "comms/PortLoop.h"
#include "core/Clock.h"
#include "core/Logging.h"
#include "core/Strings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PortWorker::PortWorker(QObject* receiver)
    : m_receiver(receiver), m_loop(PortLoop::Shared())
{
}

PortWorker::~PortWorker()
{
    Stop();
}

bool PortWorker::HasWakeUp() const
{
    return m_loop->HasWakeUp();
}

bool PortWorker::Open(const QString& devicePath, bool* inUse)
{
    if (inUse)
        *inUse = false;
    return Call([this, devicePath, inUse] { return OpenOnThread(devicePath, inUse); });
}

bool PortWorker::Configure(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal)
{
    return Call([=] { return ConfigureOnThread(line, writeTimeoutPerByte, refusal); });
}

bool PortWorker::ChangeFormat(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal)
{
    return Call([=] { return ChangeFormatOnThread(line, writeTimeoutPerByte, refusal); });
}

void PortWorker::Stop()
{
    {
        QMutexLocker lock(&m_lock);
        if (m_ended)
            return;
        m_stopping = true;
        m_fd = -1;
    }
    m_loop->Call([this] {
        ClosePort();
        return true;
    });
    QMutexLocker lock(&m_lock);
    m_ended = true;
}

bool PortWorker::Call(std::function<bool()> task)
{
    {
        QMutexLocker lock(&m_lock);
        if (m_ended)
            return false;
    }
    return m_loop->Call(std::move(task));
}

int PortWorker::Handle() const
{
    return int(m_port->handle());
}

// A line is read as soon as it has bytes: a far end that waits for each ACK is answered at once.
short PortWorker::PollEvents(std::optional<Clock::time_point>& until)
{
    std::optional<Clock::time_point> writeDeadline;
    {
        QMutexLocker lock(&m_lock);
        m_polledWriting = !m_held.empty();
        writeDeadline = EarliestDeadline();
    }
    if (writeDeadline)
        until = until ? std::min(*until, *writeDeadline) : *writeDeadline;
    return short(POLLIN | (m_polledWriting ? POLLOUT : 0));
}

void PortWorker::Serve(short events)
{
    const bool gone = events & (POLLHUP | POLLERR | POLLNVAL);
    if (events & (POLLIN | POLLHUP | POLLERR)) {
        if (!ReadPending(events & POLLIN) || gone) {
            Lose();
            return;
        }
    }
    if (gone) {
        Lose();
        return;
    }
    if (m_polledWriting)
        FlushPending();
}

void PortWorker::Lose()
{
    qCWarning(lcComms) << "port lost:" << (m_port ? m_port->portName() : QString());
    ClosePort();
    {
        QMutexLocker lock(&m_lock);
        m_ended = true;
    }
    emit Lost();
}

bool PortWorker::OpenOnThread(const QString& devicePath, bool* inUse)
{
    const PortLock::Result locked = m_portLock.Acquire(devicePath);
    if (locked != PortLock::Result::Locked) {
        qCDebug(lcComms) << "not opened:" << devicePath << std::strerror(m_portLock.Error());
        if (inUse)
            *inUse = locked == PortLock::Result::InUse;
        return false;
    }
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(m_portLock.CanonicalPath());
    // QSerialPort opens exclusively as well (a lock file named after the canonical name, and
    // TIOCEXCL), and non-blocking. Its own read notifier never fires: this thread runs no event loop.
    if (!m_port->open(QIODevice::ReadWrite)) {
        qCWarning(lcComms) << "open failed:" << devicePath << m_port->errorString();
        // Refused although the device itself may be opened: a lock file that another program
        // holds for it, so in use as well.
        if (inUse)
            *inUse = m_port->error() == QSerialPort::PermissionError
                     && ::access(QFile::encodeName(m_portLock.CanonicalPath()).constData(), R_OK | W_OK) == 0;
        m_port.reset();
        m_portLock.Release();
        return false;
    }
    if (!m_port->clear(QSerialPort::AllDirections))
        qCDebug(lcComms) << "purge failed:" << m_port->errorString();
    QMutexLocker lock(&m_lock);
    if (!m_stopping)
        m_fd = int(m_port->handle());
    return true;
}

bool PortWorker::ConfigureOnThread(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal)
{
    if (!m_port || !ApplyLineSettings(*m_port, line, refusal))
        return false;
    {
        QMutexLocker lock(&m_lock);
        m_writeTimeoutPerByte = writeTimeoutPerByte;
    }
    // A pseudo-terminal has no modem lines and refuses this; that is no reason to fail.
    if (!m_port->setDataTerminalReady(true))
        qCDebug(lcComms) << "raising DTR failed:" << m_port->errorString();
    m_port->clearError();
    // Whatever arrived while the port was being set up is read on the next round of the loop.
    if (!m_delivering)
        m_loop->Watch(this);
    m_delivering = true;
    return true;
}

bool PortWorker::ChangeFormatOnThread(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal)
{
    if (!m_port || !ChangeLineFormat(*m_port, line, refusal))
        return false;
    QMutexLocker lock(&m_lock);
    m_writeTimeoutPerByte = writeTimeoutPerByte;
    return true;
}

// What one round reads goes to the comms thread as one message: a message per chunk cost an
// allocation and a lock each, some four times a round on a busy line.
bool PortWorker::ReadPending(bool dataReported)
{
    char buffer[kReadChunk * kChunksPerMessage];
    qsizetype used = 0;
    const auto post = [&] {
        if (used > 0)
            Post(QByteArray(buffer, used));
        used = 0;
    };
    for (;;) {
        if (used + kReadChunk > qsizetype(sizeof buffer))
            post();
        const ssize_t count = ::read(int(m_port->handle()), buffer + used, kReadChunk);
        if (count > 0) {
            used += count;
            if (count < kReadChunk) {
                post();
                return true;  // all there was; anything later is read on the next round
            }
            dataReported = false;
        } else if (count == 0) {
            post();
            // A line with data reported that reads as ended has been hung up.
            return !dataReported;
        } else if (errno != EINTR) {
            post();
            if (errno == EAGAIN)
                return true;
            // The error goes up the stack as received text; outside a frame the framer ignores it.
            qCWarning(lcComms) << "read failed:" << m_port->portName() << std::strerror(errno);
            PostError(errno);
            return false;
        }
    }
}

void PortWorker::Write(const char* data, int count)
{
    QMutexLocker lock(&m_lock);
    if (m_fd < 0 || count <= 0)
        return;
    // Behind what is held, so the line sees the bytes in the order they were written.
    const qsizetype written = m_held.empty() ? WriteNow(data, count) : 0;
    if (written < 0 || written == count)
        return;
    Hold(data, count, written);
    // Also when writes wait already: this one's deadline may come before theirs.
    m_loop->Wake();
}

// Under m_lock. Keeps the write for the loop; its time runs from now, for its whole count.
void PortWorker::Hold(const char* data, qsizetype count, qsizetype sent)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(count * m_writeTimeoutPerByte);
    m_held.push_back({QByteArray(data, count), sent, deadline});
    m_heldBytes += count - sent;
    // Over the cap the oldest writes that have not begun to go out give way; a begun one is not cut.
    qsizetype dropped = 0;
    auto oldest = m_held.begin();
    while (m_heldBytes > kMaxHeldBytes && m_held.size() > 1) {
        if (oldest->sent > 0)
            ++oldest;
        if (oldest == m_held.end() - 1)
            break;
        m_heldBytes -= oldest->bytes.size();
        dropped += oldest->bytes.size();
        oldest = m_held.erase(oldest);
    }
    if (dropped > 0)
        qCDebug(lcComms) << "line held:" << dropped << "bytes of the oldest writes discarded";
}

// Under m_lock. Like a write time-out of the line: what of a write has not gone out in its time
// is discarded.
void PortWorker::DiscardExpired(Clock::time_point now)
{
    if (m_writeTimeoutPerByte <= 0)
        return;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (now < it->deadline) {
            ++it;
            continue;
        }
        qCDebug(lcComms, "Probable Write Timeout: Total of %lld bytes sent", qint64(it->sent));
        // The driver still holds what went out of it, behind the bytes of earlier writes: older still.
        if (it->sent > 0)
            ::tcflush(m_fd, TCOFLUSH);
        m_heldBytes -= it->bytes.size() - it->sent;
        it = m_held.erase(it);
    }
}

// Under m_lock. When the loop must next look at the held writes for their time.
std::optional<PortWorker::Clock::time_point> PortWorker::EarliestDeadline() const
{
    if (m_writeTimeoutPerByte <= 0 || m_held.empty())
        return std::nullopt;
    Clock::time_point earliest = m_held.front().deadline;
    for (const HeldWrite& held : m_held)
        earliest = std::min(earliest, held.deadline);
    return earliest;
}

void PortWorker::FlushPending()
{
    QMutexLocker lock(&m_lock);
    if (m_fd < 0)
        return;
    DiscardExpired(Clock::now());
    while (!m_held.empty()) {
        HeldWrite& head = m_held.front();
        const qsizetype written = WriteNow(head.bytes.constData() + head.sent, head.bytes.size() - head.sent);
        if (written < 0) {
            m_held.clear();
            m_heldBytes = 0;
            return;
        }
        head.sent += written;
        m_heldBytes -= written;
        if (head.sent < head.bytes.size())
            return;  // the line is full again
        qCDebug(lcComms, "%lld bytes written", qint64(head.sent));
        m_held.pop_front();
    }
}

// Under m_lock. The number of bytes the line took (0 when it is full), or -1 after an error, which
// goes up the stack as received text like a read error does.
qsizetype PortWorker::WriteNow(const char* data, qsizetype count)
{
    for (;;) {
        const ssize_t written = ::write(m_fd, data, size_t(count));
        if (written >= 0)
            return written;
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR) {
            qCDebug(lcComms) << "write failed:" << std::strerror(errno);
            PostError(errno);
            return -1;
        }
    }
}

void PortWorker::ClosePort()
{
    if (m_delivering)
        m_loop->Unwatch(this);
    m_delivering = false;
    {
        QMutexLocker lock(&m_lock);
        m_fd = -1;
        m_held.clear();
        m_heldBytes = 0;
    }
    if (!m_port)
        return;
    if (m_port->isOpen()) {
        if (!m_port->setDataTerminalReady(false))
            qCDebug(lcComms) << "dropping DTR failed:" << m_port->errorString();
        // Discarding what is still queued also keeps the close from waiting for the line to drain.
        m_port->clear(QSerialPort::AllDirections);
        m_port->close();
    }
    m_port.reset();
    m_portLock.Release();
}

void PortWorker::Post(const QByteArray& bytes)
{
    QCoreApplication::postEvent(m_receiver,
                                new CommsEvent(WM_RX_DATA, int(bytes.size()), bytes, ::Clock::NowMsecs()));
}

void PortWorker::PostError(int code)
{
    Post(QString::fromLatin1(Str::kCommsErrorFormat).arg(uint(code)).toLatin1());
}
