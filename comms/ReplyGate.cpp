/*
 * Holds a line's replies until the messages they wait for are kept, then writes them to the
 * attached worker under one lock. Kept releases waiting entries oldest first, joined into one
 * write.
 */
#include "comms/ReplyGate.h"

#include "comms/PortWorker.h"

void ReplyGate::Attach(PortWorker* worker)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_worker = worker;
    m_waiting.clear();
}

void ReplyGate::Send(const char* data, qsizetype count, quint64 barrier)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_waiting.empty() && barrier <= m_kept) {
        WriteLocked(data, count);
        return;
    }
    // A barrier is never lower than the one before it: replies behind the same messages join.
    if (!m_waiting.empty() && m_waiting.back().barrier >= barrier)
        m_waiting.back().bytes.append(data, count);
    else
        m_waiting.push_back({barrier, QByteArray(data, count)});
}

void ReplyGate::Kept(quint64 count)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (count == 0)
        return;
    m_kept += count;
    m_due.resize(0);
    // Barriers rise along the deque, so the loop stops at the first unmet one: kept 3 with
    // barriers 2 and 5 waiting releases only the first.
    while (!m_waiting.empty() && m_waiting.front().barrier <= m_kept) {
        m_due.append(m_waiting.front().bytes);
        m_waiting.pop_front();
    }
    if (!m_due.isEmpty())
        WriteLocked(m_due.constData(), m_due.size());
}

void ReplyGate::WriteLocked(const char* data, qsizetype count)
{
    if (m_worker && count > 0)
        m_worker->Write(data, int(count));
}
