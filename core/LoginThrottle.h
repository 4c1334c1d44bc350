#pragma once
#include <QHash>
#include <QString>
#include <functional>

// Slows down guessing at every password check (the login window and the password change): after a few wrong passwords for one login,
// each further attempt must wait a growing delay, capped so that nobody (the last
// administrator included) is ever locked out for good. A successful login clears it.
class LoginThrottle {
public:
    static constexpr int kFreeFailures = 3;
    static constexpr qint64 kFirstDelayMs = 2000;
    static constexpr qint64 kMaxDelayMs = 30000;

    static LoginThrottle &instance();

    // Milliseconds the login must still wait before its next attempt; 0 when it may try.
    qint64 remainingMs(const QString &login) const;
    void failed(const QString &login);
    void succeeded(const QString &login);
    void reset() { m_entries.clear(); }
    // What the user is told while the login must wait.
    static QString waitMessage(qint64 remainingMs);

    // For tests: the clock in milliseconds; an empty function restores the monotonic one.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    LoginThrottle() = default;
    qint64 now() const;
    struct Entry {
        int failures = 0;
        qint64 until = 0;
    };
    QHash<QString, Entry> m_entries; // by upper-cased login
    std::function<qint64()> m_clock;
};
