#include "app/MessageInterpreter.h"

#include "archive/QuorvelDoc.h"
#include "core/Clock.h"
#include "core/Strings.h"
#include "core/UserMessages.h"
#include "events/DisplayObj.h"
#include "remote/RemoteMonitor.h"
#include "remote/RemotePort.h"
#include "remote/RemoteSettings.h"

#include <QCoreApplication>

CRemoteMonitor* CMessageInterpreter::s_pRemoteMonitor = nullptr;

namespace {

const QEvent::Type kDeliveryDueEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

static_assert(CPriorityQueue::kEntrySize <= CDisplayObj::kMaxMessageBytes,
              "a record holds every message the link layer delivers in itself");

CMessageInterpreter::CMessageInterpreter(int nFirst, int nResendLimit, int nErrorLimit, CQuorvelDoc* document,
                                         QObject* parent)
    : CCommsProtocol(nFirst, nResendLimit, nErrorLimit, parent)
    , m_pDocument(document)
{
}

CMessageInterpreter::~CMessageInterpreter()
{
    // A batch whose delivery waited behind other work still reaches the document.
    if (m_bDeliveryDue.exchange(false))
        Deliver();
    m_pDocument = nullptr;
}

void CMessageInterpreter::SetRemoteMonitor(CRemoteMonitor* monitor)
{
    s_pRemoteMonitor = monitor;
}

void CMessageInterpreter::OnRxMessage(int, CPriorityQueue* queue)
{
    char entry[CPriorityQueue::kEntrySize];
    qint64 arrival = 0;
    const int length = TakeEntry(queue, entry, nullptr, &arrival);
    if (length >= 0 && m_pDocument)
        HandOver(MessageHandOver::Kind::Message, entry, length, arrival);
}

void CMessageInterpreter::OnRepliesDue()
{
    // A document on this thread keeps the pass's messages now, in one write, and the replies
    // leave at once after it.
    if (m_pDocument && m_pDocument->thread() == thread() && m_bDeliveryDue.exchange(false))
        Deliver();
}

void CMessageInterpreter::PostSystemEvent(const QByteArray& text)
{
    // Stamped with when it happened, as a message is with when its frame came.
    if (m_pDocument)
        HandOver(MessageHandOver::Kind::SystemEvent, text.constData(), int(text.size()), Clock::NowMsecs());
}

void CMessageInterpreter::HandOver(MessageHandOver::Kind kind, const char* data, int length, qint64 arrival)
{
    const bool first = m_pHandOver->Add(kind, data, length, arrival);
    m_nHandedOver.fetch_add(1, std::memory_order_relaxed);
    if (!first)
        return;  // the batch's delivery is on its way
    // Behind everything else this thread has to do now: the batches a pass over all the lines
    // fills reach the document's thread together, which then wakes once for them, not once for
    // every line that starts one.
    m_bDeliveryDue = true;
    QCoreApplication::postEvent(this, new QEvent(kDeliveryDueEvent), Qt::LowEventPriority);
}

bool CMessageInterpreter::event(QEvent* event)
{
    if (event->type() != kDeliveryDueEvent)
        return CCommsProtocol::event(event);
    if (m_bDeliveryDue.exchange(false))
        Deliver();
    return true;
}

void CMessageInterpreter::Deliver()
{
    CQuorvelDoc* document = m_pDocument;
    if (!document)
        return;
    if (document->thread() == thread()) {
        DeliverBatch(document, *m_pHandOver, *Gate(), m_bSyncBeforeAck);
        return;
    }
    // Queued in arrival order; a document gone meanwhile takes the call with it.
    QMetaObject::invokeMethod(
        document,
        [document, handOver = m_pHandOver, gate = Gate(), sync = m_bSyncBeforeAck] {
            DeliverBatch(document, *handOver, *gate, sync);
        },
        Qt::QueuedConnection);
}

// Archived and handed to the system first, then answered, then forwarded and listed.
void CMessageInterpreter::DeliverBatch(CQuorvelDoc* document, MessageHandOver& handOver, ReplyGate& gate, bool sync)
{
    handOver.Deliver(
        [document](MessageHandOver::Kind kind, const char* data, int length, qint64 arrival) {
            if (kind == MessageHandOver::Kind::SystemEvent) {
                const Clock::ArrivalScope happened(arrival);
                document->KeepSystemEvent(QByteArray(data, length));
            } else {
                Keep(document, data, length, arrival);
            }
        },
        [document, &gate, sync](quint64 entries) {
            KeepWritten(document, sync);
            gate.Kept(entries);
        },
        [document](MessageHandOver::Kind kind, const char* data, int length) {
            if (kind == MessageHandOver::Kind::Message)
                Forward(document, data, length);
        });
    document->ListKept();
}

void CMessageInterpreter::KeepWritten(CQuorvelDoc* document, bool sync)
{
    document->FlushArchive();
    if (sync)
        document->SyncArchive();
}

// A record that cannot be archived is reported, and answered all the same: the far end would
// only send it again and again.
void CMessageInterpreter::Keep(CQuorvelDoc* document, const char* message, int length, qint64 arrival)
{
    const Clock::ArrivalScope arrived(arrival);
    if (!document->KeepMessage(message, length)) {
        UserMessages().MessageBeep(IUserMessages::Beep::Asterisk);
        UserMessages().ReportError(QString::fromLatin1(Str::kFatalDiskError));
    }
}

void CMessageInterpreter::Forward(CQuorvelDoc* document, const char* message, int length)
{
    if (g_nRemoteMonitorEnabled != 1 || !SharedRemotePort().IsOpen())
        return;
    // A message shorter than three bytes forwards zeros for the bytes it lacks.
    const auto byteAt = [&](int i) { return i < length ? message[i] : char(0); };
    const char record[4] = {byteAt(0), char(document->GetChannel() - 1), byteAt(1), byteAt(2)};
    if (!s_pRemoteMonitor) {
        UserMessages().MessageBeep(IUserMessages::Beep::Asterisk);
        UserMessages().MessageBox(QString::fromLatin1(Str::kRemotePortError));
        return;
    }
    // A frame that cannot go out is told by the monitor, once for each outage.
    s_pRemoteMonitor->SendAlarm(record);
}
