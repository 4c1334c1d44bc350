#pragma once
#include <QVariant>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class NativeCursor;

// Reads a cursor's rows ahead on a thread of its own, so that the engine fetches and
// decodes the next rows while the caller (a report's layout) works on the last ones: on
// two cores a long report costs about what its fetch does. At most kAhead rows wait;
// a failed fetch is thrown by next() in the caller's thread, as the cursor throws it.
class CursorPrefetch {
public:
    static constexpr size_t kAhead = 4096;
    // Rows handed over at a time when one side waits for the other: a wake-up for each
    // row would cost more than reading it.
    static constexpr size_t kBatch = 64;

    // Takes over a cursor whose statement has run; only this object reads it from now on.
    explicit CursorPrefetch(std::unique_ptr<NativeCursor> cursor);
    // Stops reading (after the fetch under way) and lets the cursor go.
    ~CursorPrefetch();
    CursorPrefetch(const CursorPrefetch &) = delete;
    CursorPrefetch &operator=(const CursorPrefetch &) = delete;

    // The next row's values, every column decoded; false after the last row. Waits for
    // the reading thread when it is behind. Throws DataError.
    bool next(std::vector<QVariant> &row);
    // True when next() would not wait: a batch of rows read, or the reading over.
    bool rowsAtHand();

private:
    void read();

    std::unique_ptr<NativeCursor> m_cursor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<QVariant>> m_rows; // read, not yet taken
    bool m_ended = false;                     // the reader has stopped: end of rows or failure
    bool m_failed = false;
    bool m_stop = false;                      // asked to stop early
    bool m_raised = false;                    // the failure was thrown once
    bool m_takerWaits = false;                // next() waits for a batch
    bool m_readerWaits = false;               // read() waits for room
    std::thread m_reader;
};
