/*
 * Builds the display line, colours and kind of one event record from its raw message, and stores
 * or loads that record in an archive. Three constructors cover three cases: a coded three-byte
 * message (status, alarm number, value), which is formatted through the precomputed alarm table; a
 * text message whose first two bytes sum to a type; and a system event that is only a time and a
 * text. Every line begins with TimeText's cached time of day, and FormatText writes it into
 * m_strText. Serialize stores that line and its attributes but not the message bytes.
 */
#include "events/DisplayObj.h"

#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/Strings.h"
#include "events/AlarmTexts.h"
#include "events/ByteFormat.h"
#include "events/StoringArchive.h"

#include <QTime>

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

constexpr int kTimeTextBytes = int(sizeof(Str::kEventTimeFormat)) - 1;  // "HH:mm:ss" shows as many characters
// The two-%s type-132 format gives up the four characters of its conversions. The time fills the
// first %s, and the message text, less its two type bytes, fills the second.
static_assert(CDisplayObj::kMaxLineBytes
                  == kTimeTextBytes + int(sizeof(Str::kAlarmClearLine)) - 1 - 4 + CDisplayObj::kMaxMessageBytes - 2,
              "the longest line is a type-132 line of the longest message");

const char* TimeText()
{
    // The text depends on the second of the day alone, so it is made once a second.
    thread_local int shownSecond = -1;
    // The buffer is kept per thread, so threads formatting at the same time never share it. The
    // returned pointer stays valid only until this thread's next call in a later second.
    thread_local char shown[kTimeTextBytes + 1] = "";
    const int second = Clock::NowLocalSecond().secondOfDay;
    if (second != shownSecond) {
        const QByteArray text =
            QTime::fromMSecsSinceStartOfDay(second * 1000).toString(QLatin1String(Str::kEventTimeFormat)).toLatin1();
        qstrncpy(shown, text.constData(), sizeof shown);
        shownSecond = second;
    }
    return shown;
}

struct Status
{
    char letter;
    quint32 colour;
};
// Indexed by the status byte's low two bits: 0x01 and 0x05 both give 'R' in white.
constexpr Status kStatuses[4] = {
    {'L', CDisplayObj::kDarkGrey}, {'R', CDisplayObj::kWhite}, {'S', CDisplayObj::kSlateBlue}, {'X', CDisplayObj::kBlack}};

} // namespace

CDisplayObj::CDisplayObj() = default;

CDisplayObj::CDisplayObj(quint8 status, quint8 alarm, quint8 value, int channel)
    : m_crStatus(kWhite)
    , m_nKind(KIND_OTHER)
    , m_nChannel(channel)
{
    const char message[3] = {char(status), char(alarm), char(value)};
    m_pData.Assign(message, 3);
    FormatCodedText(status);
}

// A negative length is taken as 0, which gives an empty message and an empty line.
CDisplayObj::CDisplayObj(const char* data, int length, int channel)
    : m_nLength(qMax(0, length))
    , m_crStatus(kWhite)
    , m_bTextMessage(1)
    , m_nChannel(channel)
{
    m_pData.Assign(data, m_nLength);
    FormatTextMessage();
}

CDisplayObj::CDisplayObj(SystemEventTag, QByteArrayView message, int channel)
    : m_nLength(0)
    , m_crText(kMidGreen)
    , m_crStatus(kWhite)
    , m_bTextMessage(1)
    , m_nKind(KIND_SYSTEM)
    , m_nChannel(channel)
{
    // No format string is used here, so a '%' in the message is copied as it is, and the line is
    // not capped at kMaxLineBytes.
    const int length = int(message.size());
    const char* time = TimeText();
    const int timeLength = int(std::strlen(time));
    char* line = m_strText.Resize(timeLength + 1 + length);
    std::memcpy(line, time, size_t(timeLength));
    line[timeLength] = ' ';
    if (length > 0)
        std::memcpy(line + timeLength + 1, message.data(), size_t(length));
}

CDisplayObj CDisplayObj::SystemEvent(QByteArrayView message, int channel)
{
    return CDisplayObj(SystemEventTag{}, message, channel);
}

void CDisplayObj::Reset()
{
    m_pData.Resize(0);
    m_strText.Resize(0);
    m_nLength = 3;
    m_crText = kBlack;
    m_crStatus = kBlack;
    m_bFault = 0;
    m_bTextMessage = 0;
    m_nKind = KIND_ALARM;
    m_nChannel = -1;
}

void CDisplayObj::FormatText(const char* format, ...)
{
    // The argument list is copied before the first pass, because that pass uses it up. The copy
    // feeds the second pass when the line did not fit.
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    qsizetype length = FormatBytesInto(m_strText.Resize(kMaxLineBytes), kMaxLineBytes, format, args);
    // A line longer than a record holds in itself is made again in a buffer of its size.
    if (length > kMaxLineBytes)
        length = FormatBytesInto(m_strText.Resize(int(length)), length, format, again);
    m_strText.Resize(int(length));
    va_end(again);
    va_end(args);
}

void CDisplayObj::FormatCodedText(quint8 status)
{
    const Status& st = kStatuses[status & 3];
    m_crStatus = st.colour;
    const int alarm = quint8(m_pData.Data()[1]);
    const int value = quint8(m_pData.Data()[2]);

    const CodedAlarm& block = GetCodedAlarm(quint8(alarm));
    const char* kindLetter = "X";
    m_nKind = KIND_OTHER;
    m_crText = kMidGreen;
    switch (block.kind) {
    case CodedAlarm::Fault:
        kindLetter = "F";
        m_nKind = KIND_ALARM;
        m_bFault = 1;
        // A fault is red while the status letter is 'R' and green for the other three letters.
        m_crText = st.letter == 'R' ? kRed : kGreen;
        break;
    case CodedAlarm::Alarm:
        kindLetter = "A";
        m_nKind = KIND_ALARM;
        m_crText = kBlue;
        break;
    case CodedAlarm::Event:
        kindLetter = "E";
        m_nKind = KIND_EVENT;
        m_crText = kBlack;
        break;
    case CodedAlarm::System:
        kindLetter = "S";
        m_nKind = KIND_SYSTEM;
        break;
    case CodedAlarm::Other:
        break;
    }

    // 24 bytes hold any qint64 with its sign and the terminating zero. An alarm that is not
    // numbered passes an empty count.
    char countText[24] = "";
    if (block.numbered) {
        // For example, value 70 on a line-state alarm with base 0 and a channel line count of 2
        // gives 70 - 64 + 2 = 8. Below 64, the sum is shown as it is.
        qint64 count = value + block.countBase;
        if (block.lineState && count >= 64)
            count = count - 64 + GetLineCount(m_nChannel);
        *std::to_chars(countText, countText + sizeof countText - 1, count).ptr = '\0';
    }
    FormatText(Str::kCodedEventLine, TimeText(), st.letter, kindLetter, alarm, block.description.constData(), countText);
}

void CDisplayObj::FormatTextMessage()
{
    m_crStatus = kWhite;
    const char* time = TimeText();
    m_nKind = KIND_OTHER;
    m_strText.Resize(0);
    // Shorter than 2 bytes there is no type; such a message gives an empty line of kind 3.
    if (m_nLength < 2)
        return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(m_pData.Data());
    // For example, the bytes 0x94, 0x00 sum to 148, an alarm raised. Any sum not listed leaves an
    // empty line of kind other.
    const int type = bytes[0] + bytes[1];

    const char* textFormat = nullptr;
    const char* lineFormat = nullptr;
    switch (type) {
    case 132: textFormat = Str::kAlarmClearLine; m_crText = kGrey; break;
    case 148: textFormat = Str::kAlarmRaisedLine; m_crText = kBlue; break;
    case 143: lineFormat = Str::kIncomingClearDownLine; break;
    case 146: lineFormat = Str::kOperatorClearDownLine; break;
    case 155: lineFormat = Str::kIncomingOffHookLine; break;
    case 158: lineFormat = Str::kOperatorOffHookLine; break;
    default: return;
    }

    if (textFormat) {
        m_nKind = KIND_ALARM;
        // The text ends at a zero byte or with the message: given to %s with a zero after it.
        const char* text = m_pData.Data() + 2;
        const int textLength = int(qstrnlen(text, uint(m_nLength - 2)));
        // This buffer holds a text of up to kMaxMessageBytes - 2 bytes with its zero; a longer
        // text gets a heap buffer of its own.
        char inPlace[kMaxMessageBytes - 1];
        std::unique_ptr<char[]> longText;
        char* terminated = inPlace;
        if (textLength >= int(sizeof inPlace)) {
            longText.reset(new char[size_t(textLength) + 1]);
            terminated = longText.get();
        }
        std::memcpy(terminated, text, size_t(textLength));
        terminated[textLength] = '\0';
        FormatText(textFormat, time, terminated);
        return;
    }
    // A line message without both digit bytes has no line number: an empty line of kind 3.
    if (m_nLength < 4)
        return;
    m_nKind = KIND_EVENT;
    m_crText = kBlack;
    int line = 0;
    // Digits are read from bytes 2 and 3 up to the first non-digit: "12" gives 12, "4x" gives 4,
    // and "x4" gives 0.
    for (int i = 2; i < 4 && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        line = line * 10 + (bytes[i] - '0');
    FormatText(lineFormat, time, line);
}

int CDisplayObj::PassesFilter(int call, int fault, int normal, int system) const
{
    return KindPassesFilter(m_nKind, call, fault, normal, system);
}

int CDisplayObj::KindPassesFilter(int kind, int call, int fault, int normal, int system)
{
    switch (kind) {
    // Calls and faults share KIND_ALARM, so either flag lets such a record through. Any other
    // kind, including an out-of-range one from an archive, never passes.
    case KIND_ALARM: return (call || fault) ? 1 : 0;
    case KIND_EVENT: return normal ? 1 : 0;
    case KIND_SYSTEM: return system ? 1 : 0;
    default: return 0;
    }
}

void CDisplayObj::Serialize(StoringArchive& ar) const
{
    // This field order is the stored record's layout and must match the loading Serialize; the
    // message bytes in m_pData are not written.
    ar.WriteUInt32(m_crStatus);
    ar.WriteUInt32(m_crText);
    ar.WriteInt32(m_nKind);
    ar.WriteInt32(m_bFault);
    ar.WriteInt32(m_nLength);
    ar.WriteString(m_strText.Data(), m_strText.Size());
    ar.WriteInt32(m_bTextMessage);
}

LoadingArchive::Status CDisplayObj::Serialize(LoadingArchive& ar)
{
    qint32 kind = 0, fault = 0, length = 0, textMessage = 0;
    LoadingArchive::Status status;
    // Reading stops at the first failure and returns that status; members read before it keep
    // their new values.
    if ((status = ar.ReadUInt32(m_crStatus)) != LoadingArchive::Ok
        || (status = ar.ReadUInt32(m_crText)) != LoadingArchive::Ok
        || (status = ar.ReadInt32(kind)) != LoadingArchive::Ok)
        return status;
    m_nKind = kind;
    if ((status = ar.ReadInt32(fault)) != LoadingArchive::Ok)
        return status;
    m_bFault = fault;
    if ((status = ar.ReadInt32(length)) != LoadingArchive::Ok)
        return status;
    m_nLength = length;
    m_strText.Resize(0);
    quint32 textLength = 0;
    bool wide = false;
    if ((status = ar.ReadStringLength(textLength, wide)) != LoadingArchive::Ok)
        return status;
    // A failed text read clears the line rather than leaving it half filled.
    if ((status = ar.ReadStringBytes(m_strText.Resize(int(textLength)), textLength, wide)) != LoadingArchive::Ok) {
        m_strText.Resize(0);
        return status;
    }
    if ((status = ar.ReadInt32(textMessage)) != LoadingArchive::Ok)
        return status;
    m_bTextMessage = textMessage;
    return LoadingArchive::Ok;
}
