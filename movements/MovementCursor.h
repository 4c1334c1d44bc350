#pragma once
#include <QString>
#include <QVariant>
#include <memory>

class Command;
class Connection;
class Query;
class TableCache;

// The movements of one type, walked by code without reading the history: the cache holds
// only the current movement, and each move (first, prior, next, last, or a code) is one
// keyed fetch on an index, so it costs the same with two thousand movements or two
// million. The cache reads through the cursor's own query while the cursor lives; the
// command it had before is given back afterwards.
class MovementCursor {
public:
    MovementCursor(TableCache *cache, Connection *connection, QString type = {});
    ~MovementCursor();
    MovementCursor(const MovementCursor &) = delete;
    MovementCursor &operator=(const MovementCursor &) = delete;

    void setType(const QString &type) { m_type = type; } // "ENTRADA", "SAIDA"; empty: both
    QString type() const { return m_type; }

    bool first();
    bool last();
    bool next();
    bool prior();
    // Loads the movement with this code when it is of the cursor's type; false keeps the
    // current one.
    bool locate(const QVariant &code);
    // Reads the current movement again (or empties the cache when it is gone).
    void reload();
    // Loads the movement this workstation has just written (Novo's placeholder, of the
    // cursor's type) without looking around it: nothing lies before or after it until
    // the next reload or locate, which only the browsing state needs.
    bool loadWritten(const QVariant &code);

    bool hasBefore() const { return m_hasBefore; }
    bool hasAfter() const { return m_hasAfter; }
    QVariant currentCode() const;

private:
    QVariant seek(const QString &condition, bool descending, const QVariant &from = {}) const;
    bool load(const QVariant &code, bool neighbours = true);
    void readNeighbours(const QVariant &code);
    QString typeCondition() const;

    TableCache *m_cache;
    Connection *m_connection;
    QString m_type;
    std::unique_ptr<Query> m_rowQuery;
    Command *m_previousCommand = nullptr;
    bool m_installed = false;
    bool m_hasBefore = false, m_hasAfter = false;
};
