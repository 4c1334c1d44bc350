/*
 * Ties a control to one named column of a data source's table cache. setDataSource() drops the
 * previous cache's connections and connects the new cache's signals. Cursor, state and column
 * changes become valueChanged(), and the cache's updatingRecord becomes the control's write
 * followed by updateRecord(). field() looks the column up by its upper-cased name on each call.
 */
#include "FieldLink.h"
#include "DataError.h"
#include "DataSource.h"
#include "TableCache.h"
#include <QFocusEvent>

bool isFocusKeptInWindow(const QFocusEvent *e)
{
    // The window lost activation or a popup opened; a tab, click or shortcut within the window
    // counts as a real leave.
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

FieldLink::FieldLink(QObject *parent) : QObject(parent) {}

void FieldLink::disconnectCache()
{
    for (const auto &c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

void FieldLink::setDataSource(DataSource *source, const QString &fieldName)
{
    // Connections to the old cache would otherwise keep firing valueChanged for a column no longer
    // shown.
    disconnectCache();
    m_source = source;
    m_cache = source ? source->dataSet() : nullptr;
    // Stored upper-cased, the form that field() passes to findField().
    m_fieldName = fieldName.toUpper();
    if (TableCache *c = m_cache) {
        m_connections << connect(c, &TableCache::currentChanged, this, &FieldLink::valueChanged)
                      << connect(c, &TableCache::stateChanged, this, &FieldLink::valueChanged)
                      << connect(c, &TableCache::fieldChanged, this, [this](int column) {
                             // Only changes of this link's own column are relayed.
                             if (Field *f = field(); f && f->index() == column)
                                 emit valueChanged();
                         })
                      << connect(c, &TableCache::updatingRecord, this, [this] {
                             try {
                                 if (m_control)
                                     m_control->updateRecord();
                                 emit updateRecord();
                             } catch (const DataError &e) {
                                 // m_cache is a QPointer, so the refusal is sent only while the
                                 // cache still exists.
                                 if (m_cache)
                                     m_cache->refuseUpdate(e);
                             }
                         });
    }
    // Emitted even without a source, so the control shows the new state at once.
    emit valueChanged();
}

TableCache *FieldLink::dataSet() const { return m_cache; }

Field *FieldLink::field() const
{
    if (!m_cache || !m_cache->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return m_cache->findField(m_fieldName);
}

bool FieldLink::active() const { return m_cache && m_cache->isActive(); }

bool FieldLink::editing() const
{
    return m_cache && (m_cache->state() == DataSetState::Edit || m_cache->state() == DataSetState::Insert);
}

void FieldLink::startEdit()
{
    // Only from Browse; a row already in Edit or Insert, or any other state, is left as it is.
    if (m_cache && m_cache->state() == DataSetState::Browse)
        m_cache->edit();
}
