#pragma once
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class Connection;

// The rows of one table in the order of a text column, read through the engine one page
// at a time with keyset paging: each page starts after the last row read, on an index
// over (text, key), so a list over 100,000 rows costs what the pages on screen cost.
// Table and column names are the program's own, never typed text.
class KeyedPages {
public:
    KeyedPages(Connection *connection, QString table, QString keyColumn, QString textColumn, int pageSize = 200);

    int count() const { return int(m_rows.size()); }
    bool atEnd() const { return m_atEnd; }
    void fetchMore(); // the next page; nothing once at the end (throws DataError)
    void reset();     // forgets the rows read; the next fetch starts from the top

    QVariant key(int row) const { return m_rows[size_t(row)].key; }
    QString text(int row) const { return m_rows[size_t(row)].text; }
    int find(const QVariant &key) const; // among the rows read; -1 when not there
    // The text of the row with this key, read by key; nothing when there is none.
    std::optional<QString> textOf(const QVariant &key) const;

    // The condition for the rows after the row (text, key) in the order (text, key),
    // binding :texto and :chave (only :chave when the text is null).
    static QString after(const QString &textColumn, const QString &keyColumn, bool textNull);

private:
    struct Row {
        QVariant key;
        QString text;
        bool textNull;
    };
    Connection *m_connection;
    QString m_table, m_key, m_text;
    int m_pageSize;
    std::vector<Row> m_rows;
    bool m_atEnd = false;
};
