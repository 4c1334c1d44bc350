#pragma once
#include <QObject>
#include <QString>

// Tells whoever listens (the main window's low-stock alert) that a committed posting took
// some product across its minimum stock, or may have. The posting code knows nothing of
// its listeners.
class StockEvents : public QObject {
    Q_OBJECT
public:
    static StockEvents &instance();

    // The products below their minimum stock, kept by a trigger of TPRODUTO in the same
    // transaction as each change.
    static QString belowMinimumCountSql();
    // 1 when the product (:produto) is among them, else 0: one key looked up.
    static QString isBelowMinimumSql();

    // Called by the posting code after its commit; `belowMinimum` is what the posting's
    // own transaction counted, -1 when it did not count.
    void notifyBelowMinimumChanged(int belowMinimum = -1) { emit belowMinimumChanged(belowMinimum); }

signals:
    void belowMinimumChanged(int belowMinimum);
};
