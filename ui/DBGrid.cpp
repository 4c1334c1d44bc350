#include "DBGrid.h"
#include "DBGridModel.h"
#include "DataError.h"
#include "DataSource.h"
#include "TarveloApplication.h"
#include "TableCache.h"
#include <QHeaderView>
#include <QKeyEvent>

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DBGridModel(this))
{
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setTabKeyNavigation(false);
    setAlternatingRowColors(false);
    setWordWrap(false);
    // Fixed row heights: a large cache must not be measured row by row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DBGrid::onCurrentRowChanged);
    connect(m_model, &DBGridModel::rowsReloaded, this, &DBGrid::followCache);
}

TableCache *DBGrid::cache() const { return m_source ? m_source->dataSet() : nullptr; }

void DBGrid::setDataSource(DataSource *source)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    TableCache *c = cache();
    m_model->setDataSet(c);
    if (c)
        m_connections << connect(c, &TableCache::currentChanged, this, &DBGrid::followCache);
    followCache();
}

void DBGrid::addColumn(const QString &fieldName, const QString &title, int width)
{
    m_model->addColumn(fieldName, title);
    if (width > 0)
        setColumnWidth(m_model->columnCount() - 1, width);
    followCache();
}

void DBGrid::clearColumns() { m_model->clearColumns(); }

int DBGrid::selectedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The cache's cursor moved: select its row.
void DBGrid::followCache()
{
    TableCache *c = cache();
    const int row = c && c->isActive() ? c->recNo() : -1;
    if (row == selectedRow() && (row < 0 || selectionModel()->isRowSelected(row, {})))
        return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        const int column = std::max(0, currentIndex().column());
        const QModelIndex target = m_model->index(row, column);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_syncing = false;
}

// The user moved the selection: move the cache's cursor.
void DBGrid::onCurrentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || !current.isValid())
        return;
    TableCache *c = cache();
    if (!c || !c->isActive() || c->recNo() == current.row())
        return;
    try {
        c->setRecNo(current.row());
    } catch (const DataError &e) {
        // The move was refused (a pending row could not be posted): the grid shows the
        // cache's row again. Reported here rather than thrown through the view's own
        // mouse and selection handling.
        QMetaObject::invokeMethod(this, &DBGrid::followCache, Qt::QueuedConnection);
        TarveloApplication::showFailure(e.message());
    }
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    emit keyDown(e->key(), e->modifiers());
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept(); // handled by the window through keyDown; not the dialog's default button
        return;
    }
    QTableView::keyPressEvent(e);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTableView::mouseDoubleClickEvent(e);
    emit dblClick();
}
