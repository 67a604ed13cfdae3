#pragma once
#include "app/MessageHandOver.h"
#include "comms/CommsProtocol.h"

#include <atomic>
#include <memory>

class CQuorvelDoc;
class CRemoteMonitor;

// The top of a channel's comms stack: takes each application message the link layer delivers
// and hands it to the channel document, which archives it, then decodes and lists it; alarms go
// to the remote monitor when remote monitoring is on. Transmit error texts only go to the trace,
// as the link layer does by default: nothing starts its transmit machine here.
//
// Each message goes to the document with the time its frame arrived, in batches: a pass's
// messages of the line, kept at the end of the pass when the document is on the stack's thread
// (as in the station), else by the document's thread. Each batch is archived and handed to the
// system first, and only then are the replies that waited for it let go, before it is forwarded
// and listed: an ACK means the frame is kept, and neither a window nor the remote monitor holds
// one up.
class CMessageInterpreter : public CCommsProtocol
{
    Q_OBJECT
public:
    CMessageInterpreter(int nFirst, int nResendLimit, int nErrorLimit, CQuorvelDoc* document,
                        QObject* parent = nullptr);
    ~CMessageInterpreter() override;

    // The application's remote monitor, shared by all channels (not owned).
    static void SetRemoteMonitor(CRemoteMonitor* monitor);

    // Each batch reaches the disk itself (fdatasync) before its ACKs go: for sites that must not
    // lose an acknowledged frame at a power cut. Set before the stack moves to its thread.
    void SetSyncBeforeAck(bool sync) { m_bSyncBeforeAck = sync; }

    // Any thread: has the document record what the station itself says about the channel, after
    // every message received before.
    void PostSystemEvent(const QByteArray& text);

protected:
    bool event(QEvent* event) override;
    void OnRxMessage(int length, CPriorityQueue* queue) override;
    void OnRepliesDue() override;
    quint64 ReplyBarrier() const override { return m_nHandedOver.load(std::memory_order_relaxed); }

private:
    void HandOver(MessageHandOver::Kind kind, const char* data, int length, qint64 arrival);
    // Has the document's thread take the batch waiting in the hand-over.
    void Deliver();
    static void DeliverBatch(CQuorvelDoc* document, MessageHandOver& handOver, ReplyGate& gate, bool sync);
    static void Keep(CQuorvelDoc* document, const char* message, int length, qint64 arrival);
    // What was kept goes to the system (and the disk with `sync`) before its replies.
    static void KeepWritten(CQuorvelDoc* document, bool sync);
    static void Forward(CQuorvelDoc* document, const char* message, int length);

    CQuorvelDoc* m_pDocument;
    bool m_bSyncBeforeAck = false;
    // Shared with the calls posted to the document's thread, which may run after this is gone.
    std::shared_ptr<MessageHandOver> m_pHandOver = std::make_shared<MessageHandOver>();
    std::atomic<bool> m_bDeliveryDue = false;  // a batch has begun and waits for Deliver
    std::atomic<quint64> m_nHandedOver{0};      // entries handed to the document, from the first
    static CRemoteMonitor* s_pRemoteMonitor;
};
