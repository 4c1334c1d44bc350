#include "KeyedPages.h"
#include "Command.h"
#include "NativeRead.h"

KeyedPages::KeyedPages(Connection *connection, QString table, QString keyColumn, QString textColumn, int pageSize)
    : m_connection(connection), m_table(std::move(table)), m_key(std::move(keyColumn)),
      m_text(std::move(textColumn)), m_pageSize(pageSize)
{
}

void KeyedPages::reset()
{
    m_rows.clear();
    m_atEnd = false;
}

void KeyedPages::fetchMore()
{
    if (m_atEnd)
        return;
    QString where;
    if (!m_rows.empty())
        where = QStringLiteral("WHERE ") + after(m_text, m_key, m_rows.back().textNull);
    Query q(m_connection, {QStringLiteral("SELECT %1, %2 FROM %3").arg(m_key, m_text, m_table), where,
                           QStringLiteral("ORDER BY %1, %2 ROWS %3").arg(m_text, m_key).arg(m_pageSize)});
    if (!m_rows.empty()) {
        q.setParam(QStringLiteral("chave"), m_rows.back().key);
        if (!m_rows.back().textNull)
            q.setParam(QStringLiteral("texto"), m_rows.back().text);
    }
    QSqlQuery r = q.execute();
    int read = 0;
    while (r.next()) {
        const QVariant text = r.value(1);
        m_rows.push_back({r.value(0), text.toString(), text.isNull()});
        ++read;
    }
    m_atEnd = read < m_pageSize;
}

// Ascending order puts empty texts first; after them the keyset runs on the text. The
// first condition starts the walk along the index at the last text read; the second,
// written with NOT so that the engine builds no index bitmap for it (that would read a
// range as large as the table), skips the rows of that text read already.
QString KeyedPages::after(const QString &textColumn, const QString &keyColumn, bool textNull)
{
    return (textNull ? QStringLiteral("NOT (%1 IS NULL AND %2 <= :chave)")
                     : QStringLiteral("%1 >= :texto AND NOT (%1 = :texto AND %2 <= :chave)"))
        .arg(textColumn, keyColumn);
}

int KeyedPages::find(const QVariant &key) const
{
    if (key.isNull())
        return -1;
    bool numeric = false;
    const qlonglong wanted = key.toLongLong(&numeric);
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const QVariant &k = m_rows[row].key;
        if (numeric ? k.toLongLong() == wanted : k.toString() == key.toString())
            return int(row);
    }
    return -1;
}

std::optional<QString> KeyedPages::textOf(const QVariant &key) const
{
    if (key.isNull() || !key.isValid())
        return std::nullopt;
    // The list's text for the chosen code, read each time a row is shown: in the
    // connection's standing read transaction, no transaction of its own.
    const auto r = NativeRead::rows(m_connection,
                                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :chave").arg(m_text, m_table, m_key),
                                    {{QStringLiteral("chave"), key}}, 1);
    if (r.empty())
        return std::nullopt;
    return r.front().front().toString();
}
