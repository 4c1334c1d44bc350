#pragma once
#include "Formats.h"
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>
#include <vector>

class Connection;

// Which products a stock-take counts.
struct StockTakeScope {
    enum Kind { All, Group, Subgroup, Supplier, Shelf } kind = All;
    int code = 0;               // group, subgroup or supplier
    QString name;               // its description, for the stock-take's title
    QString shelfFrom, shelfTo; // shelf positions, both included; empty: no bound
    QString description() const; // "Todos os produtos", "Grupo: FERRAMENTAS", ...
};

struct StockTakeHeader {
    int number = 0;
    QDate date;
    QTime time;
    QString user, selection;
    bool closed = false;
    QDate closedDate;
    QTime closedTime;
    QString closedBy;
    QString title() const; // "Nº 3 - 17/12/2026 10:15 - Grupo: FERRAMENTAS - Aberto"
};

// One product of a stock-take as the counting grid shows it.
struct StockTakeItem {
    int product = 0;
    QString barcode, description, unit, shelf;
    QVariant counted; // null: not counted yet
};

struct StockTakeDifference {
    int product = 0;
    QString description, unit;
    double counted = 0, book = 0, difference = 0, price = 0;
    double value() const { return Formats::cents(difference * price); } // as the adjustment posts it
};

struct StockTakeDifferences {
    std::vector<StockTakeDifference> rows; // counted products whose count differs
    int products = 0, counted = 0;
    int gains = 0, losses = 0;
    double gainsValue = 0, lossesValue = 0; // losses as a positive amount
    int uncounted() const { return products - counted; }
    int unchanged() const { return counted - gains - losses; }
};

// The stock-takes in the database. Every count is written at once in a short
// transaction of its own and read back, so the grid shows what the database holds and
// two workstations counting the same stock-take keep each other's counts. A count keeps
// the book stock of that moment; Efetivar posts count minus that stock, so movements
// posted after a product was counted are not taken off twice.
class StockTake {
public:
    explicit StockTake(Connection *connection) : m_connection(connection) {}

    struct Opened {
        int number = 0;     // 0: nothing opened
        int products = 0;   // in the selection
        int busy = 0;       // of them, already in an open stock-take
        int busyIn = 0;     // the first such stock-take
    };
    // Records a stock-take of the selection's products with their book stock now. Nothing
    // is opened for an empty selection, nor while some of its products are still in an
    // open stock-take (two open counts of one product would post its difference twice).
    Opened open(const StockTakeScope &scope, const QString &login) const;
    // Deletes a stock-take that is still open; false when it is closed or gone.
    bool remove(int number) const;

    std::vector<StockTakeHeader> list() const; // newest first
    std::optional<StockTakeHeader> header(int number) const;
    // Ordered as on the count sheet: shelf position, then description.
    std::vector<StockTakeItem> items(int number) const;
    static QString itemsSql();

    // What the database holds after a count was written.
    struct Stored {
        QVariant counted;
        double bookAtCount = 0;
    };
    // Sets the count (null: not counted) or adds to it; nullopt when the stock-take is
    // closed or the product is not in it.
    std::optional<Stored> setCount(int number, int product, const QVariant &counted, const QString &login) const;
    std::optional<Stored> addCount(int number, int product, double quantity, const QString &login) const;

    StockTakeDifferences differences(int number) const;
    static QString differencesSql();

    enum class PostResult { Posted, AlreadyClosed, CountsChanged };
    // "Efetivar": one adjustment per product in `seen` (an entry for a gain, an exit for a
    // loss) through the stock posting, in one transaction with the stock changes and the
    // closing of the stock-take. Written only while the counts still give exactly the
    // differences the user saw; uncounted products are left alone.
    PostResult post(int number, const StockTakeDifferences &seen, const QString &login,
                    std::vector<int> *movements = nullptr) const;

    static QString note(int number) { return QStringLiteral("INV-%1").arg(number); }
    static inline const QString kCostCentre = QStringLiteral("AJUSTE DE INVENTÁRIO");
    // Differences below this are rounding of summed quantities, not a count.
    static constexpr double kTolerance = 1e-6;

private:
    std::optional<Stored> writeCount(int number, int product, const QString &expression, const QVariant &value,
                                     const QString &login) const;
    Connection *m_connection;
};
