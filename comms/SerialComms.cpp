/*
 * Opens one serial device behind a per-opening worker, configures it from the stored port record
 * and sends writes through the shared reply gate. OpenPort, ClosePort, ChangeLineFormat and Line
 * re-run themselves on the object's own thread when called from another. Each StartWorker attaches
 * the new worker to the gate and bumps a generation, so a queued loss report from an earlier
 * worker is ignored. A WriteBatch held around writes collects them and hands them to the gate
 * together, behind the barrier ReplyBarrier gives when the last hold ends.
 */
#include "comms/SerialComms.h"

#include "comms/ComPortDevices.h"
#include "comms/PortWorker.h"
#include "core/Logging.h"
#include "core/Strings.h"
#include "core/ThreadCall.h"
#include "core/UserMessages.h"

#include <QThread>

#include <memory>

CSerialComms::CSerialComms(QObject* parent)
    : QObject(parent)
{
}

CSerialComms::~CSerialComms()
{
    StopWorker();
}

int CSerialComms::OpenPort(int nPort)
{
    // The call is carried to the object's thread and its result returned here; the rest always
    // runs on that thread.
    if (QThread::currentThread() != thread())
        return CallOnThread(this, [this, nPort] { return OpenPort(nPort); });
    ClosePort();
    // A different port gets its own in-use notice, shown once more if it too is held.
    if (nPort != m_nPort)
        m_bInUseShown = false;
    m_nPort = nPort;
    // Stays Device unless a later step names another failure, so every early return reports a
    // failure reason.
    m_openFailure = OpenFailure::Device;
    const QString device = ComPortDevices::DevicePath(nPort);
    if (device.isEmpty()) {
        qCWarning(lcComms) << "no device for COM" << nPort;
        return 0;
    }
    return OpenDevice(device);
}

int CSerialComms::OpenDevice(const QString& devicePath)
{
    ClosePort();
    m_openFailure = OpenFailure::Device;
    if (!StartWorker())
        return 0;
    bool inUse = false;
    if (!m_pWorker->Open(devicePath, &inUse)) {
        StopWorker();
        // InUse replaces Device only after the worker is stopped.
        if (inUse)
            ReportInUse();
        return 0;
    }
    if (!ConfigurePort()) {
        m_openFailure = OpenFailure::Settings;
        StopWorker();
        return 0;
    }
    // Set only after both the open and the configuration succeeded, so WriteBytes never reaches a
    // half-opened port.
    m_bConnected = 1;
    m_openFailure = OpenFailure::None;
    m_bWakeUpFailureShown = false;
    m_bInUseShown = false;
    return 1;
}

// Told once while the port stays held, not at every attempt of the retries.
void CSerialComms::ReportInUse()
{
    m_openFailure = OpenFailure::InUse;
    if (m_bInUseShown)
        return;
    m_bInUseShown = true;
    UserMessages().MessageBox(QString::fromLatin1(Str::kPortInUse).arg(m_nPort), IUserMessages::Buttons::Ok,
                              IUserMessages::Icon::Exclamation);
}

int CSerialComms::ConfigurePort()
{
    if (!m_pWorker)
        return 0;
    // May replace m_nPort with the record's own port number, which the messages below then name.
    LoadPortSettings();
    const LineSettings line = Line();
    LineRefusal refusal;
    if (!m_pWorker->Configure(line, line.WriteTimeoutPerByte(), &refusal)) {
        // A setting the device refused is named: it may have been stored while the line was closed.
        QString text = QString::fromLatin1(Str::kPortSetupFailed).arg(m_nPort);
        if (!refusal.setting.isEmpty())
            text += QString::fromLatin1(Str::kPortSettingRefused).arg(refusal.setting, refusal.reason);
        UserMessages().ReportError(text, IUserMessages::Icon::Information);
        return 0;
    }
    return 1;
}

int CSerialComms::ClosePort()
{
    if (QThread::currentThread() != thread())
        return CallOnThread(this, [this] { return ClosePort(); });
    m_bConnected = 0;
    StopWorker();
    return 1;
}

int CSerialComms::WriteBytes(const char* buffer, int count)
{
    // A count of 0 is accepted but writes nothing, since the gate skips empty writes.
    if (!m_bConnected || count < 0)
        return 0;
    if (m_nWriteHolds > 0) {
        m_heldWrites.append(buffer, count);
        return 1;
    }
    // Barrier 0 goes out at once unless replies already wait, in which case it queues behind them
    // to keep their order.
    m_pGate->Send(buffer, count, 0);
    return 1;
}

CSerialComms::WriteBatch::~WriteBatch()
{
    // With nested batches only the outermost one sends: two holds make the first destructor go
    // from 2 to 1 and return.
    if (--m_comms.m_nWriteHolds > 0 || m_comms.m_heldWrites.isEmpty())
        return;
    // The barrier is read at release, so messages handed on during the batch count for its
    // replies.
    m_comms.m_pGate->Send(m_comms.m_heldWrites.constData(), m_comms.m_heldWrites.size(), m_comms.ReplyBarrier());
    m_comms.m_heldWrites.resize(0);  // keeps its allocation for the next batch
}

int CSerialComms::ChangeLineFormat(const LineSettings& line, LineRefusal* refusal)
{
    if (QThread::currentThread() != thread())
        return CallOnThread(this, [this, line, refusal] { return ChangeLineFormat(line, refusal); });
    // The stored fields change only once the device accepted the new format; flow control is left
    // as it was.
    if (!m_bConnected || !m_pWorker || !m_pWorker->ChangeFormat(line, line.WriteTimeoutPerByte(), refusal))
        return 0;
    m_nBaud = line.baud;
    m_nDataBits = line.dataBits;
    m_nParity = line.parity;
    m_nStopBits = line.stopBits;
    return 1;
}

void CSerialComms::LoadPortSettings()
{
    // The stored "Port" value replaces the number asked for; a missing record gives port 0.
    const PortSettingsRecord record = ::LoadPortSettings(m_nPort);
    m_nPort = record.port;
    m_nBaud = record.line.baud;
    m_nDataBits = record.line.dataBits;
    m_nStopBits = record.line.stopBits;
    m_nParity = record.line.parity;
    m_nFlowControl = record.line.shake;
}

LineSettings CSerialComms::Line() const
{
    if (QThread::currentThread() != thread())
        return CallOnThread(const_cast<CSerialComms*>(this), [this] { return Line(); });
    return LineSettings{m_nBaud, m_nDataBits, m_nParity, m_nStopBits, m_nFlowControl};
}

bool CSerialComms::StartWorker()
{
    // A worker without a wake-up is discarded here; ClosePort has already stopped any earlier one,
    // so none remains.
    auto made = std::make_unique<PortWorker>(this);
    if (!made->HasWakeUp()) {
        // Told once, not at every reconnect attempt while the shortage lasts.
        if (!m_bWakeUpFailureShown)
            UserMessages().MessageBox(QString::fromLatin1(Str::kThreadEventFailed), IUserMessages::Buttons::Ok,
                                      IUserMessages::Icon::Exclamation);
        m_bWakeUpFailureShown = true;
        return false;
    }
    m_pWorker = std::move(made);
    // Attaching drops the replies that waited for the earlier worker.
    m_pGate->Attach(m_pWorker.get());
    const int generation = ++m_nGeneration;
    connect(m_pWorker.get(), &PortWorker::Lost, this, [this, generation] { OnWorkerLost(generation); },
            Qt::QueuedConnection);
    return true;
}

void CSerialComms::StopWorker()
{
    if (!m_pWorker)
        return;
    // Detached before stopping, so the gate never writes to a worker being stopped.
    m_pGate->Detach();
    m_pWorker->Stop();
    m_pWorker.reset();
}

void CSerialComms::OnWorkerLost(int generation)
{
    // A loss from an older worker, or one arriving after the port was closed, is ignored.
    if (generation != m_nGeneration || !m_bConnected)
        return;
    ClosePort();
    emit PortLost();
}
