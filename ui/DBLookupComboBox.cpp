#include "DBLookupComboBox.h"
#include "DataSource.h"
#include "Field.h"
#include "TableCache.h"

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(&m_link, &FieldLink::valueChanged, this, &DBLookupComboBox::showValue);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::onActivated);
}

void DBLookupComboBox::setDataSource(DataSource *source, const QString &fieldName)
{
    m_link.setDataSource(source, fieldName);
}

void DBLookupComboBox::setListSource(DataSource *list, const QString &keyField, const QString &listField)
{
    for (const auto &c : m_listConnections)
        disconnect(c);
    m_listConnections.clear();
    m_list = list;
    m_keyField = keyField.toUpper();
    m_listField = listField.toUpper();
    if (TableCache *cache = list ? list->dataSet() : nullptr) {
        m_listConnections << connect(cache, &TableCache::rowsChanged, this, &DBLookupComboBox::rebuildList)
                          << connect(cache, &TableCache::stateChanged, this, [this, cache] {
                                 // Open and close change the rows; entering or leaving edit does not.
                                 if (!cache->isActive() || count() != cache->recordCount())
                                     rebuildList();
                             });
    }
    rebuildList();
}

void DBLookupComboBox::rebuildList()
{
    m_loading = true;
    clear();
    TableCache *cache = m_list ? m_list->dataSet() : nullptr;
    if (cache && cache->isActive()) {
        Field *key = cache->findField(m_keyField);
        Field *shown = cache->findField(m_listField);
        if (key && shown) {
            const int n = cache->recordCount();
            for (int row = 0; row < n; ++row)
                addItem(cache->displayTextAt(row, shown->index()), cache->valueAt(row, key->index()));
        }
    }
    m_loading = false;
    showValue();
}

void DBLookupComboBox::showValue()
{
    Field *f = m_link.field();
    const QVariant value = f ? f->value() : QVariant();
    int found = -1;
    for (int i = 0; i < count() && !value.isNull(); ++i)
        if (sameKey(itemData(i), value)) {
            found = i;
            break;
        }
    m_loading = true;
    setCurrentIndex(found);
    m_loading = false;
}

QVariant DBLookupComboBox::keyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DBLookupComboBox::onActivated(int index)
{
    if (m_loading || index < 0)
        return;
    Field *f = m_link.field();
    if (!f)
        return;
    const QVariant key = itemData(index);
    try {
        f->setValue(key);
    } catch (...) {
        showValue();
        throw;
    }
    showValue();
}
