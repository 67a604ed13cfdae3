#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <mutex>

class PortWorker;

// Where a line's replies leave, in the order they were made. A reply may wait for what it
// answers to be kept: an ACK tells the far end it may forget the frame, so it goes out only once
// the frame's record is in the archive file. Replies are sent with a barrier, the number of
// messages (counted from the line's first) that must be kept first; the thread that keeps them
// (the comms thread, or the thread of a document kept apart from its stack) tells each batch it
// has kept, and the replies that waited for them leave from that thread at once.
//
// Shared by the stack, which owns the port and sends the replies, and whoever keeps the messages;
// everything here is under one lock, and the port's worker is written to under it, so a worker
// taken away is never written to.
class ReplyGate
{
public:
    // Comms thread: the port the replies go to; what waited for an earlier port is dropped (its
    // line went away, and the far end sends what was not answered again).
    void Attach(PortWorker* worker);
    void Detach() { Attach(nullptr); }

    // Comms thread: bytes out once `barrier` messages are kept, behind any that wait already.
    void Send(const char* data, qsizetype count, quint64 barrier);
    // Any thread: this many more messages are in the archive now.
    void Kept(quint64 count);

private:
    struct Waiting
    {
        quint64 barrier;
        QByteArray bytes;
    };

    void WriteLocked(const char* data, qsizetype count);

    mutable std::mutex m_lock;  // guards everything below
    PortWorker* m_worker = nullptr;
    quint64 m_kept = 0;
    std::deque<Waiting> m_waiting;  // oldest first
    QByteArray m_due;               // what one Kept releases, in one write
};
