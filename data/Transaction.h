#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class Connection;
class NativeTransaction;
class TableCache;

// One database transaction, held by scope (RAII) and nestable.
//
//   Transaction::run(conn, [&](Transaction &t) {       // retries update conflicts
//       t.apply(*DM->TBMOVIMENTACAO);                   // a cache's pending changes
//       t.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL + :d WHERE CODIGO = :c",
//              {{"d", quantity}, {"c", product}});     // extra statements, bound values
//       photos.save(t);                                 // nested guards join this one
//   });
//
// or by hand:
//
//   Transaction t(conn);
//   ...                      // any DataError leaves the scope: everything rolls back
//   t.commit();              // only the outermost guard really commits
//
// The outermost guard begins and commits; an inner guard joins, and leaving it without
// commit() dooms the whole transaction (the outermost commit then rolls back and
// throws). Everything in one transaction must use its connection: apply() and
// require() refuse another one. Caches applied inside a guard keep their change logs
// until the outermost commit; a rollback brings them back in step with the database.
//
// Given a lock timeout, the outermost guard starts a NativeTransaction instead (READ
// COMMITTED, waiting at most that many seconds for a row another workstation holds);
// such a transaction takes statements through write() only.
class Transaction {
public:
    // Begins, or joins the open one; throws DataError.
    explicit Transaction(Connection *connection, std::optional<int> lockTimeoutSeconds = std::nullopt);
    ~Transaction();                               // without commit(): rolls back
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Connection *connection() const { return m_connection; }
    bool isOutermost() const { return m_outermost; }

    // Throws DataError when `other` is not this transaction's connection.
    void require(const Connection *other) const;

    // Runs one statement with named parameters (":name") inside the transaction.
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {});
    // Like exec(), and throws the "changed at another workstation" DataError when the
    // statement touched no row.
    void execOneRow(const QString &sql, const QVariantMap &params = {});
    // Runs a statement that returns no rows, in either kind of transaction; answers how
    // many rows it touched. With `returned`, the statement ends in RETURNING one integer
    // column, written there.
    int write(const QString &sql, const QVariantMap &params = {}, qint64 *returned = nullptr);
    // A SELECT of one row holding one integer (a count), in either kind of transaction;
    // it sees what this transaction wrote.
    qint64 integer(const QString &sql, const QVariantMap &params = {});

    // Writes a cache's pending changes through its provider inside this transaction.
    void apply(TableCache &cache);

    // Called once with the outcome when the outermost transaction ends.
    void onFinish(std::function<void(bool committed)> finisher);

    void commit(); // throws DataError; after a failed commit everything is rolled back

    // Runs `work` in a guard and commits. As the outermost transaction, an update
    // conflict rolls back and runs `work` again (a few times, after a short random
    // pause); inside another guard it simply joins. `work` must build its statements
    // afresh each time and touch nothing outside the database before the commit. A
    // transaction with a lock timeout is not repeated: it has waited already.
    static void run(Connection *connection, const std::function<void(Transaction &)> &work,
                    std::optional<int> lockTimeoutSeconds = std::nullopt);

private:
    void rollback(bool notify);
    void requireQt() const;

    Connection *m_connection;
    bool m_outermost = false;
    bool m_done = false;
    int m_generation = 0;
    std::unique_ptr<NativeTransaction> m_native; // the outermost guard's, when it has one
};
