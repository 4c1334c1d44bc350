/*
 * Keeps per-login failure counts and wait deadlines in memory, keyed by upper-cased login,
 * measured on a monotonic clock or a test clock.
 */
#include "LoginThrottle.h"
#include <QElapsedTimer>
#include <QString>
#include <algorithm>

qint64 LoginThrottle::now() const
{
    if (m_clock)
        return m_clock();
    // Started on first use and shared by every call, so times are milliseconds since then and only
    // their differences matter.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

LoginThrottle &LoginThrottle::instance()
{
    static LoginThrottle throttle;
    return throttle;
}

qint64 LoginThrottle::remainingMs(const QString &login) const
{
    const auto it = m_entries.constFind(login.toUpper());
    if (it == m_entries.cend())
        return 0;
    // An entry whose deadline has passed gives 0 but stays, so the failure count keeps growing.
    return std::max<qint64>(0, it->until - now());
}

void LoginThrottle::failed(const QString &login)
{
    Entry &e = m_entries[login.toUpper()];
    ++e.failures;
    // Failures 1 and 2 cost nothing.
    if (e.failures < kFreeFailures)
        return;
    // 2 s after the third failure, then doubling up to the cap.
    const int steps = std::min(e.failures - kFreeFailures, 8);
    e.until = now() + std::min(kMaxDelayMs, kFirstDelayMs << steps);
}

void LoginThrottle::succeeded(const QString &login) { m_entries.remove(login.toUpper()); }

QString LoginThrottle::waitMessage(qint64 remainingMs)
{
    // Rounded up to whole seconds: 1500 ms shows 2 seconds, 1 ms shows 1.
    return QStringLiteral("Muitas tentativas com senha errada. Aguarde %1 segundos e tente novamente.")
        .arg((remainingMs + 999) / 1000);
}
