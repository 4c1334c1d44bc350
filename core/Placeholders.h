#pragma once
#include "Command.h"
#include "Provider.h"
#include "TableCache.h"
#include <QString>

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

    // Removes the placeholder rows whose workstation is gone (its attachment is no longer
    // in MON$ATTACHMENTS) and that nobody changed since they were written, with their
    // records. A row another workstation is still filling in is never touched. Returns
    // how many rows were deleted.
    static int cleanAbandoned(Connection *connection);

private:
    TableCommand m_command;
    Provider m_provider;
    TableCache m_cache;
};
