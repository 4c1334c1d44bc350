#pragma once
#include "FieldType.h"
#include <QByteArray>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class Connection;
class NativeParams;

// The rows of a statement read forward through the Firebird C API on the connection's
// own attachment, without the Qt driver's copies per row. The statement runs in a
// read-only snapshot of its own (so every row comes from one state of the database, as
// the driver's statement transaction gave it), ended when the cursor goes.
//
// Values come in the types the Qt driver gives them, so a caller sees no difference:
// integers, doubles for scaled numbers, dates, times, date-times, texts (CHAR with its
// padding), blobs as bytes, null values typed as their column. Names of parameters
// (":name") take bound values, as NativeTransaction's statements do; in an EXECUTE BLOCK
// only its parameter list does, its body's ":name" being the block's own variables.
// Errors are the connection's Portuguese DataError, after the cursor has let go.
class NativeCursor {
public:
    // Runs `sql`; throws DataError. A connection lost while idle is attached again once.
    NativeCursor(Connection *connection, const QString &sql, const QVariantMap &params);
    ~NativeCursor();
    NativeCursor(const NativeCursor &) = delete;
    NativeCursor &operator=(const NativeCursor &) = delete;

    int columnCount() const { return int(m_columns.size()); }
    // The columns' names as the driver reports them (alias or field name).
    QStringList columnNames() const;
    // A column's type as rows in memory keep it (RowLayout).
    FieldType type(int column) const { return m_columns[size_t(column)].type; }

    // Moves to the next row. Nothing thrown and nothing of the connection touched, so a
    // thread that reads ahead may call it: a failed fetch is kept for raiseFailure().
    enum class Step { Row, End, Failed };
    Step step();
    // Closes the cursor and throws (DataError) the error that step() met. In the
    // connection's thread.
    [[noreturn]] void raiseFailure();
    bool isNull(int column) const;
    // The value of a column of the row reached.
    QVariant value(int column) const;

private:
    struct Column {
        QString name;
        FieldType type;
        short sqlType; // without the null flag
        short scale;
        short length;
        double unit; // of a scaled number: 10 to the power of its scale
    };
    void start(const QString &sql, const QVariantMap &params);
    [[noreturn]] void fail(const QString &what);
    void close();
    QVariant blob(const char *id) const;

    Connection *m_connection;
    unsigned int m_db = 0;
    unsigned int m_transaction = 0;
    unsigned int m_statement = 0;
    bool m_procedure = false; // EXECUTE PROCEDURE: its one row comes with the execution
    bool m_procedureRowRead = false;
    bool m_lost = false; // the last failure was the attachment lost
    QSqlError m_stepError; // the fetch that failed in step()
    mutable intptr_t m_status[20] = {};
    struct Free {
        void operator()(void *p) const { std::free(p); }
    };
    std::unique_ptr<void, Free> m_sqlda; // XSQLDA of the columns
    std::vector<Column> m_columns;
    QByteArray m_buffer; // the values of the row reached, where the descriptor points
    std::vector<short> m_nulls;
};
