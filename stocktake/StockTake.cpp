/*
 * Keeps stock-takes in TINVENTARIO and their product lines in TINVENTARIO_ITEM. open records the
 * header and copies each product's book stock for a scope. setCount and addCount store counts
 * while the stock-take is ABERTO. differences compares counts with the book stock read when each
 * count was stored. post closes the stock-take and turns its differences into movements through
 * StockPosting. Writing methods run inside Transaction::run and reset their output at the start of
 * the lambda, since a conflict runs it again. Reads use one Transaction so their statements share
 * a snapshot.
 */
#include "StockTake.h"
#include "Connection.h"
#include "DataError.h"
#include "Formats.h"
#include "StockPosting.h"
#include "Transaction.h"
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <map>

namespace {

const QString kAberto = QStringLiteral("ABERTO");
const QString kEfetivado = QStringLiteral("EFETIVADO");

// A key taken by another workstation between this transaction's snapshot and its
// insert: run the whole transaction again, as for an update conflict.
QSqlQuery insertOrConflict(Transaction &t, const QString &sql, const QVariantMap &params)
{
    try {
        return t.exec(sql, params);
    } catch (const DataError &e) {
        // The key violation is recognised by the text of the database's message and rethrown with
        // Connection::kConflictCode so the whole transaction runs again; any other error passes
        // through unchanged.
        if (e.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY")))
            throw DataError(e.message(), Connection::kConflictCode);
        throw;
    }
}

int nextCode(Transaction &t, const QString &table)
{
    // The highest code plus one, or 1 for an empty table. Two workstations can read the same
    // value, which is why inserts using it go through insertOrConflict.
    QSqlQuery q = t.exec(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM ") + table);
    q.next();
    return q.value(0).toInt();
}

QString scopeCondition(const StockTakeScope &scope, QVariantMap &params)
{
    // Returns a condition over the product alias P and adds its parameters to params. open reuses
    // the same text and parameters for the count, the busy check and the item copy, so all three
    // see the same products.
    switch (scope.kind) {
    case StockTakeScope::All:
        return QStringLiteral("1 = 1");
    case StockTakeScope::Group:
    case StockTakeScope::Subgroup:
    case StockTakeScope::Supplier: {
        // Indexed by the kind itself, so Group, Subgroup and Supplier must keep the values 1, 2
        // and 3.
        static const char *const columns[] = {"", "GRUPO", "SUBGRUPO", "FORNECEDOR"};
        params.insert(QStringLiteral("codigo"), scope.code);
        return QStringLiteral("P.%1 = :codigo").arg(QLatin1String(columns[scope.kind]));
    }
    case StockTakeScope::Shelf: {
        // A shelf scope always leaves out products without a position, and an empty bound is open.
        // For example, from A10 with no upper bound gives POS_PRATELEIRA IS NOT NULL AND
        // POS_PRATELEIRA >= :de.
        QStringList c{QStringLiteral("P.POS_PRATELEIRA IS NOT NULL")};
        if (!scope.shelfFrom.isEmpty()) {
            c << QStringLiteral("P.POS_PRATELEIRA >= :de");
            params.insert(QStringLiteral("de"), scope.shelfFrom);
        }
        if (!scope.shelfTo.isEmpty()) {
            c << QStringLiteral("P.POS_PRATELEIRA <= :ate");
            params.insert(QStringLiteral("ate"), scope.shelfTo);
        }
        return c.join(QStringLiteral(" AND "));
    }
    }
    // Only a kind outside the enum gets here; the condition matches no product, so open finds none
    // and writes nothing.
    return QStringLiteral("1 = 0");
}

StockTakeHeader headerFrom(const QSqlQuery &q)
{
    StockTakeHeader h;
    h.number = q.value(0).toInt();
    h.date = q.value(1).toDate();
    h.time = q.value(2).toTime();
    h.user = q.value(3).toString();
    h.selection = q.value(4).toString();
    // Any SITUACAO other than EFETIVADO, null included, reads as open.
    h.closed = q.value(5).toString() == kEfetivado;
    h.closedDate = q.value(6).toDate();
    h.closedTime = q.value(7).toTime();
    h.closedBy = q.value(8).toString();
    return h;
}

// A stock-take's rows read once, forward: nothing kept for going back over 100,000 rows.
QSqlQuery readForward(Connection *c, const QString &sql, int number)
{
    QSqlQuery q(c->database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw c->failure(q.lastError());
    // Only :inventario is bound, so any statement passed here must use that one parameter.
    q.bindValue(QStringLiteral(":inventario"), number);
    if (!q.exec())
        throw c->failure(q.lastError());
    return q;
}

// Ends with FROM TINVENTARIO, so callers append only their WHERE or ORDER BY; the column order
// matches headerFrom's indexes 0 to 8.
const QString kHeaderColumns = QStringLiteral("CODIGO, DATA, HORARIO, USUARIO, SELECAO, SITUACAO, DATA_EFETIVACAO, "
                                              "HORARIO_EFETIVACAO, USUARIO_EFETIVACAO FROM TINVENTARIO");

} // namespace

QString StockTakeScope::description() const
{
    switch (kind) {
    case All:
        return QStringLiteral("Todos os produtos");
    case Group:
        return QStringLiteral("Grupo: ") + name;
    case Subgroup:
        return QStringLiteral("Subgrupo: ") + name;
    case Supplier:
        return QStringLiteral("Fornecedor: ") + name;
    case Shelf:
        // Both bounds empty, only an upper one, only a lower one, or both; for example, from A10
        // alone reads "Posição na prateleira: a partir de A10".
        if (shelfFrom.isEmpty() && shelfTo.isEmpty())
            return QStringLiteral("Posição na prateleira: todas");
        if (shelfTo.isEmpty())
            return QStringLiteral("Posição na prateleira: a partir de %1").arg(shelfFrom);
        if (shelfFrom.isEmpty())
            return QStringLiteral("Posição na prateleira: até %1").arg(shelfTo);
        return QStringLiteral("Posição na prateleira: %1 a %2").arg(shelfFrom, shelfTo);
    }
    return {};
}

QString StockTakeHeader::title() const
{
    return QStringLiteral("Nº %1 - %2 %3 - %4 - %5")
        .arg(number)
        .arg(Formats::date(date), Formats::shortTime(time), selection,
             closed ? QStringLiteral("Efetivado") : QStringLiteral("Aberto"));
}

StockTake::Opened StockTake::open(const StockTakeScope &scope, const QString &login) const
{
    Opened out;
    Transaction::run(m_connection, [&](Transaction &t) {
        // Reset first because a conflict makes Transaction::run call the lambda again.
        out = {};
        QVariantMap params;
        const QString where = scopeCondition(scope, params);
        QSqlQuery count = t.exec(QStringLiteral("SELECT COUNT(*) FROM TPRODUTO P WHERE ") + where, params);
        count.next();
        out.products = count.value(0).toInt();
        // No product in scope: returns before anything is written, with products at 0.
        if (out.products == 0)
            return;
        // A product may belong to only one open stock-take. This counts the scope's products
        // already listed in any ABERTO stock-take, with the lowest such number, and stops without
        // writing if there are any.
        QSqlQuery busy = t.exec(QStringLiteral("SELECT COUNT(*), MIN(I.INVENTARIO) FROM TINVENTARIO_ITEM I\n"
                                               "JOIN TINVENTARIO T ON T.CODIGO = I.INVENTARIO AND T.SITUACAO = 'ABERTO'\n"
                                               "JOIN TPRODUTO P ON P.CODIGO = I.PRODUTO\n"
                                               "WHERE ") + where,
                                params);
        busy.next();
        out.busy = busy.value(0).toInt();
        out.busyIn = busy.value(1).toInt();
        if (out.busy > 0)
            return;
        const int number = nextCode(t, QStringLiteral("TINVENTARIO"));
        const QDateTime now = QDateTime::currentDateTime();
        // The number comes from MAX+1 in this snapshot, so a workstation that took it meanwhile
        // causes a rerun through insertOrConflict. The login is upper-cased and cut to 20
        // characters, the scope description to 120, and the time is kept to the second.
        insertOrConflict(t,
                         QStringLiteral("INSERT INTO TINVENTARIO (CODIGO, DATA, HORARIO, USUARIO, SELECAO, SITUACAO) "
                                        "VALUES (:codigo, :data, :horario, :usuario, :selecao, 'ABERTO')"),
                         {{QStringLiteral("codigo"), number},
                          {QStringLiteral("data"), now.date()},
                          {QStringLiteral("horario"), QTime(now.time().hour(), now.time().minute(), now.time().second())},
                          {QStringLiteral("usuario"), login.toUpper().left(20)},
                          {QStringLiteral("selecao"), scope.description().left(120)}});
        // The item copy reuses the scope's condition plus :inventario, so it takes exactly the
        // products just counted and found not busy.
        params.insert(QStringLiteral("inventario"), number);
        // The book stock of every product at this moment, copied by the database.
        t.exec(QStringLiteral("INSERT INTO TINVENTARIO_ITEM (INVENTARIO, PRODUTO, ESTOQUE_ABERTURA)\n"
                              "SELECT :inventario, P.CODIGO, COALESCE(P.ESTOQUEATUAL, 0) FROM TPRODUTO P WHERE ") +
                   where,
               params);
        // Set only once both inserts have run; the early returns leave it as reset.
        out.number = number;
    });
    return out;
}

bool StockTake::remove(int number) const
{
    bool removed = false;
    Transaction::run(m_connection, [&](Transaction &t) {
        // Only an ABERTO stock-take is deleted; a closed or unknown number affects no row and
        // gives false.
        removed = t.exec(QStringLiteral("DELETE FROM TINVENTARIO WHERE CODIGO = :codigo AND SITUACAO = 'ABERTO'"),
                         {{QStringLiteral("codigo"), number}})
                      .numRowsAffected() == 1;
    });
    return removed;
}

std::vector<StockTakeHeader> StockTake::list() const
{
    std::vector<StockTakeHeader> out;
    Transaction t(m_connection);
    QSqlQuery q = t.exec(QStringLiteral("SELECT ") + kHeaderColumns + QStringLiteral(" ORDER BY CODIGO DESC"));
    while (q.next())
        out.push_back(headerFrom(q));
    t.commit();
    return out;
}

std::optional<StockTakeHeader> StockTake::header(int number) const
{
    std::optional<StockTakeHeader> out;
    Transaction t(m_connection);
    QSqlQuery q = t.exec(QStringLiteral("SELECT ") + kHeaderColumns + QStringLiteral(" WHERE CODIGO = :codigo"),
                         {{QStringLiteral("codigo"), number}});
    // An unknown number gives an empty optional.
    if (q.next())
        out = headerFrom(q);
    t.commit();
    return out;
}

QString StockTake::itemsSql()
{
    // Sorted for walking the shelves: by position with unplaced products last, then description,
    // then code, so equal names keep a fixed order.
    return QStringLiteral("SELECT I.PRODUTO, P.CODIGOBARRAS, P.DESCRICAO, P.UNIDADE, P.POS_PRATELEIRA, I.CONTADO\n"
                          "FROM TINVENTARIO_ITEM I JOIN TPRODUTO P ON P.CODIGO = I.PRODUTO\n"
                          "WHERE I.INVENTARIO = :inventario\n"
                          "ORDER BY P.POS_PRATELEIRA NULLS LAST, P.DESCRICAO, P.CODIGO");
}

std::vector<StockTakeItem> StockTake::items(int number) const
{
    std::vector<StockTakeItem> out;
    Transaction t(m_connection);
    QSqlQuery q = readForward(m_connection, itemsSql(), number);
    while (q.next()) {
        StockTakeItem i;
        i.product = q.value(0).toInt();
        i.barcode = q.value(1).toString();
        i.description = q.value(2).toString();
        i.unit = q.value(3).toString();
        i.shelf = q.value(4).toString();
        // Kept as a QVariant so an item never counted (null) stays distinct from a count of 0.
        i.counted = q.value(5);
        out.push_back(std::move(i));
    }
    t.commit();
    return out;
}

// Stores the given SQL expression as the new CONTADO, and the expression may use :valor and the
// item's columns through alias I. The update matches only while the stock-take is ABERTO and the
// product is one of its items. RETURNING gives back the stored count and the book stock read in
// that same statement.
std::optional<StockTake::Stored> StockTake::writeCount(int number, int product, const QString &expression,
                                                       const QVariant &value, const QString &login) const
{
    std::optional<Stored> out;
    Transaction::run(m_connection, [&](Transaction &t) {
        out.reset();
        // The book stock is read by the same statement that stores the count.
        QSqlQuery q = t.exec(
            QStringLiteral("UPDATE TINVENTARIO_ITEM I SET CONTADO = %1,\n"
                           "  ESTOQUE_CONTAGEM = (SELECT COALESCE(P.ESTOQUEATUAL, 0) FROM TPRODUTO P "
                           "WHERE P.CODIGO = I.PRODUTO),\n"
                           "  MOMENTO_CONTAGEM = CURRENT_TIMESTAMP, USUARIO_CONTAGEM = :usuario\n"
                           "WHERE I.INVENTARIO = :inventario AND I.PRODUTO = :produto\n"
                           "  AND EXISTS (SELECT 1 FROM TINVENTARIO T WHERE T.CODIGO = I.INVENTARIO "
                           "AND T.SITUACAO = 'ABERTO')\n"
                           "RETURNING CONTADO, ESTOQUE_CONTAGEM")
                .arg(expression),
            {{QStringLiteral("valor"), value},
             {QStringLiteral("usuario"), login.toUpper().left(20)},
             {QStringLiteral("inventario"), number},
             {QStringLiteral("produto"), product}});
        // No row means the stock-take is closed or the product is not in it; the result is then
        // empty and nothing was written.
        if (q.numRowsAffected() == 1 && q.next())
            out = Stored{q.value(0), q.value(1).toDouble()};
    });
    return out;
}

std::optional<StockTake::Stored> StockTake::setCount(int number, int product, const QVariant &counted,
                                                     const QString &login) const
{
    // A null count is bound as a null double, which puts the item back to not counted; any other
    // value is stored as a double.
    const QVariant value = counted.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(counted.toDouble());
    return writeCount(number, product, QStringLiteral(":valor"), value, login);
}

// For example, with CONTADO null a scan of 2 stores 2, and a later scan of 3 stores 5.
std::optional<StockTake::Stored> StockTake::addCount(int number, int product, double quantity,
                                                     const QString &login) const
{
    // Relative: two workstations scanning the same product both count.
    return writeCount(number, product, QStringLiteral("COALESCE(I.CONTADO, 0) + :valor"), quantity, login);
}

// Lists only counted items whose difference exceeds kTolerance. For example, counted 8 against a
// book stock of 10 gives -2 while open; once closed, the stored AJUSTE is shown instead.
QString StockTake::differencesSql()
{
    // A closed stock-take shows what was posted (AJUSTE); an open one what would be.
    return QStringLiteral("SELECT I.PRODUTO, P.DESCRICAO, P.UNIDADE, I.CONTADO, I.ESTOQUE_CONTAGEM,\n"
                          "       COALESCE(I.AJUSTE, I.CONTADO - I.ESTOQUE_CONTAGEM), COALESCE(P.PRECO_COMPRA, 0)\n"
                          "FROM TINVENTARIO_ITEM I JOIN TPRODUTO P ON P.CODIGO = I.PRODUTO\n"
                          "WHERE I.INVENTARIO = :inventario AND I.CONTADO IS NOT NULL\n"
                          "  AND ABS(COALESCE(I.AJUSTE, I.CONTADO - I.ESTOQUE_CONTAGEM)) > %1\n"
                          "ORDER BY P.POS_PRATELEIRA NULLS LAST, P.DESCRICAO, P.CODIGO")
        .arg(QString::number(kTolerance, 'f', 9));
}

StockTakeDifferences StockTake::differences(int number) const
{
    StockTakeDifferences out;
    // One snapshot for the list and the counts below it.
    Transaction t(m_connection);
    {
        QSqlQuery q = readForward(m_connection, differencesSql(), number);
        while (q.next()) {
            StockTakeDifference d;
            d.product = q.value(0).toInt();
            d.description = q.value(1).toString();
            d.unit = q.value(2).toString();
            d.counted = q.value(3).toDouble();
            d.book = q.value(4).toDouble();
            d.difference = q.value(5).toDouble();
            d.price = q.value(6).toDouble();
            // Every row here differs from zero by more than kTolerance, so any row that is not a
            // gain is a loss.
            if (d.difference > 0) {
                ++out.gains;
                out.gainsValue += d.value();
            } else {
                ++out.losses;
                out.lossesValue -= d.value();
            }
            out.rows.push_back(std::move(d));
        }
    }
    // Read in the same transaction as the list, so products and counted agree with the rows;
    // COUNT(CONTADO) skips items never counted.
    QSqlQuery c = t.exec(QStringLiteral("SELECT COUNT(*), COUNT(CONTADO) FROM TINVENTARIO_ITEM WHERE INVENTARIO = :i"),
                         {{QStringLiteral("i"), number}});
    c.next();
    out.products = c.value(0).toInt();
    out.counted = c.value(1).toInt();
    t.commit();
    return out;
}

StockTake::PostResult StockTake::post(int number, const StockTakeDifferences &seen, const QString &login,
                                      std::vector<int> *movements) const
{
    PostResult result = PostResult::Posted;
    // The differences the user saw, by product; posting goes ahead only if the database's
    // adjustments match them one for one.
    std::map<int, double> expected;
    for (const StockTakeDifference &d : seen.rows)
        expected[d.product] = d.difference;

    StockPosting posting(m_connection);
    const StockPosting::Result written = posting.postNew(
        [&](Transaction &t) -> StockPosting::NewMovements {
            // Reset on each call of the callback, so an outcome from an earlier call does not
            // carry over.
            result = PostResult::Posted;
            const QDateTime now = QDateTime::currentDateTime();
            const QDate today = now.date();
            const QTime time(now.time().hour(), now.time().minute(), now.time().second());
            // Closing first: a second Efetivar, here or at another workstation, finds it closed.
            if (t.exec(QStringLiteral("UPDATE TINVENTARIO SET SITUACAO = 'EFETIVADO', DATA_EFETIVACAO = :data, "
                                      "HORARIO_EFETIVACAO = :horario, USUARIO_EFETIVACAO = :usuario\n"
                                      "WHERE CODIGO = :codigo AND SITUACAO = 'ABERTO'"),
                       {{QStringLiteral("data"), today},
                        {QStringLiteral("horario"), time},
                        {QStringLiteral("usuario"), login.toUpper().left(20)},
                        {QStringLiteral("codigo"), number}})
                    .numRowsAffected() != 1) {
                // result keeps this reason, and because it is no longer Posted the check after
                // postNew leaves it as it is.
                result = PostResult::AlreadyClosed;
                return std::nullopt;
            }
            // Every item is written, so a count being changed at another workstation meets
            // this transaction as an update conflict instead of being lost after closing.
            t.exec(QStringLiteral("UPDATE TINVENTARIO_ITEM SET AJUSTE = IIF(CONTADO IS NULL, NULL,\n"
                                  "  IIF(ABS(CONTADO - ESTOQUE_CONTAGEM) <= %1, 0, CONTADO - ESTOQUE_CONTAGEM))\n"
                                  "WHERE INVENTARIO = :codigo")
                       .arg(QString::number(kTolerance, 'f', 9)),
                   {{QStringLiteral("codigo"), number}});
            // AJUSTE is null for items never counted and 0 within kTolerance, so only real
            // adjustments are read, in product order. For example, counted 8 and book 10 give
            // AJUSTE -2, posted as a SAIDA of 2.
            QSqlQuery q = t.exec(QStringLiteral("SELECT I.PRODUTO, I.AJUSTE, COALESCE(P.PRECO_COMPRA, 0)\n"
                                                "FROM TINVENTARIO_ITEM I JOIN TPRODUTO P ON P.CODIGO = I.PRODUTO\n"
                                                "WHERE I.INVENTARIO = :codigo AND I.AJUSTE <> 0 ORDER BY I.PRODUTO"),
                                 {{QStringLiteral("codigo"), number}});
            std::vector<QVariantMap> out;
            QVariant centro;
            const QVariant nota = note(number);
            while (q.next()) {
                const int product = q.value(0).toInt();
                const double adjustment = q.value(1).toDouble();
                const auto e = expected.find(product);
                // A product the user did not see, or an adjustment that moved by more than
                // kTolerance since differences was read, stops the posting.
                if (e == expected.end() || std::abs(e->second - adjustment) > kTolerance) {
                    result = PostResult::CountsChanged;
                    return std::nullopt;
                }
                const double quantity = std::abs(adjustment), price = q.value(2).toDouble();
                // Date, time and the note(number) value are the same for every movement of one
                // posting.
                out.push_back({{QStringLiteral("PRODUTO"), product},
                               {QStringLiteral("TIPO"), adjustment > 0 ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA")},
                               {QStringLiteral("QUANTIDADE"), quantity},
                               {QStringLiteral("PRECO_UNITARIO"), price},
                               {QStringLiteral("PRECO_TOTAL"), Formats::cents(price * quantity)},
                               {QStringLiteral("DATA"), today},
                               {QStringLiteral("HORARIO"), time},
                               {QStringLiteral("NOTA_COMPRA"), nota}});
            }
            // Every difference shown must come back; fewer rows mean some count dropped to within
            // tolerance or to null meanwhile.
            if (out.size() != expected.size()) {
                result = PostResult::CountsChanged;
                return std::nullopt;
            }
            if (!out.empty()) {
                // The cost centre named kCostCentre is looked up by description and created with
                // the next code if missing. This happens only when there is something to post, and
                // a concurrent creation of the same code reruns through insertOrConflict.
                QSqlQuery c = t.exec(QStringLiteral("SELECT MIN(CODIGO) FROM CENTRO_CUSTO WHERE DESCRICAO = :d"),
                                     {{QStringLiteral("d"), kCostCentre}});
                c.next();
                centro = c.value(0);
                if (centro.isNull()) {
                    centro = nextCode(t, QStringLiteral("CENTRO_CUSTO"));
                    insertOrConflict(t, QStringLiteral("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (:c, :d)"),
                                     {{QStringLiteral("c"), centro}, {QStringLiteral("d"), kCostCentre}});
                }
                for (QVariantMap &m : out)
                    m.insert(QStringLiteral("CENTRO_CUSTO"), centro);
            }
            return out;
        },
        movements);
    // A postNew that did not write while result still says Posted is reported as CountsChanged; a
    // reason the callback set itself stands.
    if (written != StockPosting::Result::Written && result == PostResult::Posted)
        result = PostResult::CountsChanged; // a product vanished meanwhile
    return result;
}
