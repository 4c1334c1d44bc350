#pragma once
#include "Connection.h"
#include <QSqlError>
#include <QString>
#include <QVariantMap>
#include <cstdint>

// A transaction started through the Firebird C API on a connection's own attachment,
// for the writes that must not freeze a window: READ COMMITTED, and a row held by
// another workstation is waited for at most `lockTimeoutSeconds`. The Qt driver can only
// start SNAPSHOT transactions that wait without limit, and it loses its handle when a
// commit fails; here a failed commit is rolled back, so the attachment stays usable.
//
// Statements take named parameters (":name") with bound values only: integers, doubles,
// texts, dates, times and NULL (a null QVariant). Errors are turned into the connection's
// Portuguese DataError after the transaction has been rolled back. Statements are prepared
// once per attachment (a posting runs the same few every time); the kept writes are
// prepared again when the database's triggers or tables changed since, so they fire the
// triggers another workstation added.
class NativeTransaction {
public:
    NativeTransaction(Connection *connection, int lockTimeoutSeconds);
    ~NativeTransaction(); // rolls back when not committed
    NativeTransaction(const NativeTransaction &) = delete;
    NativeTransaction &operator=(const NativeTransaction &) = delete;

    // Runs one statement that returns no rows; answers how many rows it touched. With
    // `returned`, the statement ends in RETURNING one integer column (or is a SELECT of one
    // row of one integer), written there.
    int exec(const QString &sql, const QVariantMap &params = {}, qint64 *returned = nullptr);
    void commit();   // throws DataError; a failed commit is rolled back
    void rollback(); // never throws
    bool isActive() const { return m_handle != 0; }

    // The attachment handle Qt's driver holds for the connection (the QIBASE driver hands
    // out its isc_db_handle); 0 when the database is not open or the driver gives none.
    static unsigned int attachmentOf(Connection *connection);
    // Ends the connection's read transaction and frees the statements prepared on its
    // attachment; called before the attachment ends.
    static void releaseStatements(Connection *connection);
    // The statement for this text on the attachment `db`, prepared there once (under
    // `transaction`) and kept with its descriptions until the next prepare on this
    // connection; nullptr with `status` set when the engine refuses it.
    using Prepared = Connection::NativeStatement;
    static Prepared *prepared(Connection *connection, unsigned int db, unsigned int *transaction,
                              const QString &text, intptr_t *status);

    // The engine's error from a status vector, as the Qt driver would report it.
    static QSqlError errorFrom(const intptr_t *status, const QString &what);

private:
    [[noreturn]] void fail(const QString &what);
    // Once per transaction, before its first write: frees the kept writes when the
    // triggers or tables changed since they were prepared.
    void forgetWritesIfSchemaChanged();
    // Runs the prepared SELECT `statement` and reads its one row into `output` (XSQLDAs);
    // no row leaves it as it was, a second row is an error.
    void readOne(unsigned int statement, void *input, void *output);

    Connection *m_connection;
    unsigned int m_db = 0;
    unsigned int m_handle = 0;
    bool m_schemaChecked = false;
    intptr_t m_status[20] = {};
};
