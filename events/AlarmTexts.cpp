/*
 * Reads the alarm text table once into memory as lines, finds where the alarm blocks begin, and
 * works out a CodedAlarm for each of the 256 alarm numbers, so that a coded message's line costs
 * one array lookup. LoadAlarmTexts fills g_alarmLines and g_nAlarmTextStart, then
 * WorkOutCodedAlarms reads every block through GetAlarmField. GetCodedAlarm hands out entries of
 * that table, so what it returns reflects the last load, while GetAlarmField and IsLineStateAlarm
 * read the same lines directly.
 */
#include "events/AlarmTexts.h"

#include "core/LeadingNumber.h"
#include "core/Logging.h"
#include "core/RegularFile.h"
#include "core/SettingsKeys.h"
#include "core/Strings.h"
#include "core/Station.h"
#include "core/UserMessages.h"

#include <QByteArrayList>
#include <QFile>

#include <array>

namespace {

QByteArrayList g_alarmLines;
// The index of the line after the end-of-header marker, or -1 while no marker has been found. At
// -1, GetAlarmField counts its blocks from the file's first line.
int g_nAlarmTextStart = -1;
// One entry per quint8 value, so GetCodedAlarm's index can never fall outside the array.
std::array<CodedAlarm, 256> g_codedAlarms;

const std::array<QByteArray, 12> g_lineStateNames = {
    QByteArrayLiteral("ALM_CONNECT_REQUEST_CH1"),     QByteArrayLiteral("ALM_CONNECT_REQUEST_CH2"),
    QByteArrayLiteral("ALM_DISCONNECT_REQUEST_CH1"),  QByteArrayLiteral("ALM_DISCONNECT_REQUEST_CH2"),
    QByteArrayLiteral("ALM_LINE_IDLE"),               QByteArrayLiteral("ALM_LINE_INCOMING"),
    QByteArrayLiteral("ALM_LINE_EMERGENCY_INCOMING"), QByteArrayLiteral("ALM_LINE_CONNECTED_CH1"),
    QByteArrayLiteral("ALM_LINE_CONNECTED_CH2"),      QByteArrayLiteral("ALM_LINE_PARKED"),
    QByteArrayLiteral("ALM_LINE_HELD"),               QByteArrayLiteral("ALM_LINE_ANSWERED"),
};

// CRLF and LF end a line; a last line without a line end is still a line.
QByteArrayList SplitLines(const QByteArray& bytes)
{
    QByteArrayList lines;
    qsizetype start = 0;
    // For "a\r\nb\n" this gives "a" and "b": a final line end adds no empty line, but "\n\n" in
    // the middle does give one. A '\r' that no '\n' follows stays in the line.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype length = end - start;
        if (end < bytes.size() && length > 0 && bytes.at(end - 1) == '\r')
            --length;
        lines.append(bytes.mid(start, length));
        start = end + 1;
    }
    return lines;
}

CodedAlarm::Kind KindOf(const QByteArray& name)
{
    // The comparison is exact and case-sensitive, so anything else, an empty field included,
    // counts as Other.
    if (name == "FAULT")
        return CodedAlarm::Fault;
    if (name == "ALARM")
        return CodedAlarm::Alarm;
    if (name == "EVENT")
        return CodedAlarm::Event;
    if (name == "SYSTEM")
        return CodedAlarm::System;
    return CodedAlarm::Other;
}

void WorkOutCodedAlarms()
{
    for (int n = 0; n < int(g_codedAlarms.size()); ++n) {
        CodedAlarm& alarm = g_codedAlarms[size_t(n)];
        alarm.kind = KindOf(GetAlarmField(n, 1));
        alarm.numbered = GetAlarmField(n, 2) == "Y";
        alarm.lineState = IsLineStateAlarm(n);
        alarm.countBase = LeadingNumber(GetAlarmField(n, 3));
        alarm.description = GetAlarmField(n, 5);
    }
}

} // namespace

int LoadAlarmTexts()
{
    const QString path = StationPath(QString::fromLatin1(Str::kAlarmFileName));
    QFile file;
    switch (OpenRegularFile(file, path)) {
    case RegularFileOpen::Opened:
        break;
    case RegularFileOpen::Failed:
        UserMessages().MessageBox(QString::fromLatin1(Str::kAlarmFileOpenFailed) + path);
        return 0;
    case RegularFileOpen::NotRegular:
        UserMessages().MessageBox(QString::fromLatin1(Str::kAlarmFileOpenFailed) + path
                                  + QString::fromLatin1(Str::kNotRegularFile));
        return 0;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        UserMessages().MessageBox(file.errorString());
        return 0;
    }

    g_alarmLines = SplitLines(bytes);
    g_nAlarmTextStart = -1;
    bool headerFound = false;
    const QByteArray header(Str::kAlarmFileHeader);
    const QByteArray endOfHeader(Str::kAlarmFileEndOfHeader);
    // Every line is checked for both markers, so the header may appear anywhere, even after the
    // end marker.
    for (int i = 0; i < g_alarmLines.size(); ++i) {
        const QByteArray& line = g_alarmLines.at(i);
        if (line == header)
            headerFound = true;
        if (line == endOfHeader)
            g_nAlarmTextStart = i + 1;  // a later marker replaces an earlier one
    }
    // This runs even when a marker is missing, so the coded table always matches the lines just
    // read, including when 0 is returned.
    WorkOutCodedAlarms();
    qCDebug(lcEvents) << "alarm texts:" << g_alarmLines.size() << "lines, blocks from" << g_nAlarmTextStart;

    // Any marker that is found makes the start at least 1, because it is stored as i + 1.
    if (headerFound && g_nAlarmTextStart > 0)
        return 1;
    UserMessages().MessageBox(QString::fromLatin1(Str::kAlarmFileInvalid).arg(path));
    return 0;
}

QByteArray GetAlarmField(int n, int f)
{
    const qint64 index = qint64(g_nAlarmTextStart) + 1 + 8 * qint64(n) + f;
    if (index < 0 || index >= g_alarmLines.size())
        return {};
    return g_alarmLines.at(index);
}

int IsLineStateAlarm(int n)
{
    const QByteArray name = GetAlarmField(n, 4);
    for (const QByteArray& stateName : g_lineStateNames) {
        if (name == stateName)
            return 1;
    }
    return 0;
}

const CodedAlarm& GetCodedAlarm(quint8 n)
{
    return g_codedAlarms[n];
}
