#pragma once
#include <QByteArray>
#include <QtGlobal>

// The alarm text table: almdata.txt of the station directory, read once at start-up and kept
// as bytes, one element per line. After the end-of-header marker line comes one unread line,
// then a block of eight lines per alarm number (kind, numbering flag, count base, line-state
// name, description, ...).

// Reads the file; 1 when both marker lines were found, 0 (after a box) when start-up must end.
int LoadAlarmTexts();

// Line f (0..7) of alarm n's block; empty when it lies outside the table.
QByteArray GetAlarmField(int n, int f);

// 1 when line 4 of alarm n's block is one of the twelve telephone-line state names.
int IsLineStateAlarm(int n);

// What a coded message's line takes from its alarm's block. Worked out for every alarm number
// when the table is read: a line is made for every message, and comparing the block's texts each
// time cost more than the rest of the line.
struct CodedAlarm
{
    enum Kind : quint8 { Other, Fault, Alarm, Event, System };
    Kind kind = Other;          // line 1: "FAULT", "ALARM", "EVENT", "SYSTEM" or anything else
    bool numbered = false;      // line 2 is "Y"
    bool lineState = false;     // as IsLineStateAlarm
    qint64 countBase = 0;       // the number line 3 starts with
    QByteArray description;     // line 5
};

// Alarm n's block as the table read last gives it.
const CodedAlarm& GetCodedAlarm(quint8 n);
