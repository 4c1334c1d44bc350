#include "Transaction.h"
#include "Connection.h"
#include "DataError.h"
#include "NativeTransaction.h"
#include "Provider.h"
#include "TableCache.h"
#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

Transaction::Transaction(Connection *connection, std::optional<int> lockTimeoutSeconds) : m_connection(connection)
{
    if (m_connection->m_depth == 0) {
        m_connection->ensureOpen();
        if (lockTimeoutSeconds) {
            m_native = std::make_unique<NativeTransaction>(m_connection, *lockTimeoutSeconds);
            m_connection->m_native = m_native.get();
        } else {
            QSqlDatabase db = m_connection->database();
            if (!db.transaction())
                throw m_connection->failure(db.lastError());
        }
        m_outermost = true;
        m_connection->m_rollbackOnly = false;
        m_connection->m_finishers.clear();
    }
    ++m_connection->m_depth;
    m_generation = m_connection->m_generation;
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback(true);
}

void Transaction::require(const Connection *other) const
{
    if (other != m_connection)
        throw DataError(QStringLiteral("Gravação recusada: uma transação do banco \"%1\" recebeu uma alteração do "
                                       "banco \"%2\".")
                            .arg(m_connection->param(QStringLiteral("Database")),
                                 other ? other->param(QStringLiteral("Database")) : QString()));
}

void Transaction::requireQt() const
{
    if (m_connection->m_native)
        throw DataError(QStringLiteral("Gravação recusada: este comando não pode ser usado nesta transação."));
}

int Transaction::write(const QString &sql, const QVariantMap &params, qint64 *returned)
{
    if (m_connection->m_native)
        return m_connection->m_native->exec(sql, params, returned);
    QSqlQuery q = exec(sql, params);
    if (returned)
        *returned = q.next() ? q.value(0).toLongLong() : 0;
    return q.numRowsAffected();
}

qint64 Transaction::integer(const QString &sql, const QVariantMap &params)
{
    qint64 value = 0;
    write(sql, params, &value); // the engine runs a singleton SELECT as it runs RETURNING
    return value;
}

QSqlQuery Transaction::exec(const QString &sql, const QVariantMap &params)
{
    requireQt();
    QSqlQuery q(m_connection->database());
    if (!q.prepare(sql))
        throw m_connection->failure(q.lastError());
    // The driver emulates named parameters; every placeholder must have a value.
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QSet<QString> seen;
    for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        auto v = params.constFind(name);
        if (v == params.cend())
            throw DataError(QStringLiteral("Parâmetro '%1' sem valor.").arg(name));
        q.bindValue(':' + name, *v);
    }
    if (!q.exec())
        throw m_connection->failure(q.lastError());
    return q;
}

void Transaction::execOneRow(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = exec(sql, params);
    if (q.numRowsAffected() == 0)
        throw DataError::changedElsewhere();
}

void Transaction::apply(TableCache &cache)
{
    requireQt();
    cache.applyIn(*this);
}

void Transaction::onFinish(std::function<void(bool)> finisher)
{
    m_connection->m_finishers.push_back(std::move(finisher));
}

// The driver forgets its transaction when a commit fails, though the engine keeps it
// open, with its locks, until the attachment ends: every later write would meet them.
// Committed through the SQL statement instead, the driver keeps its handle, so a failed
// commit can still be rolled back; after a good one the driver's stale handle is dropped.
static bool commitQt(QSqlDatabase &db, QSqlError &error)
{
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            error = q.lastError();
            return false;
        }
    }
    db.rollback(); // the transaction has ended: this only clears the driver's handle
    return true;
}

static void finish(Connection *c, std::vector<std::function<void(bool)>> finishers, bool committed)
{
    for (auto &f : finishers)
        f(committed);
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (!m_outermost) {
        m_done = true;
        --m_connection->m_depth;
        return;
    }
    if (m_connection->m_generation != m_generation) {
        rollback(true);
        throw DataError(QStringLiteral("A conexão com o banco de dados foi perdida: nada foi gravado."),
                        Connection::kLostCode);
    }
    if (m_connection->m_rollbackOnly) {
        rollback(true);
        throw DataError(QStringLiteral("A gravação foi desfeita: uma das etapas falhou; nada foi gravado."));
    }
    if (m_native) {
        try {
            m_native->commit(); // rolled back when it fails
        } catch (const DataError &) {
            rollback(true);
            throw;
        }
        m_connection->m_native = nullptr;
    } else {
        QSqlDatabase db = m_connection->database();
        QSqlError error;
        if (!commitQt(db, error)) {
            rollback(true); // first: the failure may close the connection
            throw m_connection->failure(error);
        }
    }
    m_done = true;
    m_connection->m_depth = 0;
    finish(m_connection, std::exchange(m_connection->m_finishers, {}), true);
}

void Transaction::rollback(bool notify)
{
    if (m_done)
        return;
    m_done = true;
    if (m_outermost && m_native) {
        m_native->rollback();
        m_connection->m_native = nullptr;
    }
    if (m_connection->m_generation != m_generation) {
        // The attachment was dropped meanwhile: the engine already discarded the work.
        if (m_outermost && notify)
            finish(m_connection, std::exchange(m_connection->m_finishers, {}), false);
        return;
    }
    if (!m_outermost) {
        m_connection->m_rollbackOnly = true;
        --m_connection->m_depth;
        return;
    }
    if (!m_native) {
        QSqlDatabase db = m_connection->database();
        if (!db.rollback() && Connection::isConnectionLost(db.lastError()))
            m_connection->failure(db.lastError());
    }
    m_connection->m_depth = 0;
    auto finishers = std::exchange(m_connection->m_finishers, {});
    if (notify)
        finish(m_connection, std::move(finishers), false);
}

void Transaction::run(Connection *connection, const std::function<void(Transaction &)> &work,
                      std::optional<int> lockTimeoutSeconds)
{
    constexpr int kConflictRetries = 10;
    for (int attempt = 0;; ++attempt) {
        Transaction t(connection, lockTimeoutSeconds);
        if (!t.isOutermost()) {
            work(t);
            t.commit();
            return;
        }
        try {
            work(t);
            t.commit();
            return;
        } catch (const DataError &e) {
            // Rolled back, nothing was written: running the same work again is safe.
            // A transaction with a lock timeout has waited already: its caller decides.
            if (!Connection::isConflict(e) || attempt + 1 >= kConflictRetries || lockTimeoutSeconds)
                throw;
            t.rollback(false);
        }
        // Backing off more each time lets the other workstation's transaction end even on
        // a loaded machine (about 4 s in all before the conflict is told).
        QThread::msleep((5 + QRandomGenerator::global()->bounded(40)) << std::min(attempt, 4));
    }
}

