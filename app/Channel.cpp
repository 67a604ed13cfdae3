/*
 * Builds one channel: its document, the message interpreter that feeds it, and its entries in the
 * channel table and station health record, which the destructor removes before releasing the
 * interpreter and then the document. Open runs the port opening on the interpreter's thread and
 * shows a failure at once. Retry and OnPortLost run on the comms thread and post state changes
 * back to this object's thread through PostConnection. System events go through the interpreter so
 * they follow the messages already received. m_refusedRecord stops Retry from reusing a refused
 * settings record until the stored one changes.
 */
#include "app/Channel.h"

#include "app/ChannelTables.h"
#include "app/ChannelViews.h"
#include "app/MessageInterpreter.h"
#include "archive/QuorvelDoc.h"
#include "core/Clock.h"
#include "core/Logging.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "core/StationHealth.h"
#include "core/Strings.h"
#include "core/ThreadCall.h"

#include <QThread>

#include <utility>

Channel::Channel(int number, int port, IChannelViews& views)
    : m_number(number)
    , m_port(port)
    , m_views(views)
{
    m_document = std::make_unique<CQuorvelDoc>(Name());
    // Both before the line opens: its first message may reach the comms thread at once.
    m_document->SetConnection(0, m_number);
    m_document->SetReloadDue();
    m_views.CreateView(m_number, *m_document);
    m_interpreter = std::make_unique<CMessageInterpreter>(3, 3, 3, m_document.get());
    // On only when the stored value is exactly 1; read before the stack moves to its thread.
    m_interpreter->SetSyncBeforeAck(
        GetProfileInt(QLatin1String(Str::kSectionArchive), QLatin1String(Str::kSyncBeforeAck), 0) == 1);
    m_document->SetInterpreter(m_interpreter.get());
    // Direct: the loss is handled on the comms thread, where the port reports it.
    connect(m_interpreter.get(), &CSerialComms::PortLost, m_interpreter.get(), [this] { OnPortLost(); },
            Qt::DirectConnection);
    m_interpreter->SetHealth(&StationHealth::Channel(m_number));
    // A port of 0 means none, so only a positive port counts as assigned.
    StationHealth::Channel(m_number).assigned = m_port > 0;
    SetChannel(m_number, this);
}

Channel::~Channel()
{
    SetChannel(m_number, nullptr);
    // The interpreter's destructor delivers a waiting batch to its document, so the document must
    // still exist here.
    m_interpreter.reset();
    m_document.reset();
}

QString Channel::Name() const
{
    QString name;
    // The name table counts from zero: channel 1 reads entry 0.
    GetChannelName(m_number - 1, name);
    return name;
}

void Channel::MoveToThreads(QThread* comms, QThread* logging)
{
    m_document->moveToThread(logging);
    m_interpreter->moveToThread(comms);
}

bool Channel::Open()
{
    const bool open = CallOnThread(m_interpreter.get(), [this] { return OpenLine(); });
    m_document->SetConnection(m_interpreter->IsConnected(), m_number);
    if (!open)
        m_views.ShowConnection(m_number, m_port, false);
    return open;
}

void Channel::Retry(const std::function<PortSettingsRecord(int port)>& storedRecord)
{
    if (m_port <= 0 || m_interpreter->IsConnected())
        return;
    // A refused record is skipped round after round while the stored record is unchanged; once it
    // is edited, the comparison fails and the port is tried again.
    if (m_refusedRecord && storedRecord(m_port) == *m_refusedRecord)
        return;
    const bool open = OpenLine();
    // Passing `open` as `show` keeps a failed retry from redisplaying the loss every round.
    PostConnection(m_interpreter->IsConnected() != 0, open);
    // Clearing m_lost here archives "connected again" once per loss, and never for a line that had
    // not gone away.
    if (open && std::exchange(m_lost, false))
        PostSystemEvent(Str::kPortConnectedAgain);
}

bool Channel::OpenLine()
{
    const bool open = m_interpreter->OpenPort(m_port) != 0;
    // Cleared on every attempt, so only the latest failure's record is held.
    m_refusedRecord.reset();
    if (m_interpreter->LastOpenFailure() == CSerialComms::OpenFailure::Settings)
        m_refusedRecord = LoadPortSettings(m_port);
    ChannelHealth& health = StationHealth::Channel(m_number);
    if (m_interpreter->IsConnected())
        health.upSinceMs = Clock::NowMsecs();
    health.up = m_interpreter->IsConnected() != 0;
    if (!open)
        qCInfo(lcApp) << "channel" << m_number << "not connected, COM" << m_port;
    return open;
}

void Channel::OnPortLost()
{
    StationHealth::Channel(m_number).up = false;
    m_lost = true;
    // The archive explains its own gap, after the messages the line delivered before it went:
    // those still wait on this thread to be handed on.
    QMetaObject::invokeMethod(
        m_interpreter.get(), [this] { PostSystemEvent(Str::kPortNotConnected); }, Qt::QueuedConnection);
    PostConnection(false, true);
}

void Channel::PostConnection(bool connected, bool show)
{
    QMetaObject::invokeMethod(
        this,
        [this, connected, show] {
            m_document->SetConnection(connected, m_number);
            if (show)
                m_views.ShowConnection(m_number, m_port, connected);
        },
        Qt::QueuedConnection);
}

void Channel::PostSystemEvent(const char* text)
{
    // Behind the messages the line delivered before, so the archive tells them in their order.
    m_interpreter->PostSystemEvent(QString::fromLatin1(text).arg(m_port).toLatin1());
}
