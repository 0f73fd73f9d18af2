/*
 * Drives AsyncFileWorker threads against real files in temporary folders, in both directions. An
 * upload takes DataBlocks from a BlockQueue and writes them at the file's current position. A
 * download reads the file into blocks and queues them. Each case builds a DataFile, a queue and a
 * worker, starts the thread, then feeds or drains the queue. It waits with finishes() and checks
 * hasFailed, the queue and the bytes on disk. The end comes either on request (requestFinish, or
 * requestStop while idle) or by itself at end of file or on an error.
 */
#include <AsyncFileWorker.h>
#include <BlockQueue.h>
#include <LocalRecordStore.h>
#include <TestFiles.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <QueuedSignalSpy.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using TestFiles::readAll;
using TestFiles::writeFile;

namespace {
// Bytes per block. Each worker here built with kBlock is handed blocks of exactly this length, so
// block n covers file bytes n*4096 up to (n+1)*4096.
const int kBlock = 4096;

// Returns a newly allocated block of length bytes, all set to c. The caller owns it until a queue
// accepts it or it is released.
DataBlock filled(char c, int length = kBlock)
{
    DataBlock b = DataBlock::allocate(length);
    std::memset(b.data, c, size_t(length));
    return b;
}

bool finishes(AsyncFileWorker& worker)
{
    // Gives the thread up to 20 seconds to end. False means it was still running, so a worker that
    // never ends fails the check instead of hanging the run.
    return worker.wait(20000);
}

// The card's data file of one record, in a folder of its own that goes with it.
struct DataFile
{
    QTemporaryDir dir;
    // Members are built in declaration order, so the folder exists before path is taken from it,
    // and file is bound to that path.
    QString path = dir.filePath("r_0.wdd");
    QFile file{path};

    // A new file, as an upload starts one.
    bool create() { return LocalRecordStore::openDataFile(file, true); }
    // A file that already holds `content`, as a download or a resumed upload finds it.
    bool holding(const QByteArray& content)
    {
        // Writes content first and then opens without the create flag, so the open is of a file
        // that already exists.
        writeFile(path, content);
        return LocalRecordStore::openDataFile(file, false);
    }
};
} // namespace

class tst_AsyncFileWorker : public QObject
{
    Q_OBJECT

private slots:
    // Ignoring SIGXFSZ makes a write beyond RLIMIT_FSIZE fail with EFBIG, which the file size
    // limit row needs, instead of ending the process.
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }

    void uploadWritesInOrder()
    {
        DataFile data;
        QVERIFY(data.create());
        BlockQueue queue(2);
        AsyncFileWorker worker(AsyncFileWorker::kUpload, &queue, &data.file, kBlock);
        worker.start();
        QByteArray expected;
        // Fifty blocks go through a queue of two, so pushing must wait on the worker and writing
        // overlaps queueing. Letters cycle every 26 blocks (block 26 is 'a' again), and the file
        // must come out as 50 * 4096 = 204800 bytes in push order.
        for (int i = 0; i < 50; ++i) {
            DataBlock b = filled(char('a' + i % 26));
            // A refused push leaves b with the caller, so the same block is offered again after
            // waiting up to 50 ms for room.
            while (!queue.tryPush(b))
                queue.waitForRoom(50);
            expected += QByteArray(kBlock, char('a' + i % 26));
        }
        // Asked only after the last push, so every pushed block is queued before the worker is
        // told to finish.
        worker.requestFinish();
        QVERIFY(finishes(worker));
        QVERIFY(!worker.hasFailed());
        QVERIFY(!worker.isRunning());
        data.file.close();
        QCOMPARE(readAll(data.file.fileName()), expected);
    }

    void finishDrainsTheQueue()
    {
        DataFile data;
        QVERIFY(data.create());
        BlockQueue queue(8);
        for (char c : {'x', 'y', 'z'})
            QVERIFY(queue.tryPush(filled(c)));
        AsyncFileWorker worker(AsyncFileWorker::kUpload, &queue, &data.file, kBlock);
        worker.requestFinish(); // before it even started: everything queued still goes to disk
        worker.start();
        QVERIFY(finishes(worker));
        QVERIFY(queue.isEmpty());
        // 3 * 4096 = 12288 bytes, checked on the open file and then by content after closing.
        QCOMPARE(data.file.size(), qint64(3 * kBlock));
        data.file.close();
        QCOMPARE(readAll(data.file.fileName()),
                 QByteArray(kBlock, 'x') + QByteArray(kBlock, 'y') + QByteArray(kBlock, 'z'));
    }

    void resumedWriteLandsAtItsBlock()
    {
        DataFile data;
        QVERIFY(data.holding(QByteArray(4 * kBlock, 'A')));
        QVERIFY(data.file.seek(1 * kBlock)); // resume at block 1 of a longer file
        BlockQueue queue(4);
        QVERIFY(queue.tryPush(filled('B')));
        AsyncFileWorker worker(AsyncFileWorker::kUpload, &queue, &data.file, kBlock);
        worker.requestFinish();
        worker.start();
        QVERIFY(finishes(worker));
        data.file.close();
        // The block overwrites bytes 4096 to 8191 only, and the file keeps its 16384 bytes, so the
        // worker neither appends nor truncates.
        QCOMPARE(readAll(data.path), QByteArray(kBlock, 'A') + QByteArray(kBlock, 'B') + QByteArray(2 * kBlock, 'A'));
    }

    void writeErrorSetsFailed_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("device");
        // The system's reason, as the person is to read it.
        QTest::addColumn<QString>("reason");
        // The file is opened read-only, so every write fails. No error text is compared, only that
        // one is set.
        QTest::newRow("file not open for writing") << false << QString() << QString();
        // With the 100 KiB limit set below, the first 64 KiB block fits and the second crosses the
        // limit, so that write fails with EFBIG.
        QTest::newRow("file size limit reached") << true << QString() << QString::fromLocal8Bit(strerror(EFBIG));
        QTest::newRow("disk full") << false << QStringLiteral("/dev/full") << QString::fromLocal8Bit(strerror(ENOSPC));
    }

    void writeErrorSetsFailed()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, device);
        QFETCH(QString, reason);
        if (!device.isEmpty() && !QFileInfo(device).isWritable())
            QSKIP("no /dev/full here");
        QTemporaryDir dir;
        const QString path = device.isEmpty() ? dir.filePath("r_0.wdd") : device;
        if (device.isEmpty())
            writeFile(path, QByteArray());
        QFile file(path);
        // The conditional operator binds looser than ||, so the full-disk and device rows open
        // through openDataFile and the first row opens read-only.
        QVERIFY(fullDisk || !device.isEmpty() ? LocalRecordStore::openDataFile(file, false)
                                              : file.open(QIODevice::ReadOnly));
        BlockQueue queue(8);
        for (int i = 0; i < 4; ++i)
            QVERIFY(queue.tryPush(filled('q', 64 * 1024)));

        struct rlimit old
        {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        if (fullDisk) {
            struct rlimit small = old;
            // Only the soft limit is lowered, to 102400 bytes. The hard limit is untouched, so
            // setting the saved values back later is allowed.
            small.rlim_cur = 100 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        AsyncFileWorker worker(AsyncFileWorker::kUpload, &queue, &file, 64 * 1024);
        worker.start();
        const bool ended = finishes(worker);
        // Restored before the checks below, because a failing check returns from the slot and
        // would leave the lowered limit on the cases that follow.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);

        QVERIFY(ended); // ended by itself, without requestFinish
        QVERIFY(worker.hasFailed());
        QVERIFY(!worker.isRunning());
        QVERIFY(!worker.errorString().isEmpty());
        if (!reason.isEmpty())
            QVERIFY2(worker.errorString().contains(reason), qPrintable(worker.errorString()));
    }

    void stopEndsAnIdleUpload()
    {
        DataFile data;
        QVERIFY(data.create());
        BlockQueue queue(2);
        AsyncFileWorker worker(AsyncFileWorker::kUpload, &queue, &data.file, kBlock);
        QueuedSignalSpy started(&worker, &QThread::started);
        worker.start();
        // The started signal may already have been recorded before wait is called, hence the count
        // test first. The stop then reaches a thread waiting on an empty queue.
        QVERIFY(started.count() == 1 || started.wait(20000));
        worker.requestStop();
        QVERIFY(finishes(worker));
        QVERIFY(!worker.hasFailed());

        // A stop that comes before the thread runs is kept.
        AsyncFileWorker early(AsyncFileWorker::kUpload, &queue, &data.file, kBlock);
        early.requestStop();
        early.start();
        QVERIFY(finishes(early));
        QVERIFY(!early.isRunning());
    }

    void downloadSendsOnlyWhatTheFileHolds()
    {
        QByteArray content;
        // 251 does not divide 4096 (4096 = 16 * 251 + 80), so each block starts at a different
        // point of the pattern and a misplaced block would show. The file is 10240 bytes, two and
        // a half blocks.
        for (int i = 0; i < 5 * kBlock / 2; ++i)
            content += char(i % 251);
        DataFile data;
        QVERIFY(data.holding(content));
        BlockQueue queue(8);
        // Blocks the channel has sent come back to be read into again: no byte of theirs may
        // reach the card past the end of the file.
        for (int i = 0; i < 3; ++i)
            queue.recycle(filled('x'));
        AsyncFileWorker worker(AsyncFileWorker::kDownload, &queue, &data.file, kBlock);
        worker.start();
        QVERIFY(finishes(worker)); // ends at the end of the file by itself
        QVERIFY(!worker.hasFailed());
        QCOMPARE(queue.count(), 3);
        QByteArray got;
        // Two whole blocks, and the half the file holds of the third: nothing past its end.
        for (int length : {kBlock, kBlock, kBlock / 2}) {
            DataBlock b = queue.tryPop();
            // A block's length is the bytes actually read: 4096, 4096, then 2048. Whatever a
            // reused block held past 2048 lies outside its length.
            QCOMPARE(b.length, length);
            got += QByteArray(b.data, b.length);
            b.release();
        }
        QCOMPARE(got, content);

        // A file that ends on a block boundary queues no empty block after its last.
        writeFile(data.path, content.left(2 * kBlock));
        // The rewritten file is 8192 bytes, exactly two blocks.
        QFile whole(data.path);
        QVERIFY(LocalRecordStore::openDataFile(whole, false));
        AsyncFileWorker again(AsyncFileWorker::kDownload, &queue, &whole, kBlock);
        again.start();
        QVERIFY(finishes(again));
        // All three earlier blocks were popped, so two is everything the second worker queued.
        QCOMPARE(queue.count(), 2);
    }

    void downloadFromAPosition()
    {
        DataFile data;
        QVERIFY(data.holding(QByteArray(kBlock, '0') + QByteArray(kBlock, '1') + QByteArray(kBlock, '2')));
        QVERIFY(data.file.seek(kBlock));
        BlockQueue queue(8);
        AsyncFileWorker worker(AsyncFileWorker::kDownload, &queue, &data.file, kBlock);
        worker.start();
        QVERIFY(finishes(worker));
        // Reading starts at the seek position 4096, so only the '1' and '2' blocks are queued.
        QCOMPARE(queue.count(), 2);
        DataBlock b = queue.tryPop();
        QCOMPARE(QByteArray(b.data, b.length), QByteArray(kBlock, '1'));
        b.release();
    }

    void downloadStopsWhileTheQueueIsFull()
    {
        DataFile data;
        QVERIFY(data.holding(QByteArray(10 * kBlock, 'd')));
        // With capacity 1, the worker can be at most one block ahead while it waits for room.
        BlockQueue queue(1);
        AsyncFileWorker worker(AsyncFileWorker::kDownload, &queue, &data.file, kBlock);
        worker.start();
        // The first block fills the queue; the worker then holds the second one.
        while (queue.count() < 1)
            queue.waitForBlock(50);
        DataBlock first = queue.tryPop();
        QCOMPARE(first.length, kBlock);
        first.release();
        // Once the second block is queued, the worker goes on to the third, which it cannot queue
        // while the second sits there.
        while (queue.count() < 1)
            queue.waitForBlock(50);
        worker.requestStop();
        QVERIFY(finishes(worker)); // the block it could not queue is freed, not leaked
        QVERIFY(!worker.hasFailed());
        // Only the unpopped second block remains; the third never entered the queue.
        QCOMPARE(queue.count(), 1);
    }

    void readErrorSetsFailed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("r_0.wdd");
        writeFile(path, QByteArray(kBlock, 'r'));
        QFile file(path);
        // The file is opened write-only for appending, so the very first read fails.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        BlockQueue queue(4);
        AsyncFileWorker worker(AsyncFileWorker::kDownload, &queue, &file, kBlock);
        // The worker must log a warning matching "read"; a missing one fails the case.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read"));
        worker.start();
        QVERIFY(finishes(worker));
        QVERIFY(worker.hasFailed());
        // A read that fails at the first block queues nothing.
        QVERIFY(queue.isEmpty());
    }

    void unusableSetUpFails_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("blockBytes");
        QTest::newRow("zero block size") << int(AsyncFileWorker::kUpload) << qint64(0);
        // 4 << 30 = 4294967296 bytes.
        QTest::newRow("block size beyond one allocation") << int(AsyncFileWorker::kDownload) << (qint64(4) << 30);
        // 7 is neither kUpload nor kDownload; the constructor takes the mode as an int, so it
        // reaches the worker.
        QTest::newRow("unknown mode") << 7 << qint64(kBlock);
    }

    void unusableSetUpFails()
    {
        QFETCH(int, mode);
        QFETCH(qint64, blockBytes);
        DataFile data;
        QVERIFY(data.create());
        BlockQueue queue(4);
        AsyncFileWorker worker(mode, &queue, &data.file, blockBytes);
        // Any warning text matches. The bad setup must log one and end the thread by itself, with
        // no finish request.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        worker.start();
        QVERIFY(finishes(worker));
        QVERIFY(worker.hasFailed());
    }
};

QTEST_GUILESS_MAIN(tst_AsyncFileWorker)
#include "tst_AsyncFileWorker.moc"
