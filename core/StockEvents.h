#pragma once
#include <QObject>

// Tells whoever listens that a posting changed some product's current stock, once its
// transaction has committed. The posting code knows nothing of its listeners (the main
// window's low-stock alert).
class StockEvents : public QObject {
    Q_OBJECT
public:
    static StockEvents &instance();

    // Called by the posting code after its commit.
    void notifyStockChanged() { emit stockChanged(); }

signals:
    void stockChanged();
};
