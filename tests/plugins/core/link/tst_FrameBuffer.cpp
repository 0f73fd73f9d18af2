/*
 * Tests FrameBuffer, which turns a TCP byte stream into whole frames. Bytes go in with append().
 * takeFrame() is then called until it stops returning Frame, and pending() gives the bytes still
 * held. The rows split frames at every point and put garbage before and after them. They also
 * check stated lengths at and past kMaxPayload, clear(), appending while a frame is being handled,
 * and a large batch. The static scanValidFrames() is tested on its own: it walks a buffer, hands
 * each frame whose CRC checks to a callback, and returns how many it found.
 */
#include <FrameBuffer.h>
#include <FramePeer.h>

#include <QtTest>

namespace {
// Frames written out from the header table: magic CC AA BB FF, version, source, target, card,
// sequence (2), type, command, length (4), payload, CRC field (4). The CRC field is left as
// filler where the receive path does not look at it.
QByteArray frame(uchar type, uchar cmd, const QByteArray& payload, uchar seq = 0)
{
    // The header table gives a 16-byte header, so a frame's size is 16 + payload + 4; for example,
    // a 4-byte payload makes a 24-byte frame.
    return FramePeer::header(type, cmd, payload.size(), seq) + payload + QByteArray::fromHex("DEADBEEF");
}

// Calls takeFrame until it gives something other than Frame. That final result (for example
// NeedMore or Oversized) goes back through `last` when it is given, so a caller can tell waiting
// from rejection.
QList<QByteArray> drain(FrameBuffer& buffer, FrameBuffer::Next* last = nullptr)
{
    QList<QByteArray> frames;
    QByteArray f;
    FrameBuffer::Next next;
    while ((next = buffer.takeFrame(f)) == FrameBuffer::Next::Frame)
        frames << f;
    if (last)
        *last = next;
    return frames;
}

// A complete frame carrying a real CRC, used where scanValidFrames checks the CRC; frame() only
// writes filler there.
const QByteArray kHeartbeat = QByteArray::fromHex("CCAABBFF01000200000001010100000001"
                                                  "8A5C29E1");
} // namespace

using ChunkList = QList<QByteArray>;
using FrameList = QList<QByteArray>;

class tst_FrameBuffer : public QObject
{
    Q_OBJECT

private slots:
    // Each row appends its chunks in order, draining after each one, then checks every frame that
    // came out and the bytes left pending. The garbage rows expect the buffer to throw away all it
    // holds rather than search for the next magic, so a good frame behind "xy" is lost while a
    // later chunk starts clean.
    void reassembly_data()
    {
        QTest::addColumn<ChunkList>("chunks");
        QTest::addColumn<FrameList>("expected");
        QTest::addColumn<int>("pendingAfter");

        // Sizes by the 16 + payload + 4 rule: a is 24 bytes, b is 61 and empty is 20.
        const QByteArray a = frame(1, 1, QByteArray::fromHex("01050000"));
        const QByteArray b = frame(1, 4, QByteArray(41, 'x'), 1);
        const QByteArray empty = frame(2, 1, QByteArray(), 2);

        QTest::newRow("one whole frame") << ChunkList{a} << FrameList{a} << 0;
        QTest::newRow("frame without payload") << ChunkList{empty} << FrameList{empty} << 0;
        QTest::newRow("two frames in one chunk") << ChunkList{a + b} << FrameList{a, b} << 0;
        // Ten bytes of b are less than its 16-byte header, so they wait and all 10 stay pending.
        QTest::newRow("frame and half of the next") << ChunkList{a + b.left(10)} << FrameList{a} << 10;
        // b.left(30) holds the whole header and 14 payload bytes; the first drain leaves 30
        // pending and the second chunk completes b.
        QTest::newRow("half completed by next chunk") << ChunkList{a + b.left(30), b.mid(30)} << FrameList{a, b} << 0;
        // Three bytes are not yet a full magic, so the buffer cannot call them garbage and keeps
        // them.
        QTest::newRow("fewer than four bytes wait") << ChunkList{a.left(3)} << FrameList{} << 3;
        QTest::newRow("header cut short waits") << ChunkList{a.left(15)} << FrameList{} << 15;
        // A frame comes out only once its CRC field is there too: 22 of a's 24 bytes give nothing
        // until the last two arrive.
        QTest::newRow("split inside checksum") << ChunkList{a.left(a.size() - 2), a.right(2)} << FrameList{a} << 0;
        QTest::newRow("garbage before magic empties even a good frame behind it")
            << ChunkList{QByteArray("xy") + a} << FrameList{} << 0;
        QTest::newRow("garbage after a frame is dropped with it")
            << ChunkList{a + QByteArray("junkjunk")} << FrameList{a} << 0;
        QTest::newRow("stream resumes after garbage was dropped")
            << ChunkList{QByteArray("zzzz"), a} << FrameList{a} << 0;
        // A lambda called in place turns the 105 bytes of a, empty and b into 105 one-byte chunks.
        QTest::newRow("three frames one byte at a time") << [&] {
            ChunkList c;
            for (char ch : a + empty + b)
                c << QByteArray(1, ch);
            return c;
        }() << FrameList{a, empty, b} << 0;
    }
    void reassembly()
    {
        QFETCH(ChunkList, chunks);
        QFETCH(FrameList, expected);
        QFETCH(int, pendingAfter);
        FrameBuffer buffer;
        FrameList got;
        for (const QByteArray& c : chunks) {
            buffer.append(c);
            // Draining after every append picks up each frame in the chunk that completes it,
            // which is what the expected lists are built on.
            got += drain(buffer);
        }
        QCOMPARE(got, expected);
        QCOMPARE(buffer.pending(), pendingAfter);
    }

    void splitAtEveryBytePosition()
    {
        // a is 25 bytes and b is 21, so the 46-byte stream is cut at 0..46, which includes an
        // empty first or an empty second chunk.
        const QByteArray a = frame(1, 8, QByteArray::fromHex("0300000000"));
        const QByteArray b = frame(3, 1, QByteArray(1, '\x01'), 9);
        const QByteArray stream = a + b;
        for (int cut = 0; cut <= stream.size(); ++cut) {
            // A fresh buffer for each cut keeps one split from leaving bytes behind for the next.
            FrameBuffer buffer;
            buffer.append(stream.left(cut));
            FrameList got = drain(buffer);
            buffer.append(stream.mid(cut));
            got += drain(buffer);
            QCOMPARE(got, (FrameList{a, b}));
            QCOMPARE(buffer.pending(), 0);
        }
    }

    void statedLengthBounds_data()
    {
        QTest::addColumn<quint32>("length");
        QTest::addColumn<int>("outcome");
        // kMaxPayload itself is allowed, and only 64 payload bytes follow, so the buffer waits for
        // more.
        QTest::newRow("largest accepted length waits") << FrameBuffer::kMaxPayload << int(FrameBuffer::Next::NeedMore);
        QTest::newRow("one beyond the bound") << FrameBuffer::kMaxPayload + 1 << int(FrameBuffer::Next::Oversized);
        // 0xFFFFFFFF plus the 20 bytes of header and CRC no longer fits in 32 bits.
        QTest::newRow("length that overflows the total") << 0xFFFFFFFFu << int(FrameBuffer::Next::Oversized);
        // 0xFFFFFFED + 20 is 2^32 + 1, which wraps to 1 in 32 bits; the row still expects
        // Oversized.
        QTest::newRow("length that wraps to a small total") << 0xFFFFFFEDu << int(FrameBuffer::Next::Oversized);
    }
    void statedLengthBounds()
    {
        QFETCH(quint32, length);
        QFETCH(int, outcome);
        // Twelve header bytes up to the command; the loop adds the stated length low byte first.
        QByteArray head = QByteArray::fromHex("CCAABBFF0100020000000101");
        for (int i = 0; i < 4; ++i)
            head += char((length >> (8 * i)) & 0xFF);
        FrameBuffer buffer;
        // 16 header bytes and 64 zeros: a waiting buffer keeps all 80, while an Oversized one is
        // emptied.
        buffer.append(head + QByteArray(64, '\0'));
        QByteArray f;
        QCOMPARE(int(buffer.takeFrame(f)), outcome);
        QCOMPARE(buffer.pending(), outcome == int(FrameBuffer::Next::Oversized) ? 0 : 80);
    }

    void clearDropsHalfFrame()
    {
        const QByteArray a = frame(1, 1, QByteArray::fromHex("01050000"));
        FrameBuffer buffer;
        // Nine bytes are less than a header, so they wait; without clear() they would sit in front
        // of the full frame appended next.
        buffer.append(a.left(9));
        QVERIFY(drain(buffer).isEmpty());
        buffer.clear();
        buffer.append(a);
        QCOMPARE(drain(buffer), FrameList{a});
    }

    // A handler may feed the buffer again while it runs (a nested event loop); the frame it got
    // is its own copy and the frames after it come out in order.
    void appendWhileAFrameIsHandled()
    {
        const QByteArray a = frame(1, 1, "a");
        const QByteArray b = frame(1, 2, "bb");
        const QByteArray c = frame(1, 3, "ccc");
        FrameBuffer buffer;
        buffer.append(a + b.left(5));
        QByteArray first;
        QCOMPARE(buffer.takeFrame(first), FrameBuffer::Next::Frame);
        // The append runs before `first` is compared, so growing the buffer must not change a
        // frame already handed out.
        buffer.append(b.mid(5) + c);
        QCOMPARE(first, a);
        QCOMPARE(drain(buffer), (FrameList{b, c}));
    }

    void manyFramesInOneChunk()
    {
        QByteArray chunk;
        // Each frame is 28 bytes, so the single chunk is 560000 bytes; the 8-bit fill byte and
        // sequence wrap, and the last frame is rebuilt the same way to compare.
        for (int i = 0; i < 20000; ++i)
            chunk += frame(1, 7, QByteArray(8, char(i)), uchar(i));
        FrameBuffer buffer;
        buffer.append(chunk);
        const FrameList got = drain(buffer);
        QCOMPARE(got.size(), 20000);
        QCOMPARE(got.last(), frame(1, 7, QByteArray(8, char(19999)), uchar(19999)));
    }

    void scanValidFrames_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<FrameList>("expected");
        const QByteArray good = kHeartbeat;
        QByteArray bad = good;
        // Flips the lowest bit of the CRC's last byte, so every other byte of `bad` still matches
        // `good`.
        bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x01);
        QTest::newRow("good frame") << good << FrameList{good};
        QTest::newRow("bad crc skipped") << bad << FrameList{};
        // The leading bytes end with the start of a magic, so the scan must move on past that
        // false start.
        QTest::newRow("garbage before good frame found") << QByteArray("\x01\x02\xCC\xAA", 4) + good << FrameList{good};
        QTest::newRow("bad then good") << bad + good << FrameList{good};
        QTest::newRow("good frame cut short") << good.left(good.size() - 1) << FrameList{};
        QTest::newRow("magic with header cut short") << good.left(10) << FrameList{};
        // The scan takes the stated 0xFFFFFFFF length as given and goes past the end of the data,
        // so the good frame behind it is not reported.
        QTest::newRow("huge length skips past the end")
            << QByteArray::fromHex("CCAABBFF0100020000000101FFFFFFFF") + good << FrameList{};
    }
    void scanValidFrames()
    {
        QFETCH(QByteArray, data);
        QFETCH(FrameList, expected);
        FrameList got;
        // The callback receives a pointer to each frame's first byte and its total size; the
        // returned count must equal the number of calls.
        const int n = FrameBuffer::scanValidFrames(data, [&](const uchar* f, quint32 total) {
            got << QByteArray(reinterpret_cast<const char*>(f), int(total));
        });
        QCOMPARE(got, expected);
        QCOMPARE(n, expected.size());
    }
};

QTEST_GUILESS_MAIN(tst_FrameBuffer)
#include "tst_FrameBuffer.moc"
