#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "NativeParams.h"
#include "Transaction.h"
#include <QSqlError>
#include <QRegularExpression>

namespace {

bool isBlock(const QString &sql)
{
    static const QRegularExpression block(QStringLiteral("^\\s*EXECUTE\\s+BLOCK\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return block.match(sql).hasMatch();
}

bool isRead(const QString &sql)
{
    const QString t = sql.trimmed();
    if (isBlock(t)) {
        // A block that hands out rows only reads: no block here writes and returns rows.
        static const QRegularExpression returns(QStringLiteral("\\)\\s*RETURNS\\s*\\(|^\\s*EXECUTE\\s+BLOCK\\s+RETURNS\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        return returns.match(t).hasMatch();
    }
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
           || t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
}

const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    return placeholder;
}

} // namespace

QSqlQuery Command::execute()
{
    // A write on its own gets a transaction of ours: the driver's own commit, when it
    // fails, leaves the engine's transaction open with its locks and nothing to end it.
    if (!m_connection->isInTransaction() && !isRead(sql())) {
        Transaction t(m_connection);
        QSqlQuery q = execute();
        t.commit();
        return q;
    }
    for (int attempt = 0;; ++attempt) {
        m_connection->ensureOpen();
        QSqlQuery q(m_connection->database());
        q.setForwardOnly(true);
        if (q.prepare(statement())) {
            bind(q);
            if (q.exec())
                return q;
        }
        const QSqlError error = q.lastError();
        // An attachment dropped while idle (server restarted): reading again on a fresh
        // one is safe, outside a transaction.
        if (attempt == 0 && Connection::isConnectionLost(error) && !m_connection->isInTransaction()) {
            m_connection->failure(error);
            continue;
        }
        throw m_connection->failure(error);
    }
}

TableCommand::TableCommand(Connection *connection, QString table, QStringList columns)
    : Command(connection), m_table(std::move(table)), m_columns(std::move(columns))
{
}

QString TableCommand::sql() const
{
    const QString cols = m_columns.isEmpty() ? QStringLiteral("*") : m_columns.join(QStringLiteral(", "));
    return QStringLiteral("SELECT %1 FROM %2").arg(cols, m_table);
}

Query::Query(Connection *connection, QStringList lines) : Command(connection), m_lines(std::move(lines)) {}

void Query::setParam(const QString &name, const QVariant &value) { m_params[name.toLower()] = value; }

QVariant Query::param(const QString &name) const
{
    auto it = m_params.find(name.toLower());
    return it == m_params.end() ? QVariant() : it->second;
}

QVariant Query::valueOf(const QString &name) const
{
    auto v = m_params.find(name.toLower());
    if (v == m_params.end())
        throw DataError(QStringLiteral("Parâmetro '%1' sem valor.").arg(name));
    return v->second;
}

QString Query::statement() const { return positional().first; }

QVariantMap Query::boundValues() const
{
    QVariantMap values;
    for (auto it = placeholderPattern().globalMatch(sql()); it.hasNext();) {
        const QString name = it.next().captured(1);
        values.insert(name, valueOf(name));
    }
    return values;
}

std::pair<QString, QStringList> Query::positional() const
{
    if (!isBlock(sql()))
        return {sql(), {}};
    QStringList names;
    QString text = NativeParams::positional(sql(), &names);
    return {text, names};
}

void Query::bind(QSqlQuery &q)
{
    if (isBlock(sql())) {
        // The driver hands a block's text over as written (its body names the block's own
        // variables with a colon): the values of its parameter list go by position.
        for (const QString &name : positional().second)
            q.addBindValue(valueOf(name));
        return;
    }
    // The driver emulates named parameters; bind every placeholder found in the text.
    const QString text = sql();
    auto it = placeholderPattern().globalMatch(text);
    QSet<QString> seen;
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        q.bindValue(':' + name, valueOf(name));
    }
}

QSqlQuery Query::exec() { return execute(); }

QVariant Query::scalar()
{
    QSqlQuery q = execute();
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        throw connection()->failure(q.lastError());
    return {};
}
