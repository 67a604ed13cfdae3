/*
 * Tests CPriorityQueue through its public calls only: Push returns how many entries were free
 * before it, or 0 when the queue is full, and Pop returns how many remain after it and writes the
 * head entry and its length. Order tests push a list in which "-" pops one entry between pushes,
 * then drain the rest with PopAll. With CompareFirstByte, a higher first byte, read as a signed
 * char, comes out first, and equal bytes keep arrival order; with CompareNone and the default
 * queue, entries come out in arrival order.
 */
#include "comms/PriorityQueue.h"

#include <QtTest>

namespace {

// Pops until Count reaches 0, so the queue is left empty; each buffer holds kEntrySize bytes
// because Pop copies no more than that.
QByteArrayList PopAll(CPriorityQueue& queue)
{
    QByteArrayList out;
    char entry[CPriorityQueue::kEntrySize];
    int length = 0;
    while (queue.Count() > 0) {
        queue.Pop(entry, &length);
        out.append(QByteArray(entry, length));
    }
    return out;
}

} // namespace

class TestPriorityQueue : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void capacityAndResults();
    void emptyPopWritesNothing();
    void overlongEntryKeepsItsLength();
    void defaultQueueIsSixteenFifo();
};

void TestPriorityQueue::order_data()
{
    QTest::addColumn<bool>("byFirstByte");
    QTest::addColumn<QByteArrayList>("pushed");  // "-" takes one entry off at that point
    QTest::addColumn<QByteArrayList>("popped");

    QTest::newRow("descending first byte") << true << QByteArrayList{"\x10", "\x30", "\x20"}
                                           << QByteArrayList{"\x30", "\x20", "\x10"};
    // As a signed char 0x90 is -112, below 0x05, so it comes out last.
    QTest::newRow("0x90 is negative") << true << QByteArrayList{"\x05", "\x90"} << QByteArrayList{"\x05", "\x90"};
    // Signed values: 0x7F is 127, 0xFF is -1 and 0x80 is -128, the lowest.
    QTest::newRow("0x7F ahead of 0xFF") << true << QByteArrayList{"\xFF", "\x7F", "\x80"}
                                        << QByteArrayList{"\x7F", "\xFF", "\x80"};
    // 'B' is above 'A', so both B entries come first; within each letter arrival order holds.
    QTest::newRow("equal first bytes keep arrival order")
        << true << QByteArrayList{"A1", "B1", "A2", "B2", "A3"} << QByteArrayList{"B1", "B2", "A1", "A2", "A3"};
    // Trace: 10 and 30 are in, so pop gives 30; 20 and 05 are added, so pop gives 20; 40 is added;
    // the drain gives 40, 10, 05.
    QTest::newRow("entries taken off between pushes")
        << true << QByteArrayList{"\x10", "\x30", "-", "\x20", "\x05", "-", "\x40"}
        << QByteArrayList{"\x30", "\x20", "\x40", "\x10", "\x05"};
    QTest::newRow("no comparison is first in first out")
        << false << QByteArrayList{"\x10", "\x30", "\x20", "\x90"} << QByteArrayList{"\x10", "\x30", "\x20", "\x90"};
}

void TestPriorityQueue::order()
{
    QFETCH(bool, byFirstByte);
    QFETCH(QByteArrayList, pushed);
    QFETCH(QByteArrayList, popped);

    CPriorityQueue queue(32, 256, byFirstByte ? CompareFirstByte : CompareNone);
    QByteArrayList out;
    for (const QByteArray& entry : pushed) {
        if (entry == "-") {
            char head[CPriorityQueue::kEntrySize];
            int length = 0;
            queue.Pop(head, &length);
            out.append(QByteArray(head, length));
        } else {
            QVERIFY(queue.Push(entry.constData(), int(entry.size())) > 0);
        }
    }
    QCOMPARE(out + PopAll(queue), popped);
}

void TestPriorityQueue::capacityAndResults()
{
    CPriorityQueue queue(32, 256, CompareFirstByte);
    for (int i = 0; i < 32; ++i) {
        const char entry[] = {char('A' + i % 26), char(i)};
        QCOMPARE(queue.Push(entry, 2), 32 - i);  // free entries before the push: 32 .. 1
    }
    QCOMPARE(queue.Push("\x7F\x7F", 2), 0);  // would stand first if it had been stored

    char entry[CPriorityQueue::kEntrySize];
    int length = 0;
    // Each Pop returns the count left after it, 31 after the first and 0 after the 32nd.
    for (int left = 31; left >= 0; --left) {
        QCOMPARE(queue.Pop(entry, &length), left);  // popping the last one also returns 0
        QVERIFY(entry[0] != '\x7F');
    }
}

void TestPriorityQueue::emptyPopWritesNothing()
{
    CPriorityQueue queue(32, 256, CompareFirstByte);
    char entry[CPriorityQueue::kEntrySize];
    // The 'x' fill and the length of -7 show whether Pop writes anything on an empty queue.
    std::memset(entry, 'x', sizeof entry);
    int length = -7;
    QCOMPARE(queue.Pop(entry, &length), 0);
    QCOMPARE(length, -7);
    QCOMPARE(entry[0], 'x');
}

void TestPriorityQueue::overlongEntryKeepsItsLength()
{
    CPriorityQueue queue;
    const QByteArray data(300, 'd');
    // 300 bytes exceed the 256-byte entry, so the stored copy is cut but the reported length is
    // not.
    queue.Push(data.constData(), int(data.size()));
    // The 8 spare bytes past kEntrySize reveal any copy beyond an entry's size.
    char out[CPriorityQueue::kEntrySize + 8];
    std::memset(out, 'x', sizeof out);
    int length = 0;
    queue.Pop(out, &length);
    QCOMPARE(length, 300);
    QCOMPARE(QByteArray(out, CPriorityQueue::kEntrySize), data.left(CPriorityQueue::kEntrySize));
    QCOMPARE(out[CPriorityQueue::kEntrySize], 'x');  // nothing copied past an entry's 256 bytes
}

void TestPriorityQueue::defaultQueueIsSixteenFifo()
{
    CPriorityQueue queue;
    QCOMPARE(queue.Capacity(), 16);
    // Free entries before each push, 16 then 15, agree with the default capacity.
    QCOMPARE(queue.Push("\x01", 1), 16);
    QCOMPARE(queue.Push("\x02", 1), 15);
    QCOMPARE(PopAll(queue), (QByteArrayList{"\x01", "\x02"}));
}

QTEST_APPLESS_MAIN(TestPriorityQueue)
#include "tst_priorityqueue.moc"
