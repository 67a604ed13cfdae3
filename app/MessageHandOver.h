#pragma once
#include <QMutex>
#include <QtGlobal>

#include <cstring>
#include <vector>

// Carries one channel's checked messages from the comms thread to the thread its document lives
// on, in arrival order and in batches: the comms thread wakes the other thread once for every
// message that finds the batch empty, not once per message, and in the steady state nothing is
// allocated, whatever the rate. What the station itself records about the channel (its line lost
// or back) goes the same way, so it keeps its place among the messages.
class MessageHandOver
{
public:
    enum class Kind { Message, SystemEvent };

    // Any thread. True when the entry started a batch: the caller then has Deliver run on the
    // document's thread; until it runs, later entries join the batch.
    bool Add(Kind kind, const char* data, int length, qint64 arrival);

    // The document's thread: keep(kind, data, length, arrival) for every entry of the batch, in
    // order, then kept(the number of entries in the batch), then
    // show(kind, data, length) for every entry again.
    template <typename Keep, typename Kept, typename Show>
    void Deliver(Keep keep, Kept kept, Show show)
    {
        // The batch is this call's own: a handler that lets the next messages in (a modal box)
        // delivers them through a call of its own meanwhile.
        std::vector<char> batch = std::move(m_spare);
        {
            QMutexLocker lock(&m_lock);
            batch.swap(m_adding);
        }
        quint64 entries = 0;
        ForEach(batch, [&](const Header& header, const char* data) {
            keep(header.kind, data, header.length, header.arrival);
            ++entries;
        });
        kept(entries);
        ForEach(batch, [&](const Header& header, const char* data) { show(header.kind, data, header.length); });
        batch.clear();  // keeps its allocation for a later batch
        m_spare = std::move(batch);
    }

private:
    struct Header
    {
        qint64 arrival;
        int length;
        Kind kind;
    };

    template <typename Handle>
    static void ForEach(const std::vector<char>& batch, Handle handle)
    {
        for (size_t at = 0; at < batch.size();) {
            Header header;
            std::memcpy(&header, batch.data() + at, sizeof header);
            at += sizeof header;
            handle(header, batch.data() + at);
            at += size_t(header.length);
        }
    }

    QMutex m_lock;
    std::vector<char> m_adding;      // under m_lock
    std::vector<char> m_spare;       // an emptied batch's allocation; the document's thread only
};
