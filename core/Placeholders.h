#pragma once
#include "Command.h"
#include "Provider.h"
#include "TableCache.h"
#include <QString>

class QObject;

class Connection;

// Placeholder rows of the register windows. Novo writes a row holding only its new code
// at once, so no other workstation takes the code, and records it in TRESERVA together
// with the workstation's attachment; Salvar and Cancelar remove the record in the same
// transaction as their own change. A program that crashes in between leaves both behind.
class PlaceholderReservations {
public:
    explicit PlaceholderReservations(Connection *connection);

    // Pending changes of the reservation cache, written by the caller together with the
    // register cache's own change (TableCache::applyUpdatesTogether).
    void reserve(const QString &table, int code);
    void release(const QString &table, int code); // nothing when there is no such record
    TableCache *cache() { return &m_cache; }

    // Removes the placeholder rows whose workstation is gone, with their records, and
    // returns how many rows were deleted. A workstation cannot be told from a living one
    // that lost its attachment (the server restarted) and has not attached again yet, so
    // a reservation whose attachment is gone is first only marked as suspect; it is taken
    // at a later cleaning once it stayed unclaimed for `graceSeconds`, far longer than a
    // living program takes to attach again (claimOnAttach). A row someone changed since
    // Novo wrote it is never deleted.
    static constexpr int kClaimGraceSeconds = 600;
    static int cleanAbandoned(Connection *connection, int graceSeconds = kClaimGraceSeconds);

    // Marks every attachment of `connection` with its program's session number and, on
    // each new attachment, before anything else, claims that session's reservations
    // back. A timer owned by `owner` checks the attachment every `kClaimIntervalSeconds`,
    // so a living program attaches again and claims soon after a server restart.
    static constexpr int kClaimIntervalSeconds = 60;
    static void claimOnAttach(Connection *connection, QObject *owner);
    // Claims now; answers how many reservations came back to this attachment.
    static int claim(Connection *connection);

private:
    TableCommand m_command;
    Provider m_provider;
    TableCache m_cache;
};
