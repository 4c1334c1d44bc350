/*
 * Fills the counting grid from one stock-take's items and keeps two lookups (product code to row,
 * trimmed barcode to rows) and a tally of counted rows in step with them. A typed count is read by
 * parseCount and handed to onEdit; the model never stores it itself, so the shown count changes
 * only when setCounted is later called with what the database confirmed. Only the count column can
 * be edited, and only when reset was given editable.
 */
#include "StockTakeModel.h"
#include "Formats.h"
#include <QBrush>
#include <QFont>
#include <cmath>

void StockTakeModel::reset(std::vector<StockTakeItem> items, bool editable)
{
    // Items, lookups and the tally are all rebuilt between begin and end, so no view ever sees
    // rows and lookups that disagree.
    beginResetModel();
    m_items = std::move(items);
    m_editable = editable;
    m_byProduct.clear();
    m_byBarcode.clear();
    m_byProduct.reserve(int(m_items.size()));
    m_byBarcode.reserve(int(m_items.size()));
    m_counted = 0;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const StockTakeItem &it = m_items[size_t(i)];
        m_byProduct.insert(it.product, i);
        // Barcodes are trimmed, and blank ones are left out, so rows without a barcode are never
        // found by barcode.
        const QString code = it.barcode.trimmed();
        if (!code.isEmpty())
            m_byBarcode.insert(code, i);
        if (!it.counted.isNull())
            ++m_counted;
    }
    endResetModel();
}

void StockTakeModel::setCounted(int row, const QVariant &counted)
{
    StockTakeItem &it = m_items[size_t(row)];
    // Adjusts the tally by the change in counted state instead of recounting: null to 5 adds 1, 5
    // to null takes 1, 5 to 7 adds 0.
    m_counted += int(!counted.isNull()) - int(!it.counted.isNull());
    it.counted = counted;
    // Only the count cell changes, so only it is repainted.
    emit dataChanged(index(row, Contado), index(row, Contado));
}

QVariant StockTakeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const StockTakeItem &it = m_items[size_t(index.row())];
    const bool uncounted = it.counted.isNull();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Codigo:
            return it.product;
        case CodigoBarras:
            return it.barcode;
        case Descricao:
            return it.description;
        case Unidade:
            return it.unit;
        case Posicao:
            return it.shelf;
        case Contado:
            return uncounted ? kNaoContado : Formats::general(it.counted.toDouble());
        }
        break;
    case Qt::EditRole:
        if (index.column() == Contado)
            return uncounted ? QString() : Formats::general(it.counted.toDouble());
        return data(index, Qt::DisplayRole);
    case Qt::TextAlignmentRole:
        if (index.column() == Codigo || index.column() == Contado)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        if (index.column() == Contado && uncounted)
            return QBrush(QColor(0x80, 0x80, 0x80));
        break;
    case Qt::BackgroundRole:
        if (index.column() == Contado)
            return QBrush(uncounted ? QColor(0xf2, 0xf2, 0xf2) : QColor(0xe6, 0xf4, 0xe6));
        break;
    case Qt::FontRole:
        if (index.column() == Contado && uncounted) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        break;
    }
    return {};
}

QVariant StockTakeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Same order as the Column enum, whose ColumnCount bounds the lookup.
    static const char *const titles[] = {"Código", "Código de Barras", "Descrição", "Unidade", "Posição", "Contado"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

Qt::ItemFlags StockTakeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.column() == Contado)
        f |= Qt::ItemIsEditable;
    return f;
}

bool StockTakeModel::parseCount(const QString &text, QVariant *count)
{
    const QString t = text.trimmed();
    // Empty text or the placeholder in any case gives a null count, which clears an earlier count.
    if (t.isEmpty() || t.compare(kNaoContado, Qt::CaseInsensitive) == 0) {
        *count = QVariant();
        return true;
    }
    const Formats::TypedNumber n = Formats::readNumber(t);
    // Text that is no number, NaN, infinity or a negative number is refused; zero is a valid
    // count.
    if (!n.ok || !std::isfinite(n.value) || n.value < 0)
        return false;
    *count = n.value;
    return true;
}

bool StockTakeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != Contado || !m_editable)
        return false;
    QVariant count;
    if (!parseCount(value.toString(), &count)) {
        if (onInvalid)
            onInvalid(index.row(), value.toString());
        return false;
    }
    // Returns false when no onEdit is set, so nothing is stored or shown.
    return onEdit && onEdit(index.row(), count);
}
