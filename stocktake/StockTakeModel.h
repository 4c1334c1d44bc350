#pragma once
#include "StockTake.h"
#include <QAbstractTableModel>
#include <QHash>
#include <functional>

// The products of one stock-take for the counting grid: code, barcode, description,
// unit, shelf position and the count ("Contado"), the only column that can be typed in
// while the stock-take is open. A product not counted yet says so. The book stock is not
// shown, so the counter is not led by it.
class StockTakeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Codigo, CodigoBarras, Descricao, Unidade, Posicao, Contado, ColumnCount };
    static inline const QString kNaoContado = QStringLiteral("não contado");

    explicit StockTakeModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void reset(std::vector<StockTakeItem> items, bool editable);
    const StockTakeItem &item(int row) const { return m_items[size_t(row)]; }
    int rowOfProduct(int product) const { return m_byProduct.value(product, -1); }
    // Rows whose product has this barcode (more than one when the register repeats it).
    QList<int> rowsOfBarcode(const QString &barcode) const { return m_byBarcode.values(barcode); }
    void setCounted(int row, const QVariant &counted); // what the database confirmed
    int countedCount() const { return m_counted; }

    // Called with the row and the typed count (null: not counted); the count shows only
    // once it returns true (stored).
    std::function<bool(int row, const QVariant &counted)> onEdit;
    // Called when the typed text is not a count; the text is kept for the user to mend.
    std::function<void(int row, const QString &text)> onInvalid;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Reads a typed count: empty is "not counted"; false for text that is no count.
    static bool parseCount(const QString &text, QVariant *count);

private:
    std::vector<StockTakeItem> m_items;
    QHash<int, int> m_byProduct;
    QMultiHash<QString, int> m_byBarcode;
    int m_counted = 0;
    bool m_editable = false;
};
