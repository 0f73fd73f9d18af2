/*
 * Checks BlockQueue, a bounded first-in first-out queue of DataBlocks. It covers capacityFor
 * sizing, refusal when full, the stopped state after clear, freeing of held blocks, and one
 * producer thread against one consumer. Blocks carry a single int so their order can be read back.
 */
#include <BlockQueue.h>

#include <QThread>
#include <QtTest>

#include <cstring>

namespace {
DataBlock numbered(int n)
{
    // The block's bytes are the int in host byte order; numberOf copies them back out.
    DataBlock b = DataBlock::allocate(int(sizeof n));
    std::memcpy(b.data, &n, sizeof n);
    return b;
}

int numberOf(const DataBlock& b)
{
    int n = -1;
    std::memcpy(&n, b.data, sizeof n);
    return n;
}
} // namespace

class tst_BlockQueue : public QObject
{
    Q_OBJECT

private slots:
    void capacityFor_data()
    {
        QTest::addColumn<int>("blockMiB");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("capacity");
        QTest::newRow("16 MiB over 4 cards") << 16 << 4 << 16;
        QTest::newRow("2 MiB on one card") << 2 << 1 << 512;
        // The rows expect 1024 MiB split over blockMiB times cards, rounded down, and never below
        // 1. For example, 1024 / (2 * 3) = 170.67 gives 170, while 2048 MiB and 2 * 1000 give 0
        // and so 1. Zero cards count as one card, giving 512.
        QTest::newRow("2 MiB over 3 cards rounds down") << 2 << 3 << 170;
        QTest::newRow("block over 1 GiB still holds one") << 2048 << 1 << 1;
        QTest::newRow("zero block size") << 0 << 2 << 1;
        QTest::newRow("zero cards") << 2 << 0 << 512;
        QTest::newRow("many cards") << 2 << 1000 << 1;
    }

    void capacityFor()
    {
        QFETCH(int, blockMiB);
        QFETCH(int, cards);
        QFETCH(int, capacity);
        QCOMPARE(BlockQueue::capacityFor(blockMiB, cards), capacity);
    }

    void orderAndBound()
    {
        BlockQueue q(3);
        QVERIFY(q.isEmpty());
        QVERIFY(q.tryPop().isNull());
        for (int i = 0; i < 3; ++i)
            QVERIFY(q.tryPush(numbered(i)));
        QCOMPARE(q.count(), 3);

        DataBlock refused = numbered(99);
        QVERIFY(!q.tryPush(refused));
        QCOMPARE(numberOf(refused), 99); // still the caller's
        refused.release();
        // With the queue full, a zero-millisecond wait reports no room.
        QVERIFY(!q.waitForRoom(0));

        for (int i = 0; i < 3; ++i) {
            DataBlock b = q.tryPop();
            QCOMPARE(numberOf(b), i);
            QCOMPARE(b.length, int(sizeof(int)));
            b.release();
        }
        QVERIFY(q.isEmpty());
        QVERIFY(q.waitForRoom(0));
        QVERIFY(!q.waitForBlock(0));
    }

    void clearStopsTheQueue()
    {
        BlockQueue q(4);
        QVERIFY(q.tryPush(DataBlock::allocate(1024)));
        QVERIFY(q.tryPush(DataBlock::allocate(1024)));
        q.clear(); // frees both blocks (the sanitizer build checks for leaks)
        QVERIFY(q.isStopped());
        QCOMPARE(q.count(), 0);
        DataBlock b = DataBlock::allocate(8);
        QVERIFY(!q.tryPush(b));
        b.release();
        QVERIFY(q.tryPop().isNull());
        QVERIFY(!q.waitForBlock(1000)); // returns at once on a stopped queue
    }

    void blocksHeldAtDestructionAreFreed()
    {
        auto* q = new BlockQueue(2);
        QVERIFY(q->tryPush(DataBlock::allocate(4096)));
        // The destructor runs with a block still queued; the case itself asserts nothing further.
        delete q;
    }

    void producerAndConsumerThreads()
    {
        const int total = 20000;
        BlockQueue q(4);
        // The lambda captures q by reference. q outlives the producer only because the producer is
        // waited for below.
        QThread* producer = QThread::create([&] {
            for (int i = 0; i < total; ++i) {
                DataBlock b = numbered(i);
                while (!q.tryPush(b))
                    q.waitForRoom(50);
            }
        });
        producer->start();
        int expected = 0;
        // Order is gathered into a flag, not checked inside the loop. A failing check there would
        // return and destroy q while the producer still pushes into it.
        bool inOrder = true;
        int maxSeen = 0;
        while (expected < total) {
            // Sampled before each pop; it must never exceed the capacity of 4.
            maxSeen = qMax(maxSeen, q.count());
            DataBlock b = q.tryPop();
            if (b.isNull()) {
                q.waitForBlock(50);
                continue;
            }
            inOrder = inOrder && numberOf(b) == expected;
            ++expected;
            b.release();
        }
        QVERIFY(producer->wait(10000));
        delete producer;
        QVERIFY(inOrder);
        QVERIFY(maxSeen <= 4);
        QVERIFY(q.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_BlockQueue)
#include "tst_BlockQueue.moc"
