/*
 * A mutex-guarded list of queued blocks and a list of spare blocks, with an atomic count so that
 * tryPush, tryPop, isEmpty and count can answer without the lock. Every change wakes the one wait
 * condition on which both waitForBlock and waitForRoom sleep. clear() sets the stopped flag for
 * good and frees every block the queue still holds.
 */
#include "BlockQueue.h"

#include <QMutexLocker>

BlockQueue::BlockQueue(int capacity)
    : m_capacity(qMax(1, capacity))
{}

BlockQueue::~BlockQueue()
{
    clear();
}

int BlockQueue::capacityFor(int singleTransSizeMiB, int numOfBoards)
{
    if (singleTransSizeMiB < 1)
        return 1;
    // Blocks of 4 MiB on 2 cards give (1024 / 4) / 2 = 128; a 2048 MiB block gives 1024 / 2048 =
    // 0, raised to 1.
    return qMax(1, (1024 / singleTransSizeMiB) / qMax(1, numOfBoards));
}

bool BlockQueue::tryPush(DataBlock block)
{
    // The unlocked checks only turn callers away early; the stopped flag is read again under the
    // lock, because clear() may have run between the two.
    if (m_stopped.load() || m_count.loadAcquire() >= m_capacity)
        return false;
    QMutexLocker lock(&m_lock);
    if (m_stopped.load())
        return false;
    m_blocks.append(block);
    m_count.ref();
    m_changed.wakeAll();
    return true;
}

DataBlock BlockQueue::tryPop()
{
    if (m_stopped.load() || m_count.loadAcquire() == 0)
        return DataBlock();
    QMutexLocker lock(&m_lock);
    // The list is checked under the lock, not the count, which may have changed since the unlocked
    // check.
    if (m_blocks.isEmpty())
        return DataBlock();
    const DataBlock block = m_blocks.takeFirst();
    m_count.deref();
    m_changed.wakeAll();
    return block;
}

void BlockQueue::clear()
{
    // Stopped first, so a producer or consumer arriving now finds the queue closed.
    m_stopped.store(true);
    QMutexLocker lock(&m_lock);
    for (DataBlock& block : m_blocks)
        block.release();
    m_blocks.clear();
    for (DataBlock& block : m_spares)
        block.release();
    m_spares.clear();
    m_count.storeRelease(0);
    m_changed.wakeAll();
}

DataBlock BlockQueue::takeSpare(int length)
{
    {
        QMutexLocker lock(&m_lock);
        // Spares are taken from the end; one of another length is freed rather than handed out, so
        // a caller always gets exactly length bytes.
        while (!m_spares.isEmpty()) {
            DataBlock block = m_spares.takeLast();
            if (block.length == length)
                return block;
            block.release();
        }
    }
    return DataBlock::allocateUninitialized(length);
}

void BlockQueue::recycle(DataBlock block)
{
    if (block.isNull())
        return;
    {
        QMutexLocker lock(&m_lock);
        // Queued and spare blocks are counted together, so recycling never lets the memory held
        // grow past the capacity.
        if (!m_stopped.load() && m_blocks.size() + m_spares.size() < m_capacity) {
            m_spares.append(block);
            return;
        }
    }
    block.release();
}

bool BlockQueue::waitForBlock(int ms)
{
    QMutexLocker lock(&m_lock);
    // It sleeps only when there is nothing to take; the result is read again afterwards and is
    // false after a timeout or a bare wake().
    if (m_blocks.isEmpty() && !m_stopped.load())
        m_changed.wait(&m_lock, ulong(qMax(0, ms)));
    return !m_blocks.isEmpty();
}

bool BlockQueue::waitForRoom(int ms, int limit)
{
    // With limit 3 and capacity 128 the bound is 3; with limit 0 or 500 it is 128.
    const int bound = limit > 0 ? qMin(limit, m_capacity) : m_capacity;
    QMutexLocker lock(&m_lock);
    if (m_blocks.size() >= bound && !m_stopped.load())
        m_changed.wait(&m_lock, ulong(qMax(0, ms)));
    return m_blocks.size() < bound;
}

void BlockQueue::wake()
{
    QMutexLocker lock(&m_lock);
    m_changed.wakeAll();
}
