#pragma once
#include <QObject>
#include <QString>

// Tells whoever listens that a posting changed some product's current stock, once its
// transaction has committed. The posting code knows nothing of its listeners (the main
// window's low-stock alert).
class StockEvents : public QObject {
    Q_OBJECT
public:
    static StockEvents &instance();

    // The products below their minimum stock, kept by a trigger of TPRODUTO in the same
    // transaction as each change: a posting counts them before its commit, so the alert
    // needs no transaction of its own.
    static QString belowMinimumCountSql();

    // Called by the posting code after its commit; `belowMinimum` is what the posting's
    // own transaction counted, -1 when it did not count.
    void notifyStockChanged(int belowMinimum = -1) { emit stockChanged(belowMinimum); }

signals:
    void stockChanged(int belowMinimum);
};
