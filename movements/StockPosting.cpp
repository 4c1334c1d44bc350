#include "StockPosting.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "StockEvents.h"
#include "Transaction.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRandomGenerator>
#include <QThread>
#include <functional>

namespace {

QVariant typedOrNull(const QVariant &v, QMetaType type)
{
    return v.isNull() || !v.isValid() ? QVariant(type) : v;
}

// The old values a write expects to find; NULL matches NULL.
const QStringList kOldValueConditions = {
    QStringLiteral("  AND PRODUTO IS NOT DISTINCT FROM :old_produto"),
    QStringLiteral("  AND QUANTIDADE IS NOT DISTINCT FROM :old_quantidade"),
    QStringLiteral("  AND TIPO IS NOT DISTINCT FROM :old_tipo"),
};

void bindOld(QVariantMap &params, const MovementEffect &before)
{
    params.insert(QStringLiteral("old_produto"), typedOrNull(before.product, QMetaType::fromType<int>()));
    params.insert(QStringLiteral("old_quantidade"), typedOrNull(before.quantity, QMetaType::fromType<double>()));
    params.insert(QStringLiteral("old_tipo"), typedOrNull(before.type, QMetaType::fromType<QString>()));
}

constexpr int kConflictRounds = 20;

const QString kReleaseReservation =
    QStringLiteral("DELETE FROM TRESERVA WHERE TABELA = 'TMOVIMENTACAO' AND CODIGO = :codigo");

// Raised inside the transaction to roll it back without retrying.
struct Refused {
    StockPosting::Result result;
};

} // namespace

double StockPosting::sign(const QString &type)
{
    if (type == QLatin1String("ENTRADA"))
        return 1;
    if (type == QLatin1String("SAIDA"))
        return -1;
    return 0;
}

std::vector<StockChange> StockPosting::changes(const std::optional<MovementEffect> &before,
                                               const std::optional<MovementEffect> &after)
{
    std::vector<StockChange> out;
    auto add = [&](const QVariant &product, double delta) {
        if (product.isNull() || !product.isValid() || delta == 0)
            return;
        for (StockChange &c : out)
            if (c.product.toInt() == product.toInt()) {
                c.delta += delta;
                return;
            }
        out.push_back({product, delta});
    };
    if (after)
        add(after->product, sign(after->type) * after->quantity.toDouble());
    if (before)
        add(before->product, -sign(before->type) * before->quantity.toDouble());
    std::erase_if(out, [](const StockChange &c) { return c.delta == 0; });
    return out;
}

std::optional<ProductFacts> StockPosting::product(const QVariant &code) const
{
    if (code.isNull() || !code.isValid())
        return std::nullopt;
    Query q(m_connection, {QStringLiteral("SELECT CODIGO, ESTOQUEATUAL, ESTOQUE_MINIMO, ESTOQUE_MAXIMO,"),
                           QStringLiteral("  PRECO_COMPRA, PRECO_VENDA, FORNECEDOR, DESCRICAO, UNIDADE"),
                           QStringLiteral("FROM TPRODUTO WHERE CODIGO = :codigo")});
    q.setParam(QStringLiteral("codigo"), code);
    QSqlQuery r = q.exec();
    if (!r.next())
        return std::nullopt;
    ProductFacts f;
    f.code = r.value(0);
    f.stock = r.value(1).toDouble();
    if (!r.value(2).isNull())
        f.minimum = r.value(2).toDouble();
    if (!r.value(3).isNull())
        f.maximum = r.value(3).toDouble();
    f.purchasePrice = r.value(4).toDouble();
    f.salePrice = r.value(5).toDouble();
    f.supplier = r.value(6);
    f.description = r.value(7).toString();
    f.unit = r.value(8).toString().trimmed();
    return f;
}

bool StockPosting::reserve(int code, const QString &type)
{
    try {
        Transaction::run(m_connection, [&](Transaction &t) {
            t.exec(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO) VALUES (:codigo, :tipo)"),
                   {{QStringLiteral("codigo"), code}, {QStringLiteral("tipo"), type}});
            // The database fills in the workstation's attachment and the transaction.
            t.exec(QStringLiteral("INSERT INTO TRESERVA (TABELA, CODIGO) VALUES ('TMOVIMENTACAO', :codigo)"),
                   {{QStringLiteral("codigo"), code}});
        });
    } catch (const DataError &) {
        Query taken(m_connection, {QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE CODIGO = :codigo")});
        taken.setParam(QStringLiteral("codigo"), code);
        if (taken.scalar().toInt() > 0)
            return false;
        throw;
    }
    return true;
}

StockPosting::Result StockPosting::write(const std::function<bool(Transaction &)> &movement,
                                         const std::vector<StockChange> &changes, bool productsMustExist)
{
    // The connection retries an update conflict a few times; a product that many
    // workstations post on at once may need more rounds, each after a longer pause.
    for (int round = 1;; ++round) {
        try {
            return writeOnce(movement, changes, productsMustExist);
        } catch (const DataError &e) {
            if (!Connection::isConflict(e) || round >= kConflictRounds)
                throw;
            QThread::msleep(20 * round + QRandomGenerator::global()->bounded(50));
        }
    }
}

StockPosting::Result StockPosting::writeOnce(const std::function<bool(Transaction &)> &movement,
                                             const std::vector<StockChange> &changes, bool productsMustExist)
{
    try {
        Transaction::run(m_connection, [&](Transaction &t) {
            t.onFinish([](bool committed) { if (committed) StockEvents::instance().notifyStockChanged(); });
            if (!movement(t))
                throw Refused{Result::MovementChanged};
            for (const StockChange &c : changes) {
                QSqlQuery q = t.exec(QStringLiteral("UPDATE TPRODUTO SET ESTOQUEATUAL = COALESCE(ESTOQUEATUAL, 0) + :delta "
                                                    "WHERE CODIGO = :produto"),
                                     {{QStringLiteral("delta"), c.delta}, {QStringLiteral("produto"), c.product}});
                if (q.numRowsAffected() != 1 && productsMustExist)
                    throw Refused{Result::ProductMissing};
            }
        });
    } catch (const Refused &r) {
        return r.result;
    }
    return Result::Written;
}

StockPosting::Result StockPosting::save(const QVariantMap &columns, const MovementEffect &before,
                                        const std::vector<StockChange> &changes, bool placeholder)
{
    QStringList sets;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        if (it.key() != QLatin1String("CODIGO"))
            sets << QStringLiteral("%1 = :%1").arg(it.key());
    QStringList sql{QStringLiteral("UPDATE TMOVIMENTACAO SET ") + sets.join(QStringLiteral(", ")),
                    QStringLiteral("WHERE CODIGO = :CODIGO")};
    sql += kOldValueConditions;
    return write(
        [&](Transaction &t) {
            QVariantMap params = columns;
            bindOld(params, before);
            if (t.exec(sql.join('\n'), params).numRowsAffected() != 1)
                return false;
            if (placeholder) // a placeholder no more
                t.exec(kReleaseReservation, {{QStringLiteral("codigo"), columns.value(QStringLiteral("CODIGO"))}});
            return true;
        },
        changes, true);
}

StockPosting::Result StockPosting::remove(const QVariant &code, const MovementEffect &before)
{
    QStringList sql{QStringLiteral("DELETE FROM TMOVIMENTACAO WHERE CODIGO = :codigo")};
    sql += kOldValueConditions;
    return write(
        [&](Transaction &t) {
            QVariantMap params{{QStringLiteral("codigo"), code}};
            bindOld(params, before);
            return t.exec(sql.join('\n'), params).numRowsAffected() == 1;
        },
        changes(before, std::nullopt), false);
}
