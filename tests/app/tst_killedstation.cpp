#include "tests/app/HeadlessStation.h"
#include "tests/events/AlarmFixture.h"
#include "tests/support/Pty.h"
#include "tools/quorvel-sim/SimFrames.h"

#include <QElapsedTimer>
#include <QtTest>

#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kChannels = 16;
constexpr int kAlarmKind = 0;  // a record's kind as the archive keeps it
const QByteArray kAck = SimFrames::TerminalAck();

// Every alarm number counts from 0, so a record's line shows both bytes that tell the frames apart.
QMap<int, QByteArrayList> CountingAlarms()
{
    QMap<int, QByteArrayList> alarms;
    for (int alarm = 0; alarm < 256; ++alarm)
        alarms.insert(alarm, {"ALARM", "Y", "0", "", "Zone"});
    return alarms;
}

// A remote alarm system on one line: sends frames of its own, up to `inFlight` ahead of the ACKs.
struct FarEnd
{
    Pty line;
    int inFlight = 1;
    int code = 0;               // alarm number and value of the next frame, high byte first
    QByteArrayList sent;        // the line each frame's record ends with, in sending order
    int acked = 0;
    QByteArray replies;         // received, not yet a whole reply
    QByteArray otherReply;      // the first reply that was not an ACK

    bool SendNext()
    {
        for (;; ++code) {
            const quint8 alarm = quint8(code >> 8);
            const quint8 value = quint8(code);
            const QByteArray frame = SimFrames::BlockFrame(QByteArray("\x01") + char(alarm) + char(value), false);
            // Data that reads as ETX, check, CR would end the frame early: such numbers are passed over.
            if (!SimFrames::BlockFrameIsDelimited(frame))
                continue;
            ++code;
            sent.append(QString::asprintf(" A Event %03d: Zone %d", alarm, value).toLatin1());
            return line.Write(frame);
        }
    }

    // Takes what has arrived without waiting and counts the whole replies in it.
    void TakeReplies()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(line.MasterFd(), buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                replies.append(buffer, n);
        }
        while (replies.size() >= kAck.size()) {
            const QByteArray reply = replies.first(kAck.size());
            replies.remove(0, kAck.size());
            if (reply == kAck)
                ++acked;
            else if (otherReply.isEmpty())
                otherReply = reply;
        }
    }
};

} // namespace

// A station killed under full traffic on every line (as by `kill -9`, a crash or a power cut of
// the program alone): each frame a far end saw acknowledged must be in the channel's archive, for
// the far end will never send it again.
class TestKilledStation : public QObject
{
    Q_OBJECT

private slots:
    void ackedFramesAreArchived_data();
    void ackedFramesAreArchived();
};

void TestKilledStation::ackedFramesAreArchived_data()
{
    // Frames each line sends ahead of its ACKs: odd channels, even channels.
    QTest::addColumn<int>("oddInFlight");
    QTest::addColumn<int>("evenInFlight");
    QTest::addColumn<int>("trafficMs");
    QTest::newRow("one in flight") << 1 << 1 << 600;
    QTest::newRow("one and four in flight") << 1 << 4 << 800;
    QTest::newRow("eight in flight") << 8 << 8 << 500;
}

void TestKilledStation::ackedFramesAreArchived()
{
    QFETCH(int, oddInFlight);
    QFETCH(int, evenInFlight);
    QFETCH(int, trafficMs);

    // The lines outlive the station: one closed first could be taken up again by a program still running.
    std::array<FarEnd, kChannels> ends;
    HeadlessStation station;
    station.WriteFile(QStringLiteral("almdata.txt"), AlarmFileBytes(CountingAlarms()));
    std::map<int, int> ports;
    std::map<int, QString> devices;
    QList<Pty*> lines;
    for (int channel = 1; channel <= kChannels; ++channel) {
        FarEnd& end = ends[size_t(channel - 1)];
        end.inFlight = channel % 2 ? oddInFlight : evenInFlight;
        end.line.ReleaseSlave();
        lines.append(&end.line);
        ports[channel] = channel;
        devices[channel] = end.line.SlavePath();
        const QString section = QStringLiteral("COM%1 Settings/").arg(channel);
        station.SetSetting(section + QStringLiteral("Port"), channel);
        station.SetSetting(section + QStringLiteral("Baud"), 11);  // 256000
        station.SetSetting(section + QStringLiteral("Data"), 3);
        station.SetSetting(section + QStringLiteral("Stop"), 0);
        station.SetSetting(section + QStringLiteral("Parity"), 0);
        station.SetSetting(section + QStringLiteral("Shake"), 0);
    }
    station.WritePortMap(ports, devices);
    QVERIFY(station.Start());
    QVERIFY2(HeadlessStation::WaitForPeers(lines), qPrintable(station.Errors()));

    // All sixteen far ends on this one thread, each sending as soon as its window allows.
    std::array<pollfd, kChannels> waits{};
    QElapsedTimer traffic;
    traffic.start();
    while (traffic.elapsed() < trafficMs) {
        for (size_t i = 0; i < ends.size(); ++i) {
            FarEnd& end = ends[i];
            while (end.sent.size() - end.acked < end.inFlight)
                QVERIFY(end.SendNext());
            waits[i] = {end.line.MasterFd(), POLLIN, 0};
        }
        if (::poll(waits.data(), waits.size(), 20) <= 0)
            continue;
        for (size_t i = 0; i < ends.size(); ++i) {
            if (waits[i].revents & POLLIN)
                ends[i].TakeReplies();
        }
    }
    station.Kill();
    // Replies the station wrote before it died still reach the far end: they count as seen.
    QTest::qWait(100);
    for (FarEnd& end : ends)
        end.TakeReplies();

    QStringList faults;
    for (int channel = 1; channel <= kChannels; ++channel) {
        const FarEnd& end = ends[size_t(channel - 1)];
        const QString name = QStringLiteral("Channel %1").arg(channel);
        if (!end.otherReply.isEmpty())
            faults.append(name + QStringLiteral(": a valid frame answered with ") + QString::fromLatin1(end.otherReply.toHex(' ')));
        // The line's alarms in file order; a record torn by the kill ends the list.
        QByteArrayList found;
        for (const auto& [kind, text] : station.ArchiveRecords(name)) {
            if (kind == kAlarmKind)
                found.append(text);
        }
        if (end.acked == 0) {
            faults.append(name + QStringLiteral(": none of %1 frames sent was acknowledged").arg(end.sent.size()));
            continue;
        }
        int k = 0;
        while (k < end.acked && k < found.size() && found[k].endsWith(end.sent[k]))
            ++k;
        if (k < end.acked) {
            faults.append(QStringLiteral("%1: %2 of %3 frames sent acknowledged, %4 archived; "
                                         "first missing: frame %5 (\"...%6\"), in its place: \"%7\"")
                              .arg(name)
                              .arg(end.acked)
                              .arg(end.sent.size())
                              .arg(found.size())
                              .arg(k + 1)
                              .arg(QString::fromLatin1(end.sent.value(k)),
                                   k < found.size() ? QString::fromLatin1(found[k]) : QStringLiteral("none")));
        }
    }
    // Every line's figures, longer than a QVERIFY2 message may be.
    if (!faults.isEmpty())
        QFAIL(qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestKilledStation)
#include "tst_killedstation.moc"
