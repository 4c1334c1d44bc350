#include "StockPosting.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "NativeRead.h"
#include "StockEvents.h"
#include "Transaction.h"
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>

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

const QString kReserve = QStringLiteral("INSERT INTO TRESERVA (TABELA, CODIGO) VALUES ('TMOVIMENTACAO', :codigo)");
const QString kReleaseReservation =
    QStringLiteral("DELETE FROM TRESERVA WHERE TABELA = 'TMOVIMENTACAO' AND CODIGO = :codigo");

constexpr int kQuickConflictRounds = 10;

// Up to this many products a posting looks up whether each crossed its minimum.
constexpr size_t kProductsCheckedOneByOne = 8;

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
    const auto rows = NativeRead::rows(m_connection,
                                       QStringLiteral("SELECT CODIGO, ESTOQUEATUAL, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, "
                                                      "PRECO_COMPRA, PRECO_VENDA, FORNECEDOR, DESCRICAO, UNIDADE "
                                                      "FROM TPRODUTO WHERE CODIGO = :codigo"),
                                       {{QStringLiteral("codigo"), code}});
    if (rows.empty())
        return std::nullopt;
    const NativeRead::Row &r = rows.front();
    ProductFacts f;
    f.code = r[0];
    f.stock = r[1].toDouble();
    if (!r[2].isNull())
        f.minimum = r[2].toDouble();
    if (!r[3].isNull())
        f.maximum = r[3].toDouble();
    f.purchasePrice = r[4].toDouble();
    f.salePrice = r[5].toDouble();
    f.supplier = r[6];
    f.description = r[7].toString();
    f.unit = r[8].toString().trimmed();
    return f;
}

bool StockPosting::reserve(int code, const QString &type) { return placeholder(code, code, type).has_value(); }

std::optional<int> StockPosting::reserveNext(int atLeast, const QString &type)
{
    return placeholder(std::nullopt, atLeast, type);
}

std::optional<int> StockPosting::placeholder(std::optional<int> given, int atLeast, const QString &type)
{
    if (!given)
        return nextPlaceholder(atLeast, type);
    const int code = *given;
    try {
        Transaction::run(m_connection, [&](Transaction &t) {
            t.write(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO) VALUES (:codigo, :tipo)"),
                   {{QStringLiteral("codigo"), code}, {QStringLiteral("tipo"), type}});
            // The database fills in the workstation's attachment and the transaction.
            t.write(kReserve, {{QStringLiteral("codigo"), code}});
        });
    } catch (const DataError &) {
        Query taken(m_connection, {QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE CODIGO = :codigo")});
        taken.setParam(QStringLiteral("codigo"), code);
        if (taken.scalar().toInt() > 0)
            return std::nullopt;
        throw;
    }
    return code;
}

// The next code is read by the insert itself, READ COMMITTED: it sees every movement
// committed so far, and Novo costs one transaction. Another workstation's Novo of the
// same code, not yet committed, is waited for at most the lock timeout.
std::optional<int> StockPosting::nextPlaceholder(int atLeast, const QString &type)
{
    qint64 code = 0;
    try {
        Transaction::run(
            m_connection,
            [&](Transaction &t) {
                t.write(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO) VALUES ("
                                       "(SELECT MAXVALUE(COALESCE(MAX(CODIGO), 0) + 1, :minimo) FROM TMOVIMENTACAO), "
                                       ":tipo) RETURNING CODIGO"),
                        {{QStringLiteral("minimo"), atLeast}, {QStringLiteral("tipo"), type}}, &code);
                t.write(kReserve, {{QStringLiteral("codigo"), code}});
            },
            kLockTimeoutSeconds);
    } catch (const DataError &e) {
        // Taken by another workstation meanwhile (or still held by it): the next one.
        if (e.nativeCode() == Connection::kLockTimeoutCode || Connection::isConflict(e)
            || e.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY")))
            return std::nullopt;
        throw;
    }
    return int(code);
}

StockPosting::Result StockPosting::write(const std::function<bool(Transaction &)> &movement,
                                         const std::vector<StockChange> &changes, bool productsMustExist)
{
    return write(
        [&](Transaction &, std::vector<StockChange> &out) {
            out = changes;
            return true;
        },
        productsMustExist, kLockTimeoutSeconds, movement);
}

StockPosting::Result StockPosting::write(const Work &work, bool productsMustExist, std::optional<int> lockTimeout,
                                         const std::function<bool(Transaction &)> &movement)
{
    // A row another workstation holds is waited for and then written on its latest value,
    // so workstations posting at once simply queue. Waiting ends only when the holder
    // keeps the row past the lock timeout (the engine reports it as a lock time-out or as
    // an update conflict): nothing was written, and the user is asked to try again.
    QElapsedTimer waited;
    waited.start();
    for (int round = 1;; ++round) {
        try {
            return writeOnce(work, productsMustExist, lockTimeout, movement);
        } catch (const DataError &e) {
            if (e.nativeCode() == Connection::kLockTimeoutCode)
                return Result::ProductBusy;
            if (!Connection::isConflict(e))
                throw;
            // A conflict after waiting out the timeout is the held row; a quick one (the
            // engine meeting two writers at the same instant) is tried again at once.
            if (waited.elapsed() >= kLockTimeoutSeconds * 800 || round >= kQuickConflictRounds)
                return Result::ProductBusy;
            QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
        }
    }
}

StockPosting::Result StockPosting::writeOnce(const Work &work, bool productsMustExist, std::optional<int> lockTimeout,
                                             const std::function<bool(Transaction &)> &movement)
{
    try {
        Transaction::run(
            m_connection,
            [&](Transaction &t) {
                // A product taken across its minimum has the products below it counted
                // last, before the commit, so the low-stock alert needs no transaction of
                // its own; a posting that takes none across tells the alert nothing. Inside
                // a caller's guard that may write more afterwards, the alert counts after
                // the commit instead.
                auto belowMinimum = std::make_shared<std::optional<int>>();
                t.onFinish([belowMinimum](bool committed) {
                    if (committed && belowMinimum->has_value())
                        StockEvents::instance().notifyBelowMinimumChanged(**belowMinimum);
                });
                std::vector<StockChange> changes;
                if (!work(t, changes) || (movement && !movement(t)))
                    throw Refused{Result::MovementChanged};
                // Products are changed in code order, so two postings never wait for each other.
                std::sort(changes.begin(), changes.end(), [](const StockChange &a, const StockChange &b) {
                    return a.product.toInt() < b.product.toInt();
                });
                // Each product's side of its minimum looked up before and after its change:
                // a key each. A posting of many products is counted whole instead.
                const bool oneByOne = t.isOutermost() && changes.size() <= kProductsCheckedOneByOne;
                bool crossed = !oneByOne;
                auto below = [&t](const QVariant &product) {
                    return t.integer(StockEvents::isBelowMinimumSql(), {{QStringLiteral("produto"), product}});
                };
                for (const StockChange &c : changes) {
                    const qint64 before = oneByOne && !crossed ? below(c.product) : 0;
                    const int touched = t.write(
                        QStringLiteral("UPDATE TPRODUTO SET ESTOQUEATUAL = COALESCE(ESTOQUEATUAL, 0) + :delta "
                                       "WHERE CODIGO = :produto"),
                        {{QStringLiteral("delta"), c.delta}, {QStringLiteral("produto"), c.product}});
                    if (touched != 1 && productsMustExist)
                        throw Refused{Result::ProductMissing};
                    if (oneByOne && !crossed)
                        crossed = below(c.product) != before;
                }
                if (!t.isOutermost())
                    *belowMinimum = -1;
                else if (crossed)
                    *belowMinimum = int(t.integer(StockEvents::belowMinimumCountSql()));
            },
            lockTimeout);
    } catch (const Refused &r) {
        return r.result;
    }
    return Result::Written;
}

StockPosting::Result StockPosting::postNew(const std::function<NewMovements(Transaction &)> &build,
                                           std::vector<int> *codes)
{
    std::vector<int> written;
    const Result result = write(
        [&](Transaction &t, std::vector<StockChange> &changes) {
            written.clear();
            const NewMovements movements = build(t);
            if (!movements)
                return false;
            if (movements->empty())
                return true;
            QSqlQuery highest = t.exec(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM TMOVIMENTACAO"));
            highest.next();
            int code = highest.value(0).toInt();
            // One statement per set of columns, prepared once: a stock-take posts thousands.
            QStringList names;
            QSqlQuery insert(m_connection->database());
            for (const QVariantMap &columns : *movements) {
                if (columns.keys() != names) {
                    names = columns.keys();
                    QStringList marks(names.size() + 1, QStringLiteral("?"));
                    if (!insert.prepare(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, %1) VALUES (%2)")
                                            .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
                        throw m_connection->failure(insert.lastError());
                }
                insert.bindValue(0, ++code);
                int i = 1;
                for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                    insert.bindValue(i++, it.value());
                if (!insert.exec()) {
                    const QSqlError e = insert.lastError();
                    // A code taken meanwhile by a workstation's Novo, which this snapshot
                    // could not see: the whole posting runs again after it.
                    if (e.text().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY")))
                        throw DataError(QStringLiteral("Código de movimentação ocupado em outra estação."),
                                        Connection::kConflictCode);
                    throw m_connection->failure(e);
                }
                written.push_back(code);
                const MovementEffect effect{columns.value(QStringLiteral("PRODUTO")),
                                            columns.value(QStringLiteral("QUANTIDADE")),
                                            columns.value(QStringLiteral("TIPO")).toString()};
                for (StockChange &c : StockPosting::changes(std::nullopt, effect))
                    changes.push_back(std::move(c));
            }
            return true;
        },
        true, std::nullopt);
    if (codes)
        *codes = result == Result::Written ? written : std::vector<int>{};
    return result;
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
            if (t.write(sql.join('\n'), params) != 1)
                return false;
            if (placeholder) // a placeholder no more
                t.write(kReleaseReservation, {{QStringLiteral("codigo"), columns.value(QStringLiteral("CODIGO"))}});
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
            return t.write(sql.join('\n'), params) == 1;
        },
        changes(before, std::nullopt), false);
}

std::vector<int> StockPosting::insert(const std::function<std::vector<QVariantMap>(Transaction &)> &prepare)
{
    std::vector<int> codes;
    const Result result = postNew([&](Transaction &t) -> NewMovements { return prepare(t); }, &codes);
    if (result == Result::ProductBusy)
        throw DataError(QStringLiteral("O produto está sendo alterado em outra estação. Tente novamente."));
    if (result != Result::Written)
        throw DataError(QStringLiteral("Um produto da nota não foi encontrado no banco de dados: nada foi gravado."));
    return codes;
}
