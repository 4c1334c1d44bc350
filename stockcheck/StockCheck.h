#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class Connection;

// One product as the check saw it: its opening stock (null when it was never recorded),
// the sums of its entries and exits, and its current stock.
struct CheckedProduct {
    int code = 0;
    QString description;
    QVariant opening; // ESTOQUEINICIAL; null: unknown
    double entries = 0, exits = 0;
    double current = 0; // an empty current stock counts as 0, as postings count it

    bool openingKnown() const { return !opening.isNull(); }
    double expected() const { return opening.toDouble() + entries - exits; }
    double difference() const { return current - expected(); }
};

struct StockCheckResult {
    std::vector<CheckedProduct> differing;      // opening known, current stock differs
    std::vector<CheckedProduct> unknownOpening; // opening stock never recorded
    int productCount = 0;                       // every product at the time of the check
    int foundRight() const
    {
        return productCount - int(differing.size()) - int(unknownOpening.size());
    }
};

// Checks every product's current stock against its opening stock plus entries minus
// exits. The database sums the movements (one grouped statement) and sends back only
// the products that need a look, so the cost stays on the database's side however long
// the history grows. Both statements run in one snapshot transaction that writes
// nothing and is rolled back: what another workstation posts meanwhile is seen by
// neither or by both, never as a false difference.
class StockCheck {
public:
    explicit StockCheck(Connection *connection) : m_connection(connection) {}

    StockCheckResult run() const;

    // The grouped statement alone (the benchmark runs it bare).
    static QString differencesSql();
    static QString countSql();

    // Differences below this are rounding of summed quantities, not a wrong stock.
    static constexpr double kTolerance = 1e-6;

    // Runs between the two statements; tests commit work of another connection there.
    std::function<void()> betweenParts;

private:
    Connection *m_connection;
};
