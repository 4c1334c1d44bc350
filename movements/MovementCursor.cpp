/*
 * Walks the TMOVIMENTACAO rows of one TIPO, or of every type when the type is empty, by CODIGO,
 * keeping only the current row in the shared TableCache. Each move first finds a target code with
 * one FIRST 1 query through NativeRead. Then load points the cache at the cursor's own one-row
 * query, refreshes or reopens it, and asks whether neighbours exist for hasBefore and hasAfter.
 * The cache's earlier command is saved at the first load and given back by the destructor.
 * currentCode reads the code back from the cache, so next, prior and reload start from whatever
 * the last load left there.
 */
#include "MovementCursor.h"
#include "Command.h"
#include "Connection.h"
#include "NativeRead.h"
#include "TableCache.h"
#include <QSqlQuery>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");

// One movement by its code; named after its table so the cache knows widths and keys.
class MovementRowQuery : public Query {
public:
    // The single parameter is bound by load before each open or refresh, and only load installs
    // the query in the cache.
    explicit MovementRowQuery(Connection *c)
        : Query(c, {QStringLiteral("SELECT * FROM TMOVIMENTACAO"), QStringLiteral("WHERE CODIGO = :codigo")})
    {
    }
    QString tableName() const override { return QStringLiteral("TMOVIMENTACAO"); }
    bool readsNatively() const override { return true; }
};

} // namespace

// Nothing is read or installed here: the cache keeps its own command until the first load.
MovementCursor::MovementCursor(TableCache *cache, Connection *connection, QString type)
    : m_cache(cache), m_connection(connection), m_type(std::move(type)),
      m_rowQuery(std::make_unique<MovementRowQuery>(connection))
{
}

MovementCursor::~MovementCursor()
{
    // The earlier command, which may be null, is restored only while this cursor's query is still
    // the cache's command; a command that replaced it since is left in place.
    if (m_installed && m_cache->command() == m_rowQuery.get())
        m_cache->setCommand(m_previousCommand);
}

QVariant MovementCursor::currentCode() const
{
    // An inactive or empty cache, as after load(-1), gives an invalid QVariant, which isNull
    // reports as null, so next and prior fall back to first and last.
    if (!m_cache->isActive() || m_cache->recordCount() <= 0)
        return {};
    return m_cache->fieldByName(kCodigo)->value();
}

QString MovementCursor::typeCondition() const
{
    return m_type.isEmpty() ? QString() : QStringLiteral("TIPO = :tipo");
}

// The first code past `from` in one direction, walking the (TIPO, CODIGO) index.
QVariant MovementCursor::seek(const QString &condition, bool descending, const QVariant &from) const
{
    QStringList where;
    if (!m_type.isEmpty())
        where << typeCondition();
    if (!condition.isEmpty())
        where << condition;
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    // Both %1 markers take the same direction, e.g. "ORDER BY TIPO DESC, CODIGO DESC"; with TIPO
    // fixed by the WHERE, ordering on it as well keeps to the index without changing the result.
    const QString order = m_type.isEmpty() ? QStringLiteral("ORDER BY CODIGO%1").arg(dir)
                                           : QStringLiteral("ORDER BY TIPO%1, CODIGO%1").arg(dir);
    QVariantMap params;
    if (!m_type.isEmpty())
        params.insert(QStringLiteral("tipo"), m_type);
    // first and last pass no condition and no code, so no :codigo appears in the statement or the
    // parameters.
    if (from.isValid())
        params.insert(QStringLiteral("codigo"), from);
    // Example: type SAIDA, descending, "CODIGO < :codigo", from 50 gives the highest SAIDA code
    // below 50; with no such row the result is null.
    return NativeRead::scalar(m_connection,
                              QStringLiteral("SELECT FIRST 1 CODIGO FROM TMOVIMENTACAO %1 %2")
                                  .arg(where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(" AND "), order),
                              params);
}

// The neighbour query is skipped, so hasBefore and hasAfter stay false.
bool MovementCursor::loadWritten(const QVariant &code) { return load(code, false); }

bool MovementCursor::load(const QVariant &code, bool neighbours)
{
    // A null or invalid code returns false without touching the cache.
    if (code.isNull() || !code.isValid())
        return false;
    // Installs the row query when the cursor never had it, or when another command has taken the
    // cache since; only the command from before the first install is remembered.
    if (!m_installed || m_cache->command() != m_rowQuery.get()) {
        if (!m_installed)
            m_previousCommand = m_cache->command();
        m_installed = true;
        // After this close the cache is inactive, so the branch below always reopens instead of
        // refreshing.
        m_cache->close();
        m_cache->setCommand(m_rowQuery.get());
    }
    // Bound before refresh or open so the fetch reads the new code.
    m_rowQuery->setParam(kCodigo, code);
    if (m_cache->isActive() && m_cache->state() == DataSetState::Browse) {
        m_cache->refresh(); // one row for another, without showing an empty window between
    } else {
        m_cache->close();
        m_cache->open();
    }
    const bool found = m_cache->recordCount() > 0;
    // Cleared on every load, so a failed load or loadWritten leaves both false.
    m_hasBefore = m_hasAfter = false;
    if (found && neighbours)
        readNeighbours(code);
    return found;
}

// Whether a movement of the type lies before and after `code`: both in one statement,
// each one keyed step on the index.
void MovementCursor::readNeighbours(const QVariant &code)
{
    // Example with type ENTRADA: side("antes", "<", " DESC") gives "(SELECT FIRST 1 CODIGO FROM
    // TMOVIMENTACAO WHERE TIPO = :tipo_antes AND CODIGO < :antes ORDER BY TIPO DESC, CODIGO
    // DESC)".
    auto side = [&](const char *name, const char *op, const char *dir) {
        const QString d = QString::fromLatin1(dir);
        const QString order = m_type.isEmpty() ? QStringLiteral("ORDER BY CODIGO%1").arg(d)
                                               : QStringLiteral("ORDER BY TIPO%1, CODIGO%1").arg(d);
        return QStringLiteral("(SELECT FIRST 1 CODIGO FROM TMOVIMENTACAO WHERE %1CODIGO %2 :%3 %4)")
            .arg(m_type.isEmpty() ? QString() : QStringLiteral("TIPO = :tipo_%1 AND ").arg(QString::fromLatin1(name)),
                 QString::fromLatin1(op), QString::fromLatin1(name), order);
    };
    QVariantMap params;
    // Each subquery has its own parameter names, so the same code and type are bound once per
    // side.
    for (const char *name : {"antes", "depois"}) {
        params.insert(QString::fromLatin1(name), code);
        if (!m_type.isEmpty())
            params.insert(QStringLiteral("tipo_") + QString::fromLatin1(name), m_type);
    }
    // RDB$DATABASE holds a single row, so both subqueries come back as one row of two columns,
    // NULL where no neighbour exists.
    const auto r = NativeRead::rows(
        m_connection,
        QStringLiteral("SELECT %1, %2 FROM RDB$DATABASE").arg(side("antes", "<", " DESC"), side("depois", ">", "")),
        params);
    if (!r.empty()) {
        m_hasBefore = !r[0][0].isNull();
        m_hasAfter = !r[0][1].isNull();
    }
}

bool MovementCursor::first()
{
    const QVariant code = seek({}, false);
    if (code.isNull()) {
        load(-1); // an empty cache with the movement columns
        return false;
    }
    return load(code);
}

bool MovementCursor::last()
{
    const QVariant code = seek({}, true);
    if (code.isNull()) {
        load(-1);
        return false;
    }
    return load(code);
}

bool MovementCursor::next()
{
    const QVariant from = currentCode();
    // With nothing loaded, next starts at the first movement.
    if (from.isNull())
        return first();
    const QVariant code = seek(QStringLiteral("CODIGO > :codigo"), false, from);
    // Past the last code the seek is null, the current movement stays loaded and false is
    // returned.
    return !code.isNull() && load(code);
}

bool MovementCursor::prior()
{
    const QVariant from = currentCode();
    // With nothing loaded, prior starts at the last movement.
    if (from.isNull())
        return last();
    const QVariant code = seek(QStringLiteral("CODIGO < :codigo"), true, from);
    return !code.isNull() && load(code);
}

bool MovementCursor::locate(const QVariant &code)
{
    if (code.isNull() || !code.isValid())
        return false;
    QStringList where{QStringLiteral("CODIGO = :codigo")};
    if (!m_type.isEmpty())
        where << typeCondition();
    QVariantMap params{{QStringLiteral("codigo"), code}};
    if (!m_type.isEmpty())
        params.insert(QStringLiteral("tipo"), m_type);
    // The code must exist and be of the cursor's type before anything is loaded, so a miss leaves
    // the cache as it was.
    if (NativeRead::scalar(m_connection,
                           QStringLiteral("SELECT CODIGO FROM TMOVIMENTACAO WHERE ") + where.join(" AND "), params)
            .isNull())
        return false;
    return load(code);
}

void MovementCursor::reload()
{
    const QVariant code = currentCode();
    // With nothing loaded there is nothing to read again.
    if (code.isNull())
        return;
    // When the row is gone, e.g. code 40 deleted while 41 exists, 41 is loaded. When neither side
    // has a movement, load of the null code does nothing and the cache stays empty from the failed
    // load.
    if (!load(code)) {
        // Gone (deleted here or elsewhere): the next one, else the one before.
        if (!seek(QStringLiteral("CODIGO > :codigo"), false, code).isNull())
            load(seek(QStringLiteral("CODIGO > :codigo"), false, code));
        else
            load(seek(QStringLiteral("CODIGO < :codigo"), true, code));
    }
}
