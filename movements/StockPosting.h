#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

class Connection;
class Transaction;

// What a movement does to the stock: its product, its quantity and its type's sign.
struct MovementEffect {
    QVariant product;  // TPRODUTO.CODIGO; null when none
    QVariant quantity; // null counts as 0
    QString type;      // "ENTRADA" raises the stock, "SAIDA" lowers it
};

struct StockChange {
    QVariant product;
    double delta = 0;
};

// The facts of a product that posting needs, read fresh from the database.
struct ProductFacts {
    QVariant code;
    QString description, unit;
    double stock = 0; // an empty stock reads as 0
    std::optional<double> minimum, maximum; // an empty limit is no limit
    double purchasePrice = 0, salePrice = 0;
    QVariant supplier;
};

// Writes a stock movement and the stock change it causes in one transaction, or nothing.
// The stock is changed in the database by a difference (ESTOQUEATUAL + delta), never
// overwritten with a value computed here, so two workstations posting on one product at
// once both count. The movement is written only while it still holds the product,
// quantity and type it had when it was read; otherwise another workstation changed it
// and nothing is written. The transaction is READ COMMITTED with a lock timeout: a
// product row another workstation is writing is waited for, a few seconds at most.
class StockPosting {
public:
    // ProductBusy: another workstation held the product's row longer than the lock
    // timeout; nothing was written.
    enum class Result { Written, MovementChanged, ProductMissing, ProductBusy };
    static constexpr int kLockTimeoutSeconds = 3;

    explicit StockPosting(Connection *connection) : m_connection(connection) {}

    std::optional<ProductFacts> product(const QVariant &code) const;

    // Novo's placeholder: a movement holding only its code and type, and the reservation
    // that marks it as such, written together. False when the code is already taken.
    bool reserve(int code, const QString &type);
    // The same under the next free code, at least `atLeast`, read in the placeholder's own
    // transaction; nullopt when another workstation took that code in the meantime (the
    // next try reads the highest code again).
    std::optional<int> reserveNext(int atLeast, const QString &type);

    static double sign(const QString &type);
    // The stock rule: what takes `before` back and applies `after` (either may be absent),
    // one change per product, none when they cancel out.
    static std::vector<StockChange> changes(const std::optional<MovementEffect> &before,
                                            const std::optional<MovementEffect> &after);

    // `columns` maps the movement's columns to their new values and must hold CODIGO. A
    // placeholder's reservation goes in the same transaction (`placeholder`).
    Result save(const QVariantMap &columns, const MovementEffect &before, const std::vector<StockChange> &changes,
                bool placeholder = false);
    // Deletes the movement and takes its effect back (a product that is gone is skipped).
    Result remove(const QVariant &code, const MovementEffect &before);

    // New movements written whole (no placeholder) with their stock changes, all in one
    // transaction. `build` runs inside it, again after a conflict, and may write what
    // belongs with the movements; it returns their columns without CODIGO (PRODUTO,
    // QUANTIDADE and TIPO give each one's effect), or nullopt to write nothing
    // (MovementChanged). They take the codes after the highest one; `codes`, when
    // given, receives them.
    using NewMovements = std::optional<std::vector<QVariantMap>>;
    Result postNew(const std::function<NewMovements(Transaction &)> &build, std::vector<int> *codes = nullptr);

    // postNew for callers that take a refusal as an error (an invoice's items): returns
    // the codes written, or throws DataError with nothing written.
    std::vector<int> insert(const std::function<std::vector<QVariantMap>(Transaction &)> &prepare);

private:
    // `code` given or, without it, the next one after the highest (read in the same
    // transaction); the code written, nullopt when it was taken.
    std::optional<int> placeholder(std::optional<int> code, int atLeast, const QString &type);
    std::optional<int> nextPlaceholder(int atLeast, const QString &type);
    Result write(const std::function<bool(Transaction &)> &movement, const std::vector<StockChange> &changes,
                 bool productsMustExist);
    // Movements and their changes decided inside the transaction.
    using Work = std::function<bool(Transaction &, std::vector<StockChange> &)>;
    // `movement`, when given, writes the movement row itself, after `work`. Postings of
    // one movement wait at most the lock timeout (a native READ COMMITTED transaction);
    // postNew reads and prepares statements, so it runs in the driver's own transaction.
    Result write(const Work &work, bool productsMustExist, std::optional<int> lockTimeout,
                 const std::function<bool(Transaction &)> &movement = {});
    Result writeOnce(const Work &work, bool productsMustExist, std::optional<int> lockTimeout,
                     const std::function<bool(Transaction &)> &movement);

    Connection *m_connection;
};
