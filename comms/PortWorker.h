#pragma once
#include "comms/PortLock.h"
#include "comms/PortSettings.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class PortLoop;
class QSerialPort;

// One open serial port, served by the port readers' thread (PortLoop). The port is opened,
// configured and closed on that thread; once configured it is polled there with the other ports:
// whatever arrives is read in chunks of at most 80 bytes and what one round read is posted as
// WM_RX_DATA to the comms object, and a device that stops delivering is reported. Writes go
// straight to the descriptor from the calling thread; only what the line cannot take at once is
// left to the loop.
class PortWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReadChunk = 80;
    // Most chunks one WM_RX_DATA carries.
    static constexpr int kChunksPerMessage = 16;
    // Most bytes that wait for a held line (XOFF, CTS low) besides the write going out: as much as
    // the 4096-byte driver output queue the ports have always been given, some 580 replies. Above
    // 19200 baud nothing else bounds them; the newest writes are kept, since a held line makes the
    // oldest replies stale first.
    static constexpr qsizetype kMaxHeldBytes = 4096;

    explicit PortWorker(QObject* receiver);
    ~PortWorker() override;  // Stop()

    // False when the port readers' wake-up descriptor could not be made: such a worker can do nothing.
    bool HasWakeUp() const;

    // Called from another thread; each is carried out on the loop's thread and returns its result.
    // Open takes the port's lock first: a port another program holds is not opened, and *inUse
    // says so.
    bool Open(const QString& devicePath, bool* inUse = nullptr);
    // Applies the line settings, raises DTR and starts delivering received bytes. What the line
    // has not taken of a write within its count times writeTimeoutPerByte ms from the call (0: no
    // limit) is discarded.
    bool Configure(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal = nullptr);
    // Changes the rate, data bits, parity and stop bits of the open port while it is read; flow
    // control stays. False, with the line as it was, when the device refuses the change.
    bool ChangeFormat(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal = nullptr);
    // Closes the port and returns once it is closed; no write reaches the descriptor once this is
    // called.
    void Stop();

    // May be called from any thread. Bytes go out in the order of the calls.
    void Write(const char* data, int count);

signals:
    // The device stopped delivering (hang-up, removal, read error); the port is closed already.
    void Lost();

private:
    using Clock = std::chrono::steady_clock;
    friend class PortLoop;

    // The loop's side, on its thread, for a port that is being delivered.
    int Handle() const;
    // What to poll the port for; brings *until forward to when the loop must look at it again.
    short PollEvents(std::optional<Clock::time_point>& until);
    // Reads what poll() reported, writes what waits for the line, and closes a port that is gone.
    void Serve(short events);
    // Closes the port as lost and emits Lost.
    void Lose();

    bool Call(std::function<bool()> task);
    bool OpenOnThread(const QString& devicePath, bool* inUse);
    bool ConfigureOnThread(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal);
    bool ChangeFormatOnThread(const LineSettings& line, int writeTimeoutPerByte, LineRefusal* refusal);
    bool ReadPending(bool dataReported);
    void FlushPending();
    qsizetype WriteNow(const char* data, qsizetype count);
    void Hold(const char* data, qsizetype count, qsizetype sent);
    void DiscardExpired(Clock::time_point now);
    std::optional<Clock::time_point> EarliestDeadline() const;
    void ClosePort();
    void Post(const QByteArray& bytes);
    void PostError(int code);

    QObject* m_receiver;
    std::shared_ptr<PortLoop> m_loop;
    std::unique_ptr<QSerialPort> m_port;  // made, used and destroyed on the loop's thread only
    PortLock m_portLock;                 // held while m_port is open; loop's thread only
    bool m_delivering = false;            // loop's thread only
    bool m_polledWriting = false;         // writes were waiting when the port was last polled

    QMutex m_lock;  // guards everything below
    bool m_stopping = false;
    bool m_ended = false;   // the port has been lost or closed for good
    int m_fd = -1;          // where writes go; -1 before opening and once closing has begun
    int m_writeTimeoutPerByte = 0;

    // A write the line did not take at once, with what of it has gone out and when the rest is
    // discarded.
    struct HeldWrite
    {
        QByteArray bytes;
        qsizetype sent;
        Clock::time_point deadline;
    };
    std::deque<HeldWrite> m_held;  // oldest first
    qsizetype m_heldBytes = 0;     // not yet written, over all of m_held
};
