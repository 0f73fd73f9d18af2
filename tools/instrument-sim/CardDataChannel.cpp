/*
 * Simulates one card's end of a data channel over a TCP socket. In an upload it parses fixed-size
 * request frames and writes back block bytes, which a Faults set may reorder, delay, truncate or
 * replace. In a download it asks for one block after another and counts the bytes that differ from
 * the expected data. Block bytes come from block(), which uses an installed BlockSource or else
 * pattern(); blockOf() and dataOf() apply the constant and equal faults on top, so both directions
 * compare the same bytes. Delayed answers queue in m_outbox and sendNextAnswer() drains them in
 * order against m_clock, while finish() emits ended() at most once.
 */
#include "CardDataChannel.h"

#include "SimBytes.h"
#include "SimFrame.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <cstring>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {
// Size of one upload request frame. onReadyRead cuts the input into frames of exactly this many
// bytes and keeps any tail for the next read.
constexpr int kRequestSize = 24;
// The first four bytes of a request, as SimBytes::get reads them, must equal this value, or the
// request counts as bad.
constexpr quint32 kMagic = 0xFFBBAACCu;

// pattern() uses this twice: once to scatter the 8-byte word index, then again to combine that
// result with the record and card seed.
quint64 mix(quint64 x)
{
    // splitmix64: cheap, and every byte depends on record, card and position.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Process-wide and atomic, so a reader in block() sees either the old or the new pointer, never a
// torn one; null selects pattern().
std::atomic<CardDataChannel::BlockSource> s_blockSource{nullptr};
} // namespace

void CardDataChannel::setBlockSource(BlockSource source)
{
    s_blockSource.store(source);
}

// m_next starts at firstBlock so a download resumes there; blockMiB is widened to qint64 before
// multiplying, so 4096 MiB gives 4294967296 bytes instead of overflowing 32 bits.
CardDataChannel::CardDataChannel(Mode mode, quint32 name, int card, quint32 blockMiB, quint32 firstBlock,
                                 quint32 blocks, const Faults& faults, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
    , m_name(name)
    , m_card(card)
    , m_blockBytes(qint64(blockMiB) * 1024 * 1024)
    , m_blocks(blocks)
    , m_faults(faults)
    , m_next(firstBlock)
{}

// Byte pos of the stream is byte pos&7 of a word derived from the seed and pos>>3, so any slice
// can be produced on its own. Example: offset 13, length 5 gives pos 13, from 5, take 3 (bytes
// 5..7 of word 1), then pos 16 takes 2 bytes from word 2.
void CardDataChannel::pattern(quint32 name, int card, quint64 offset, char* out, qint64 length)
{
    // Only the low 8 bits of card enter the seed, so cards that differ only above those bits
    // produce identical data.
    const quint64 seed = (quint64(name) << 32) ^ (quint64(quint8(card)) << 24);
    qint64 i = 0;
    while (i < length) {
        const quint64 pos = offset + quint64(i);
        const quint64 word = mix(seed ^ mix(pos >> 3));
        const int from = int(pos & 7);
        const int take = int(qMin<qint64>(8 - from, length - i));
        for (int b = 0; b < take; ++b)
            out[i + b] = char((word >> (8 * (from + b))) & 0xFF);
        i += take;
    }
}

// Without a source, block n starts at n times the block size in the record's stream, so
// consecutive blocks join into one continuous pattern. QByteArray takes an int size here, so the
// block must stay below 2 GiB.
QByteArray CardDataChannel::block(quint32 name, int card, quint32 n, quint32 blockMiB)
{
    if (const BlockSource source = s_blockSource.load())
        return source(name, card, n, blockMiB);
    const qint64 bytes = qint64(blockMiB) * 1024 * 1024;
    QByteArray out(int(bytes), Qt::Uninitialized);
    pattern(name, card, quint64(n) * quint64(bytes), out.data(), bytes);
    return out;
}

// constantFrom is tested against the original n before equalAt remaps it. With constantFrom 10,
// every block from 10 on returns block 10's bytes. With equalAt 5 and equalTo 2, block 5 returns
// block 2's bytes, unless 5 is already at or past constantFrom.
QByteArray CardDataChannel::blockOf(quint32 name, int card, quint32 n, quint32 blockMiB, const Faults& faults)
{
    const bool constant = faults.constantFrom >= 0 && n >= quint32(faults.constantFrom);
    if (faults.equalAt >= 0 && faults.equalTo >= 0 && n == quint32(faults.equalAt))
        n = quint32(faults.equalTo);
    return block(name, card, constant ? quint32(faults.constantFrom) : n, blockMiB);
}

// Recovers blockMiB by shifting the byte count right by 20, the inverse of the constructor's
// multiply.
QByteArray CardDataChannel::dataOf(quint32 n) const
{
    return blockOf(m_name, m_card, n, quint32(m_blockBytes >> 20), m_faults);
}

// The socket is a child of this object. A disconnect, or an error that leaves it unconnected, both
// lead to finish(). Only a download starts talking on connect; an upload waits for requests.
void CardDataChannel::connectTo(const QHostAddress& address, quint16 port)
{
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &CardDataChannel::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &CardDataChannel::finish);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
            finish();
    });
    if (m_mode == Mode::Download) {
        connect(m_socket, &QTcpSocket::connected, this, [this] {
            if (m_faults.resetAfterHalfCloseMs > 0)
                m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
            // skipFirstBlock acts only on a fresh start (m_next 0), not on a resume from a later
            // block.
            if (m_faults.skipFirstBlock && m_next == 0)
                m_next = 1;
            if (m_faults.cutInsideBlock > 0) {
                // Small buffers on this side, so that the PC still holds most of the block that
                // is cut when the connection drops.
                m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
                m_socket->setReadBufferSize(64 * 1024);
            }
            // With cutAfterBlocks 0 and no cut inside a block, the card drops the connection
            // before asking for anything.
            if (m_faults.cutAfterBlocks == 0 && m_faults.cutInsideBlock <= 0) {
                m_socket->abort();
                finish();
                return;
            }
            // cutAfterBlocks 0 with a cut inside the block: cutting starts at once and Qt's read
            // buffer is limited to the cut size, but the first block is still requested below.
            if (m_faults.cutAfterBlocks == 0) {
                m_cutting = true;
                m_socket->setReadBufferSize(m_faults.cutInsideBlock);
            }
            // silentAfterBlocks 0 means the card stays connected without ever asking; otherwise
            // the first request goes out for m_next.
            if (m_faults.silentAfterBlocks == 0)
                m_silent = true;
            else
                requestNext(m_next);
        });
    }
    m_socket->connectToHost(address, port);
}

// SIOCOUTQ reports what the kernel's send queue still holds for the socket. If there is no
// descriptor or the ioctl fails, that part counts as zero and only Qt's own write buffer is left.
qint64 CardDataChannel::unsentBytes() const
{
    if (!m_socket)
        return 0;
    int unacknowledged = 0;
    const int fd = int(m_socket->socketDescriptor());
    if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0)
        unacknowledged = 0;
    return m_socket->bytesToWrite() + unacknowledged;
}

// abort() can itself lead to finish() through the disconnected signal; the m_finished guard turns
// the second call into a no-op.
void CardDataChannel::close()
{
    if (m_socket)
        m_socket->abort();
    finish();
}

void CardDataChannel::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    emit ended(m_card);
}

// The file is opened in ReadWrite mode for each block, so earlier blocks stay and this one lands
// at n times the block size. A failure only logs a warning and the transfer goes on.
void CardDataChannel::keepReceived(quint32 n, const char* data)
{
    if (m_receivedFile.isEmpty())
        return;
    QFile out(m_receivedFile);
    if (!out.open(QIODevice::ReadWrite) || !out.seek(qint64(n) * m_blockBytes)
        || out.write(data, m_blockBytes) != m_blockBytes)
        qWarning() << "simulated card cannot keep block" << n << "in" << m_receivedFile;
}

// The first block ever asked for is recorded once. target, type and cmd are the values
// onUploadRequest checks at bytes 6, 10 and 11. The payload is the 4-byte block number, and the
// quint16 sequence wraps after 65535.
void CardDataChannel::requestNext(quint32 n)
{
    if (m_firstRequested == 0xFFFFFFFFu)
        m_firstRequested = n;
    SimFrame f;
    f.target = 3;
    f.type = 4;
    f.cmd = 2;
    f.sequence = m_sequence++;
    SimBytes::put(f.payload, n, 4);
    m_socket->write(f.encode());
}

// Polls every 5 ms until Qt's buffer plus FIONREAD's count of bytes waiting in the kernel cover a
// whole block. It then shuts only the sending side and, resetAfterHalfCloseMs later, aborts with
// the data still unread.
void CardDataChannel::halfCloseWhenHeld()
{
    if (!m_socket || m_finished)
        return;
    const int fd = int(m_socket->socketDescriptor());
    int held = 0;
    if (::ioctl(fd, FIONREAD, &held) != 0 || m_socket->bytesAvailable() + held < m_blockBytes) {
        QTimer::singleShot(5, this, &CardDataChannel::halfCloseWhenHeld);
        return;
    }
    ::shutdown(fd, SHUT_WR);
    QTimer::singleShot(m_faults.resetAfterHalfCloseMs, this, [this] {
        if (m_socket)
            m_socket->abort();
        finish();
    });
}

// Queues even with zero delay, so the piece keeps its place behind answers already waiting;
// askedAt is the moment it is queued.
void CardDataChannel::answerAfter(const QByteArray& data, int delayMs)
{
    if (!m_clock.isValid())
        m_clock.start();
    m_outbox << Answer{data, delayMs, m_clock.elapsed()};
    if (!m_answering) {
        m_answering = true;
        sendNextAnswer();
    }
}

// The delay is slowAnswerMs for slowBlock, else answerDelayMs. With splitAnswerMs set, 1000 bytes
// become 500 sent after that delay and 500 sent splitAnswerMs after the first half.
void CardDataChannel::answer(const QByteArray& data, quint32 n)
{
    const int delay =
        m_faults.slowBlock >= 0 && quint32(m_faults.slowBlock) == n ? m_faults.slowAnswerMs : m_faults.answerDelayMs;
    if (m_faults.splitAnswerMs > 0 && data.size() > 1) {
        // Each half an answer of its own in the outbox, so that order holds.
        answerAfter(data.left(data.size() / 2), delay);
        answerAfter(data.mid(data.size() / 2), m_faults.splitAnswerMs);
        return;
    }
    // A direct write happens only when nothing is queued; otherwise this answer would overtake
    // ones still waiting.
    if (delay <= 0 && m_outbox.isEmpty()) {
        m_socket->write(data);
        closeIfDone();
        return;
    }
    if (!m_clock.isValid())
        m_clock.start();
    m_outbox << Answer{data, delay, m_clock.elapsed()};
    if (!m_answering) {
        m_answering = true;
        sendNextAnswer();
    }
}

void CardDataChannel::sendNextAnswer()
{
    // If the socket is gone or no longer connected, every pending answer is dropped, so a later
    // answer() starts a fresh queue.
    if (m_outbox.isEmpty() || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_outbox.clear();
        m_answering = false;
        return;
    }
    // Each answer its delay after its request or after the answer before, whichever came later.
    const Answer& next = m_outbox.first();
    // Example: asked at 100 ms, previous answer sent at 250 ms, delay 40 gives a due time of 290;
    // asked at 300 instead gives 340.
    const qint64 due = qMax(next.askedAt, m_lastAnswerAt) + next.delayMs;
    if (due > m_clock.elapsed()) {
        // Precise: a coarse timer, Qt's choice from 2 s on, may answer 5 % later than told.
        QTimer::singleShot(int(due - m_clock.elapsed()), Qt::PreciseTimer, this, &CardDataChannel::sendNextAnswer);
        return;
    }
    // m_lastAnswerAt is taken after the write, so the next delay counts from this send. The
    // recursion below sends every further answer that is already due in the same call.
    m_socket->write(m_outbox.takeFirst().data);
    m_lastAnswerAt = m_clock.elapsed();
    if (m_outbox.isEmpty()) {
        m_answering = false;
        closeIfDone();
    } else {
        sendNextAnswer();
    }
}

// Re-arms itself until the connection leaves ConnectedState. It is only scheduled after the last
// upload answer.
void CardDataChannel::trickle()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(QByteArray(1, '\x5A'));
    QTimer::singleShot(m_faults.trickleMs, this, &CardDataChannel::trickle);
}

// Writes m_trickled in 1024-byte pieces, and mid() trims the final piece, so a 4 MiB block takes
// 4096 pieces.
void CardDataChannel::trickleAnswer()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || m_trickledAt >= m_trickled.size())
        return;
    m_socket->write(m_trickled.mid(m_trickledAt, 1024));
    m_trickledAt += 1024;
    QTimer::singleShot(m_faults.trickleAnswerMs, this, &CardDataChannel::trickleAnswer);
}

// Any behindEnd other than 's' or 'r' takes the orderly close.
void CardDataChannel::endOwing()
{
    if (m_faults.behindEnd == 's') {
        m_silent = true;
        return;
    }
    if (m_faults.behindEnd == 'r') {
        resetWhenSent();
        return;
    }
    m_socket->disconnectFromHost();
}

void CardDataChannel::resetWhenSent()
{
    // Every answer sent reaches the PC first; then a close with no lingering resets the connection.
    if (!m_socket || m_finished)
        return;
    // Waits in 5 ms steps until unsentBytes() reaches zero, so the abort discards nothing already
    // written for the PC.
    if (unsentBytes() > 0) {
        QTimer::singleShot(5, this, &CardDataChannel::resetWhenSent);
        return;
    }
    const struct linger now = {1, 0};
    ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    m_socket->abort();
    finish();
}

// Runs after each direct write and when the outbox empties. It does nothing until m_closeWhenSent
// is set for the last block with closeAfterLast.
void CardDataChannel::closeIfDone()
{
    // An orderly close: what is written still goes out first.
    if (m_closeWhenSent && m_outbox.isEmpty() && m_socket)
        m_socket->disconnectFromHost();
}

void CardDataChannel::onReadyRead()
{
    // While cutting, nothing is read from the socket, so the data stays in Qt's limited read
    // buffer and in the kernel.
    if (m_cutting) {
        if (m_faults.resetAfterHalfCloseMs > 0)
            return; // the block stays unread
        // The socket takes no more than the cut from the connection and nothing is read out of
        // it, so the rest of the block stays unread and the close resets the connection.
        if (m_in.size() + m_socket->bytesAvailable() >= m_faults.cutInsideBlock) {
            m_socket->abort();
            finish();
        }
        return;
    }
    // Upload input is parsed as whole frames and download input as whole blocks; partial data
    // waits in m_in.
    m_in.append(m_socket->readAll());
    if (m_mode == Mode::Upload) {
        int at = 0;
        while (m_in.size() - at >= kRequestSize && m_socket) {
            onUploadRequest(m_in.mid(at, kRequestSize));
            at += kRequestSize;
        }
        // Consumed frames are removed only after the loop, so a partial frame at the end waits for
        // more bytes. The loop also stops once m_socket turns null.
        m_in.remove(0, at);
        return;
    }
    while (m_socket && !m_finished) {
        if (m_in.size() < m_blockBytes)
            break;
        // After an answerTwice repeat request, m_next has already moved past n, so the repeated
        // block is checked as m_next - 1. It neither counts as moved nor advances m_next.
        const quint32 n = m_askedTwice ? m_next - 1 : m_next;
        const QByteArray expected = dataOf(n);
        // Compared whole first: counting byte by byte made the card, not the PC, set the pace.
        if (memcmp(m_in.constData(), expected.constData(), size_t(m_blockBytes)) != 0) {
            // Differing bytes are counted one by one only after the whole-block compare has found
            // a mismatch.
            for (qint64 i = 0; i < m_blockBytes; ++i) {
                if (m_in.at(int(i)) != expected.at(int(i)))
                    ++m_badBytes;
            }
        }
        keepReceived(n, m_in.constData());
        m_in.remove(0, int(m_blockBytes));
        if (m_askedTwice) {
            m_askedTwice = false;
        } else {
            ++m_moved;
            ++m_next;
            // answerTwice: block n is asked for again before moving on, and continue skips the
            // cut, silent and last-block checks until the repeat arrives.
            if (m_faults.answerTwice >= 0 && quint32(m_faults.answerTwice) == n) {
                m_askedTwice = true;
                requestNext(n);
                continue;
            }
        }
        // The cut happens when m_moved equals cutAfterBlocks. With cutInsideBlock 1000 and 300
        // bytes of the next block already in m_in, the read buffer is limited to 700, and to at
        // least 1.
        if (m_faults.cutAfterBlocks >= 0 && m_moved == quint32(m_faults.cutAfterBlocks) && !m_cutting) {
            if (m_faults.cutInsideBlock <= 0) {
                m_socket->abort();
                finish();
                return;
            }
            m_cutting = true;
            m_socket->setReadBufferSize(qMax(1, m_faults.cutInsideBlock - m_in.size()));
        }
        if (m_faults.silentAfterBlocks >= 0 && m_moved == quint32(m_faults.silentAfterBlocks)) {
            m_silent = true;
            return;
        }
        // m_next reaching m_blocks means the last block was just received.
        if (m_faults.closeAfterLast && m_next >= m_blocks) {
            m_socket->disconnectFromHost();
            return;
        }
        // Fires when exactly one block remains: its request goes out here, and it is never read.
        if (m_faults.resetAfterHalfCloseMs > 0 && m_next + 1 == m_blocks) {
            // Qt reads no more than one byte of the last block; the rest stays with the stack.
            m_cutting = true;
            m_socket->setReadBufferSize(1);
            requestNext(m_next);
            halfCloseWhenHeld();
            return;
        }
        // Asking for the block count tells the PC that the last block arrived.
        requestNext(m_next);
    }
}

// A request is valid only if its magic, its bytes 6, 10 and 11, its length field at 12 and the CRC
// of its first 20 bytes all match. A failed check only counts a bad request and sends nothing.
void CardDataChannel::onUploadRequest(const QByteArray& frame)
{
    const quint32 crc = SimBytes::get(frame, 20, 4);
    if (SimBytes::get(frame, 0, 4) != kMagic || quint8(frame.at(6)) != 3 || quint8(frame.at(10)) != 4
        || quint8(frame.at(11)) != 2 || SimBytes::get(frame, 12, 4) != 4 || SimFrame::crc(frame.left(20)) != crc) {
        ++m_badRequests;
        return;
    }
    const quint32 n = SimBytes::get(frame, 16, 4);
    if (m_firstRequested == 0xFFFFFFFFu)
        m_firstRequested = n;
    // Every valid request is logged, including ones ignored below as silent or out of range.
    m_requests << n;
    if (m_silent || n >= m_blocks) {
        if (n >= m_blocks)
            ++m_badRequests;
        return;
    }
    // At behindFrom the answer is another record's block, and each later request n gets block n-1,
    // one behind. When n reaches behindEndAt, endOwing() ends the transfer.
    if (m_faults.behindFrom >= 0 && n >= quint32(m_faults.behindFrom)) {
        if (m_faults.behindEndAt >= 0 && n >= quint32(m_faults.behindEndAt)) {
            endOwing();
            return;
        }
        answer(n == quint32(m_faults.behindFrom) ? block(m_name ^ 0x5A5A5A5Au, m_card, n, quint32(m_blockBytes >> 20))
                                                 : dataOf(n - 1),
               n);
        ++m_moved;
        m_next = n + 1;
        return;
    }
    if (m_faults.trickleBlock >= 0 && quint32(m_faults.trickleBlock) == n) {
        m_trickled = dataOf(n);
        m_trickledAt = 0;
        trickleAnswer();
        ++m_moved;
        m_next = n + 1;
        return;
    }
    // Block n-1 goes out again just before n's answer. m_repeatDone makes this happen once and is
    // shared with the last-block case below.
    if (m_faults.repeatUnasked >= 0 && quint32(m_faults.repeatUnasked) + 1 == n && !m_repeatDone) {
        m_repeatDone = true;
        answer(dataOf(n - 1), n - 1);
    }
    if (m_faults.staleBefore >= 0 && quint32(m_faults.staleBefore) == n && m_faults.staleBlock >= 0)
        answer(dataOf(quint32(m_faults.staleBlock)), quint32(m_faults.staleBlock));
    // m_requests already holds the current request, so size 1 means this is the connection's first
    // one.
    if (m_faults.firstAnswerBlockBefore && m_requests.size() == 1 && n > 0)
        answer(dataOf(n - 1), n - 1);
    if (m_faults.strayBefore >= 0 && quint32(m_faults.strayBefore) == n)
        answer(QByteArray(m_faults.strayBytes, '\x5A'), 0xFFFFFFFFu);
    if (m_faults.foreignBefore >= 0 && quint32(m_faults.foreignBefore) == n)
        answer(block(m_name ^ 0x5A5A5A5Au, m_card, n, quint32(m_blockBytes >> 20)), 0xFFFFFFFFu);
    if (m_faults.aheadOf >= 0 && quint32(m_faults.aheadOf) == n && n + 1 < m_blocks && !m_aheadDone) {
        m_aheadDone = true;
        answer(dataOf(n + 1), n + 1);
    }
    // One answer ahead from here on: an extra block first, then the one asked for.
    if (m_faults.aheadFrom >= 0 && quint32(m_faults.aheadFrom) == n && !m_extraDone) {
        m_extraDone = true;
        answer(m_faults.aheadForeign ? block(m_name ^ 0x5A5A5A5Au, m_card, n, quint32(m_blockBytes >> 20))
                                     : QByteArray(int(m_blockBytes), '\0'),
               n);
    }
    // This returns early, so the cut, silent, lost and late faults do not apply to the first
    // request.
    if (m_faults.wrongFirstAnswer && m_requests.size() == 1) {
        answer(n > 0 ? dataOf(n - 1) : block(m_name ^ 0x5A5A5A5Au, m_card, n, quint32(m_blockBytes >> 20)), n);
        ++m_moved;
        m_next = n + 1;
        return;
    }
    const QByteArray data = dataOf(n);
    // The last block again: it follows the answer as the answer to a next request would.
    const bool repeatLast =
        m_faults.repeatUnasked >= 0 && quint32(m_faults.repeatUnasked) == n && n + 1 == m_blocks && !m_repeatDone;
    m_repeatDone = m_repeatDone || repeatLast;
    // The cut closes in order, after optionally writing only the first cutPartialBytes of the
    // answer; m_moved is not advanced.
    if (m_faults.cutAfterBlocks >= 0 && m_moved == quint32(m_faults.cutAfterBlocks)) {
        if (m_faults.cutPartialBytes > 0) {
            m_socket->write(data.left(m_faults.cutPartialBytes));
            m_socket->flush();
        }
        m_socket->disconnectFromHost();
        return;
    }
    if (m_faults.silentAfterBlocks >= 0 && m_moved == quint32(m_faults.silentAfterBlocks)) {
        m_silent = true;
        return;
    }
    // The first request for this block is dropped with no answer and no move; its repeat falls
    // through to the normal path.
    if (m_faults.lostRequest >= 0 && quint32(m_faults.lostRequest) == n && !m_lostDone) {
        m_lostDone = true;
        return;
    }
    // Clamped to the range 0 to the block size.
    const int partial = qBound(0, m_faults.latePartialBytes, data.size());
    // The late-answer faults send only the first bytes of block n until it is asked for again.
    const auto holds = [&](int block) { return block >= 0 && quint32(block) == n && !m_lateDone; };
    const bool abandon = holds(m_faults.abandonAnswer);
    const bool ignoreRepeat = holds(m_faults.lateIgnoreRepeat);
    if (abandon || ignoreRepeat || holds(m_faults.lateAnswer)) {
        if (!m_holdingLate) {
            m_holdingLate = true;
            if (partial > 0)
                m_socket->write(data.left(partial));
            return;
        }
        // Example with latePartialBytes 100 on a 1 MiB block: the first request sent 100 bytes.
        // Now the other 1048476 follow, then for lateAnswer the whole block again through
        // answer().
        m_holdingLate = false;
        m_lateDone = true;
        // Asked again: an abandoned first answer is simply followed by this one whole; otherwise
        // the first answer is finished first, and with ignoreRepeat the repeat gets nothing.
        if (!abandon) {
            m_socket->write(data.mid(partial));
            if (ignoreRepeat) {
                ++m_moved;
                m_next = n + 1;
                return;
            }
        }
    }
    answer(data, n);
    ++m_moved;
    m_next = n + 1;
    // The rest is the block size minus strayBytes, so the stray pieces together add up to one
    // block.
    if (m_faults.strayBefore >= 0 && quint32(m_faults.strayBefore) == n && m_faults.strayRestMs > 0)
        answerAfter(QByteArray(int(m_blockBytes) - m_faults.strayBytes, '\x5A'), m_faults.strayRestMs);
    if ((m_faults.answerTwice >= 0 && quint32(m_faults.answerTwice) == n) || repeatLast)
        answer(data, n);
    const bool last = n + 1 == m_blocks;
    if (last && m_faults.aheadFrom >= 0 && m_faults.aheadLastTwice)
        answer(data, n);
    if (last && m_faults.trickleMs > 0)
        QTimer::singleShot(m_faults.trickleMs, this, &CardDataChannel::trickle);
    // strayBefore or foreignBefore equal to m_blocks, which no valid request reaches, fires after
    // the last answer instead.
    if (last && m_faults.strayBefore >= 0 && quint32(m_faults.strayBefore) == m_blocks)
        answer(QByteArray(m_faults.strayBytes, '\x5A'), 0xFFFFFFFFu);
    if (last && m_faults.foreignBefore >= 0 && quint32(m_faults.foreignBefore) == m_blocks)
        answer(block(m_name ^ 0x5A5A5A5Au, m_card, n + 1, quint32(m_blockBytes >> 20)), 0xFFFFFFFFu);
    // If answers are still queued, sendNextAnswer() calls closeIfDone() once the outbox empties.
    if (last && m_faults.closeAfterLast) {
        m_closeWhenSent = true;
        if (!m_answering)
            closeIfDone();
    }
}
