/*
 * Carries each record of a channel through the comms thread: Keep builds it once today's archive
 * is open, switching days first, stores it and counts it, and ListKept later lists the stored
 * batch through ListEvent. ListEvent applies the display flags under the application's event lock
 * and appends to the current list. m_sharedLock guards only the list pointer, title and archive
 * path, so windows can take a list from Events() while ReplaceEvents swaps in a new one. SwitchDay
 * closes the old day, lists and clears its records, then opens the new day's file and hooks an
 * idle flush once.
 */
#include "archive/QuorvelDoc.h"

#include "archive/ArchiveFormat.h"
#include "archive/ArchiveSeals.h"
#include "archive/IDocView.h"
#include "core/Clock.h"
#include "core/Logging.h"
#include "core/SettingsStore.h"
#include "events/DisplayObj.h"

#include <QAbstractEventDispatcher>
#include <QSemaphore>

#include <new>
#include <utility>

QSemaphore* CQuorvelDoc::s_pEventLock = nullptr;

CQuorvelDoc::CQuorvelDoc(QObject* parent)
    : CQuorvelDoc(QString(), parent)
{
}

CQuorvelDoc::CQuorvelDoc(const QString& title, QObject* parent)
    : QObject(parent)
    , m_events(std::make_shared<EventList>())
    , m_strTitle(title)
    , m_day([this] { return GetTitle(); }, [this] { return GetChannel(); })
{
}

CQuorvelDoc::~CQuorvelDoc()
{
    m_day.Close();
}

QString CQuorvelDoc::GetTitle() const
{
    const QMutexLocker lock(&m_sharedLock);
    return m_strTitle;
}

void CQuorvelDoc::SetTitle(const QString& title)
{
    const QMutexLocker lock(&m_sharedLock);
    m_strTitle = title;
    // Raised under the lock, so a reader that sees the new number and then calls GetTitle gets the
    // new title.
    m_nTitleRevision.fetch_add(1, std::memory_order_release);
}

QString CQuorvelDoc::GetArchivePath() const
{
    const QMutexLocker lock(&m_sharedLock);
    return m_strArchivePath;
}

void CQuorvelDoc::SetArchivePath(const QString& path)
{
    const QMutexLocker lock(&m_sharedLock);
    m_strArchivePath = path;
}

std::shared_ptr<const EventList> CQuorvelDoc::Events() const
{
    const QMutexLocker lock(&m_sharedLock);
    return m_events;
}

void CQuorvelDoc::ReplaceEvents(std::shared_ptr<EventList> events)
{
    std::shared_ptr<EventList> old;
    {
        const QMutexLocker lock(&m_sharedLock);
        old = std::exchange(m_events, std::move(events));
    }
    // The old records go here, outside the lock, unless a reader still holds them.
}

void CQuorvelDoc::SetEventLock(QSemaphore* lock)
{
    s_pEventLock = lock;
}

void CQuorvelDoc::SetConnection(int connected, int channel)
{
    m_bConnected = connected;
    m_nChannel = channel;
}

bool CQuorvelDoc::AddEvent(CDisplayObj* pRecord)
{
    const std::unique_ptr<CDisplayObj> record(pRecord);
    return ListEvent(*record);
}

bool CQuorvelDoc::ListEvent(const CDisplayObj& record)
{
    // Waits at most 10 ms for the event lock; a busy lock drops the record from the list, though
    // Keep may already have archived it.
    if (s_pEventLock && !s_pEventLock->tryAcquire(1, 10)) {
        qCDebug(lcArchive) << "event lock busy; record not listed";
        return false;
    }
    int call = 0, fault = 0, normal = 0, system = 0;
    // The display flags are read again for every record, so a settings change applies from the
    // next one.
    ReadEventViewSettings(call, fault, normal, system);
    const bool listed = record.PassesFilter(call, fault, normal, system);
    if (listed) {
        // Appended to the current list in place rather than replacing it, so a list a window
        // already holds from Events() shows the record too.
        m_events->Append(record);
        if (m_pView) {
            m_pView->ScrollBy(0, 1);
            m_pView->UpdateAllViews();
        }
    }
    if (s_pEventLock)
        s_pEventLock->release();
    return listed;
}

void CQuorvelDoc::ClearEvents()
{
    ReplaceEvents(std::make_shared<EventList>());
    if (m_pView) {
        m_pView->ResetDisplay();
        m_pView->UpdateScrollRange();
    }
}

namespace {

template <typename Build>
void Remake(CDisplayObj& record, const Build& build)
{
    // The old record is destroyed and the new one built in the same storage, so a reused slot
    // costs no allocation.
    record.~CDisplayObj();
    new (&record) CDisplayObj(build());
}

} // namespace

template <typename Build>
int CQuorvelDoc::Keep(const Build& build)
{
    // The first record after start-up reloads today's file, so the reloaded records come before it
    // in the list.
    if (m_bReloadDue)
        ReloadToday();
    const QString key = TodayKey();
    // When today's key differs from the open file's, the day is switched; if that fails, nothing
    // is built and 0 is returned.
    if (!m_day.IsOpenFor(key) && !SwitchDay(key, Clock::Now()))
        return 0;

    // Made in a slot of an earlier batch when there is one (a record cannot be copied, only made
    // in place).
    if (m_nKept == m_kept.size())
        m_kept.emplace_back(new CDisplayObj(build()));
    else
        Remake(*m_kept[m_nKept], build);
    // A failed store leaves m_nKept as it was: the slot is reused by the next record and this one
    // is never listed.
    if (!m_day.Store(*m_kept[m_nKept]))
        return 0;
    ++m_nKept;
    Health().Count(Health().records);
    return 1;
}

template <typename Build>
int CQuorvelDoc::Record(const Build& build)
{
    const int recorded = Keep(build);
    ListKept();
    return recorded;
}

void CQuorvelDoc::ListKept()
{
    for (size_t i = 0; i < m_nKept; ++i) {
        const CDisplayObj* record = m_kept[i].get();
        const bool fault = record->IsFault();
        const bool alert = fault || record->GetKind() == CDisplayObj::KIND_ALARM;
        if (ListEvent(*record) && alert) {
            // Counted after the record is listed, so a window that sees the count finds the line.
            if (fault)
                m_nLiveFaults.fetch_add(1, std::memory_order_relaxed);
            m_nLiveAlerts.fetch_add(1, std::memory_order_release);
        }
    }
    // Only the count is reset; the slots stay allocated for the next batch.
    m_nKept = 0;
}

int CQuorvelDoc::HandleMessage(const char* data, int length)
{
    const int recorded = KeepMessage(data, length);
    ListKept();
    return recorded;
}

int CQuorvelDoc::KeepMessage(const char* data, int length)
{
    const int recorded = Keep([&] {
        // A message of exactly three bytes uses the byte constructor; any other length goes to the
        // data constructor.
        if (length == 3)
            return CDisplayObj(quint8(data[0]), quint8(data[1]), quint8(data[2]), m_nChannel);
        return CDisplayObj(data, length, m_nChannel);
    });
    // Only channel messages count as lost here; a failed system event is not counted.
    if (!recorded)
        Health().Count(Health().recordsLost);
    return recorded;
}

int CQuorvelDoc::KeepSystemEvent(const QByteArray& message)
{
    return Keep([&] { return CDisplayObj::SystemEvent(message, m_nChannel); });
}

int CQuorvelDoc::RecordSystemEvent(const QByteArray& message)
{
    return Record([&] { return CDisplayObj::SystemEvent(message, m_nChannel); });
}

ChannelHealth& CQuorvelDoc::Health() const
{
    return StationHealth::Channel(m_nChannel);
}

bool CQuorvelDoc::SwitchDay(const QString& key, const QDateTime& now)
{
    if (m_day.IsOpen()) {
        const QString closed = m_day.Path();
        m_day.Close();
        // The closed day's records of the batch are listed (and printed) before its list goes.
        ListKept();
        ClearEvents();
        ArchiveSeals::DayClosed(closed, key);
    }
    // Set before Open, so the document names the new day's file even when opening it fails.
    SetArchivePath(m_day.PathFor(key));
    if (!m_day.Open(key, now))
        return false;
    // Records wait in the buffer only while messages keep coming: a crash must not take the
    // last ones with it.
    if (!m_idleFlush) {
        // Connected only once, on the first day opened; later switches keep the same idle flush.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            m_idleFlush = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CQuorvelDoc::FlushArchive);
    }
    return true;
}

void CQuorvelDoc::FlushArchive()
{
    m_day.Flush();
}

void CQuorvelDoc::SyncArchive()
{
    m_day.Sync();
}
