/*
 * Steps the cursor on a producer thread and queues decoded rows in a deque that next() drains on
 * the caller's thread, with one mutex and one condition variable for both directions. A fetch
 * failure is recorded by the reader and thrown by next() only after every row read before it was
 * taken.
 */
#include "CursorPrefetch.h"
#include "NativeCursor.h"
#include <chrono>

CursorPrefetch::CursorPrefetch(std::unique_ptr<NativeCursor> cursor) : m_cursor(std::move(cursor))
{
    m_reader = std::thread([this] { read(); });
}

CursorPrefetch::~CursorPrefetch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_reader.joinable())
        m_reader.join();
    // This runs only after the join, so the reader never steps a freed cursor.
    m_cursor.reset(); // a walk given up ends its snapshot here (one read to the end has ended it)
}

void CursorPrefetch::read()
{
    const int columns = m_cursor->columnCount();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_rows.size() >= kAhead && !m_stop) {
                m_readerWaits = true;
                // The reader resumes at kAhead - kBatch, not at the first free slot: with 4096 and
                // 64 it sleeps until 64 rows are taken, so it wakes once per batch.
                m_changed.wait(lock, [this] { return m_stop || m_rows.size() <= kAhead - kBatch; });
                m_readerWaits = false;
            }
            if (m_stop)
                break;
        }
        // The fetch and the decoding run unlocked: the caller takes rows meanwhile.
        const NativeCursor::Step step = m_cursor->step();
        std::vector<QVariant> row;
        if (step == NativeCursor::Step::Row) {
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(m_cursor->value(c));
        }
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            if (step == NativeCursor::Step::Row) {
                m_rows.push_back(std::move(row));
            } else {
                m_ended = true;
                m_failed = step == NativeCursor::Step::Failed;
            }
            wake = m_takerWaits && (m_ended || m_rows.size() >= kBatch);
        }
        if (wake)
            m_changed.notify_all();
        if (step != NativeCursor::Step::Row)
            return;
    }
    const std::lock_guard lock(m_mutex);
    m_ended = true;
}

bool CursorPrefetch::next(std::vector<QVariant> &row)
{
    std::unique_lock lock(m_mutex);
    if (m_rows.empty() && !m_ended) {
        // A batch, or what has come when rows come slowly (a walk between sparse codes).
        m_takerWaits = true;
        // The wait times out every 20 ms, and a timeout with at least one row queued ends it, so
        // slow rows are not held back for a full batch.
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(20),
                                   [this] { return m_ended || m_rows.size() >= kBatch; })
               && m_rows.empty()) {
        }
        m_takerWaits = false;
    }
    if (!m_rows.empty()) {
        row = std::move(m_rows.front());
        m_rows.pop_front();
        const bool wake = m_readerWaits && m_rows.size() <= kAhead - kBatch;
        lock.unlock();
        if (wake)
            m_changed.notify_all();
        return true;
    }
    if (m_failed && !m_raised) {
        m_raised = true;
        lock.unlock();
        // m_ended is set before the reader returns, so this join is short and leaves m_reader
        // unjoinable for the destructor; m_raised makes later calls just return false.
        m_reader.join(); // the reader has stopped: the cursor is the caller's again
        m_cursor->raiseFailure();
    }
    return false;
}

bool CursorPrefetch::rowsAtHand()
{
    const std::lock_guard lock(m_mutex);
    return m_ended || m_rows.size() >= kBatch;
}
