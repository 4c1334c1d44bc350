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
// and nothing is written. An update conflict rolls back and repeats the whole
// transaction, which is safe because nothing of it was kept.
class StockPosting {
public:
    enum class Result { Written, MovementChanged, ProductMissing };

    explicit StockPosting(Connection *connection) : m_connection(connection) {}

    std::optional<ProductFacts> product(const QVariant &code) const;

    // Novo's placeholder: a movement holding only its code and type, and the reservation
    // that marks it as such, written together. False when the code is already taken.
    bool reserve(int code, const QString &type);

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

private:
    Result write(const std::function<bool(Transaction &)> &movement, const std::vector<StockChange> &changes,
                 bool productsMustExist);
    Result writeOnce(const std::function<bool(Transaction &)> &movement, const std::vector<StockChange> &changes,
                     bool productsMustExist);

    Connection *m_connection;
};
