/*
 * Adapts a TableCache to Qt's table model. setDataSet wires the cache's signals, and reload resets
 * the model with the cache's row count and resolves every column's field index again. data reads
 * cells on demand through displayTextAt or through a column's text function. Rows added by a paged
 * read arrive through rowsAppended as an insertion rather than a reset, and fetchMore asks the
 * cache for a further page only while it browses.
 */
#include "DBGridModel.h"
#include "Field.h"
#include "TableCache.h"

DBGridModel::DBGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void DBGridModel::setDataSet(TableCache *cache)
{
    // The old cache's connections are dropped first, so a cache set earlier no longer drives this
    // model and setting the same cache again does not connect its slots twice.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_cache = cache;
    if (cache) {
        m_connections << connect(cache, &TableCache::rowsChanged, this, &DBGridModel::reload)
                      << connect(cache, &TableCache::rowsAppended, this, &DBGridModel::rowsAppended)
                      << connect(cache, &TableCache::stateChanged, this, &DBGridModel::currentRowChanged)
                      << connect(cache, &TableCache::currentChanged, this, &DBGridModel::currentRowChanged)
                      << connect(cache, &TableCache::fieldChanged, this, [this](int) { currentRowChanged(); });
    }
    // Runs even for a null cache, which leaves the model with zero rows.
    reload();
}

void DBGridModel::addColumn(const QString &fieldName, const QString &title)
{
    beginResetModel();
    Column c;
    // Names are kept upper-case; with no title given the header shows that form, so
    // addColumn("nome") is titled "NOME".
    c.field = fieldName.toUpper();
    c.title = title.isEmpty() ? c.field : title;
    m_columns.push_back(c);
    // Every column is resolved again, not only the new one, against the cache as it stands now.
    resolveColumns();
    endResetModel();
}

void DBGridModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    endResetModel();
}

QString DBGridModel::columnField(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)].field : QString();
}

void DBGridModel::resolveColumns()
{
    for (Column &c : m_columns) {
        // A closed or missing cache resolves nothing: each column gets index -1 and data returns
        // nothing for it unless it has a text function.
        Field *f = m_cache && m_cache->isActive() ? m_cache->findField(c.field) : nullptr;
        c.index = f ? f->index() : -1;
        c.numeric = f && f->isNumeric();
    }
}

void DBGridModel::reload()
{
    beginResetModel();
    // m_rows is the count the view was last told of; data checks each row against the cache's live
    // count as well.
    m_rows = m_cache && m_cache->isActive() ? m_cache->recordCount() : 0;
    resolveColumns();
    endResetModel();
    emit rowsReloaded();
}

// A page read: the rows shown stay where they are, the scroll position too.
void DBGridModel::rowsAppended()
{
    const int count = m_cache && m_cache->isActive() ? m_cache->recordCount() : 0;
    // Not a growth (rows removed or count unchanged), so a full reset keeps m_rows and the view in
    // step.
    if (count <= m_rows) {
        reload();
        return;
    }
    // Example: m_rows 50 and count 100 insert rows 50 to 99 without moving the rows already shown.
    beginInsertRows({}, m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

bool DBGridModel::canFetchMore(const QModelIndex &parent) const
{
    // No page is read while the cache is in any state other than Browse, such as during an edit.
    return !parent.isValid() && m_cache && m_cache->canFetchMore() && m_cache->state() == DataSetState::Browse;
}

void DBGridModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_cache->fetchMore();
}

// The row being edited shows its pending values.
void DBGridModel::currentRowChanged()
{
    if (!m_cache || m_columns.empty())
        return;
    // The cache's record number is taken as the model row, so model rows are assumed to match
    // cache rows one to one.
    const int row = m_cache->recNo();
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::DisplayRole});
}

int DBGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int DBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void DBGridModel::setColumnText(const QString &fieldName, std::function<QString(int row)> text)
{
    // A name matching no column is ignored; no change signal is sent, so cells already shown take
    // the new text at their next repaint.
    for (Column &c : m_columns)
        if (c.field.compare(fieldName, Qt::CaseInsensitive) == 0)
            c.text = text;
}

QVariant DBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_cache || index.row() >= m_rows || index.column() >= int(m_columns.size()))
        return {};
    const Column &c = m_columns[size_t(index.column())];
    // Computed text wins even for a column whose field is absent; for other roles the field's
    // column decides.
    if (c.text && role == Qt::DisplayRole)
        return index.row() < m_cache->recordCount() ? c.text(index.row()) : QString();
    if (c.index < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The cache may have fewer rows for a moment (a row deleted before the reset).
        return index.row() < m_cache->recordCount() ? m_cache->displayTextAt(index.row(), c.index) : QString();
    case Qt::TextAlignmentRole:
        return c.numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(m_columns.size()))
        return m_columns[size_t(section)].title;
    return {};
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex &index) const
{
    // Every valid cell can be selected, none edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
