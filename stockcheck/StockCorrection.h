#pragma once
#include "StockCheck.h"
#include <vector>

class Connection;

// "Corrigir": brings the chosen products' current stock to what their movements say, in
// one transaction, with the same relative update postings use. A product is corrected
// only while its current stock, its opening stock and its movement sums are still what
// the check saw; any other product is left untouched and reported, since a posting or a
// change made meanwhile means the check no longer tells its right stock. Each correction
// is recorded in TESTOQUE_AJUSTE (stock before and after; the database adds the login
// and the time) in the same transaction.
class StockCorrection {
public:
    explicit StockCorrection(Connection *connection) : m_connection(connection) {}

    struct Outcome {
        std::vector<int> corrected; // codes the database confirmed
        std::vector<int> changed;   // codes left alone: changed since the check
    };
    Outcome apply(const std::vector<CheckedProduct> &chosen) const;

private:
    Connection *m_connection;
};
