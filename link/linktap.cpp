/*
 * A bounded hand-off of link events between two threads. attach and detach reset the queue and
 * drop count under the mutex. record appends and wakes the reader only when the queue turns
 * non-empty. take drains it whole and zeroes the count.
 */
#include "linktap.h"

#include <QMutexLocker>

LinkTap::LinkTap(int capacity)
    : m_capacity(qMax(1, capacity))
{
}

void LinkTap::attach(std::function<void()> wake)
{
    QMutexLocker lock(&m_mutex);
    m_wake = std::move(wake);
    m_pending.clear();
    m_dropped = 0;
    // Set last, under the lock, so record never sees listening on while stale events or an old
    // wake remain.
    m_listening.store(true, std::memory_order_release);
}

void LinkTap::detach()
{
    QMutexLocker lock(&m_mutex);
    m_listening.store(false, std::memory_order_release);
    m_wake = nullptr;
    m_pending.clear();
    m_dropped = 0;
}

void LinkTap::record(LinkEvent event)
{
    QMutexLocker lock(&m_mutex);
    // Checked again under the lock: the reader may have left since the
    // worker looked.
    if (!m_listening.load(std::memory_order_relaxed))
        return;
    const bool wasEmpty = m_pending.empty();
    // With capacity 3, a fourth event before a take evicts the first and counts one drop.
    if (int(m_pending.size()) >= m_capacity) {
        m_pending.pop_front();
        ++m_dropped;
    }
    m_pending.push_back(std::move(event));
    if (wasEmpty && m_wake)
        m_wake();
}

QVector<LinkEvent> LinkTap::take(quint64 *dropped)
{
    QMutexLocker lock(&m_mutex);
    QVector<LinkEvent> out;
    out.reserve(int(m_pending.size()));
    for (LinkEvent &e : m_pending)
        out.append(std::move(e));
    m_pending.clear();
    if (dropped)
        *dropped = m_dropped;
    m_dropped = 0;
    return out;
}
