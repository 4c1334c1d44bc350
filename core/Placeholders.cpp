#include "Placeholders.h"
#include "Connection.h"
#include "DataError.h"
#include <QTimer>
#include <QSet>
#include <QSqlQuery>
#include <tuple>
#include <vector>

namespace {

const QString kTable = QStringLiteral("TRESERVA");

// Tables whose rows start as placeholders. The name read back from TRESERVA goes into
// SQL text, so only these are accepted.
bool isRegisterTable(const QString &table)
{
    static const QSet<QString> tables = {
        QStringLiteral("TGRUPO"),      QStringLiteral("TSUBGRUPO"),   QStringLiteral("CENTRO_CUSTO"),
        QStringLiteral("TEMPRESA"),    QStringLiteral("TPRODUTO"),    QStringLiteral("TCLIENTE"),
        QStringLiteral("TFORNECEDOR"), QStringLiteral("TMOVIMENTACAO")};
    return tables.contains(table);
}

} // namespace

PlaceholderReservations::PlaceholderReservations(Connection *connection)
    : m_command(connection, kTable), m_provider(connection, kTable), m_cache(QStringLiteral("TBRESERVA"))
{
    m_cache.setCommand(&m_command);
    m_cache.setProvider(&m_provider);
}

void PlaceholderReservations::reserve(const QString &table, int code)
{
    // Fresh rows: another workstation's reservations come and go.
    m_cache.close();
    m_cache.open();
    m_cache.insert();
    m_cache.fieldByName(QStringLiteral("TABELA"))->setValue(table);
    m_cache.fieldByName(QStringLiteral("CODIGO"))->setValue(code);
    m_cache.post(); // the attachment and the transaction are filled in by the database
}

void PlaceholderReservations::release(const QString &table, int code)
{
    // Read again: the database filled in the attachment and the transaction, and a delete
    // is addressed by the values the row holds there.
    m_cache.close();
    m_cache.open();
    if (m_cache.locate(QStringLiteral("TABELA;CODIGO"), {table, code}))
        m_cache.remove();
}

int PlaceholderReservations::cleanAbandoned(Connection *connection, int graceSeconds)
{
    int deleted = 0;
    connection->inTransaction([&] {
        deleted = 0;
        // Every workstation connects as the same database user, so each one sees the
        // others' attachments here; an embedded database has no other attachment at all.
        const QString gone = QStringLiteral("(CONEXAO IS NULL OR CONEXAO NOT IN (SELECT MON$ATTACHMENT_ID FROM "
                                            "MON$ATTACHMENTS))");
        Query(connection, {QStringLiteral("UPDATE TRESERVA SET SUSPEITA = CURRENT_TIMESTAMP"),
                           QStringLiteral("WHERE SUSPEITA IS NULL AND ") + gone})
            .exec();
        Query left(connection, {QStringLiteral("SELECT TABELA, CODIGO, VERSAO FROM TRESERVA"),
                                QStringLiteral("WHERE DATEADD(SECOND, CAST(:espera AS INTEGER), SUSPEITA) <= CURRENT_TIMESTAMP AND ") + gone});
        left.setParam(QStringLiteral("espera"), graceSeconds);
        std::vector<std::tuple<QString, int, QVariant>> abandoned;
        QSqlQuery q = left.exec();
        while (q.next())
            abandoned.emplace_back(q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2));
        q.finish();
        for (const auto &[table, code, version] : abandoned) {
            if (isRegisterTable(table)) {
                // A row changed since Novo wrote it (its record version moved on) is kept.
                Query row(connection, {QStringLiteral("DELETE FROM %1 WHERE CODIGO = :codigo").arg(table),
                                       QStringLiteral("AND RDB$RECORD_VERSION = :versao")});
                row.setParam(QStringLiteral("codigo"), code);
                row.setParam(QStringLiteral("versao"), version);
                deleted += row.exec().numRowsAffected();
            }
            Query reservation(connection,
                              {QStringLiteral("DELETE FROM TRESERVA WHERE TABELA = :tabela AND CODIGO = :codigo")});
            reservation.setParam(QStringLiteral("tabela"), table);
            reservation.setParam(QStringLiteral("codigo"), code);
            reservation.exec();
        }
    });
    return deleted;
}

int PlaceholderReservations::claim(Connection *connection)
{
    const QString session = QString::number(connection->sessionId());
    Query mark(connection,
               {QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'TARVELO_SESSAO', :sessao) FROM RDB$DATABASE")});
    mark.setParam(QStringLiteral("sessao"), session);
    mark.scalar();
    int claimed = 0;
    connection->inTransaction([&] {
        Query claim(connection, {QStringLiteral("UPDATE TRESERVA SET CONEXAO = CURRENT_CONNECTION, SUSPEITA = NULL"),
                                 QStringLiteral("WHERE SESSAO = :sessao AND CONEXAO IS DISTINCT FROM CURRENT_CONNECTION")});
        claim.setParam(QStringLiteral("sessao"), session);
        claimed = claim.exec().numRowsAffected();
    });
    return claimed;
}

void PlaceholderReservations::claimOnAttach(Connection *connection, QObject *owner)
{
    connection->setAttachHook([connection] {
        try {
            claim(connection);
        } catch (const DataError &) {
            // A database from before sessions gets its columns at start-up; a failure
            // here is met again, and told, by whatever the program does next.
        }
    });
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [connection] {
        try {
            // Reading is enough: a lost attachment is replaced, and the hook claims.
            Query(connection, {QStringLiteral("SELECT 1 FROM RDB$DATABASE")}).scalar();
        } catch (const DataError &) {
            // The server is still away: the next tick tries again, without a word.
        }
    });
    timer->start(kClaimIntervalSeconds * 1000);
}
