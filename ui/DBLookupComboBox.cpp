#include "DBLookupComboBox.h"
#include "CacheView.h"
#include "DataError.h"
#include "DataSource.h"
#include "TarveloApplication.h"
#include "Field.h"
#include "KeyPositions.h"
#include "KeyedPages.h"
#include "TableCache.h"
#include <QAbstractListModel>
#include <QTimer>

// The list cache's visible rows read in place: a large cache costs nothing per row, and
// the list follows the cache's order, filter and new rows.
// The list's rows read in place, from a cache's visible rows or from a view over a cache:
// a large list costs nothing per row, and it follows its source's order, filter and rows.
class LookupListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Pages read through the engine instead of a cache.
    void setPages(KeyedPages *pages)
    {
        setSource(nullptr, nullptr, QString(), QString());
        beginResetModel();
        m_pages = pages;
        if (m_pages && m_pages->count() == 0)
            m_pages->fetchMore();
        m_rows = m_pages ? m_pages->count() : 0;
        endResetModel();
    }
    KeyedPages *pages() const { return m_pages; }
    // The pages read again from the top (the list is about to show: rows may have come).
    void restartPages()
    {
        beginResetModel();
        m_pages->reset();
        m_pages->fetchMore();
        m_rows = m_pages->count();
        endResetModel();
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && m_pages && !m_pages->atEnd();
    }

    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || !m_pages || m_pages->atEnd())
            return;
        const int before = m_pages->count();
        m_pages->fetchMore();
        if (m_pages->count() > before) {
            beginInsertRows({}, before, m_pages->count() - 1);
            m_rows = m_pages->count();
            endInsertRows();
        }
    }

    void setSource(TableCache *cache, CacheView *view, const QString &keyField, const QString &listField)
    {
        m_pages = nullptr;
        for (const auto &c : m_connections)
            disconnect(c);
        m_connections.clear();
        m_cache = cache;
        m_view = view;
        m_keyField = keyField.toUpper();
        m_listField = listField.toUpper();
        if (view)
            m_connections << connect(view, &CacheView::changed, this, &LookupListModel::reload);
        else if (cache)
            m_connections << connect(cache, &TableCache::rowsChanged, this, &LookupListModel::reload);
        reload();
    }

    int liveRows() const
    {
        if (m_pages)
            return m_pages->count();
        if (!m_cache || !m_cache->isActive())
            return 0;
        return m_view ? m_view->count() : m_cache->recordCount();
    }

    void reload()
    {
        if (m_pages)
            return;
        beginResetModel();
        m_rows = liveRows();
        Field *key = m_rows ? m_cache->findField(m_keyField) : nullptr;
        Field *shown = m_rows ? m_cache->findField(m_listField) : nullptr;
        m_keyColumn = key ? key->index() : -1;
        m_listColumn = shown ? shown->index() : -1;
        if (m_keyColumn < 0 || m_listColumn < 0)
            m_rows = 0;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows || index.row() >= liveRows())
            return {};
        if (m_pages && (role == Qt::DisplayRole || role == Qt::EditRole))
            return m_pages->text(index.row());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_view ? m_view->displayText(index.row(), m_listColumn)
                          : m_cache->displayTextAt(index.row(), m_listColumn);
        if (role == Qt::UserRole)
            return keyAt(index.row());
        return {};
    }

    QVariant keyAt(int row) const
    {
        if (m_pages)
            return m_pages->key(row);
        return m_view ? m_view->value(row, m_keyColumn) : m_cache->valueAt(row, m_keyColumn);
    }

    int find(const QVariant &key) const
    {
        if (key.isNull())
            return -1;
        if (m_pages)
            return m_pages->find(key);
        bool numeric = false;
        const qlonglong wanted = key.toLongLong(&numeric);
        if (numeric && !m_view && m_cache) { // integer codes: found by key, not by walking the list
            const int row = KeyPositions::find(m_cache, m_keyField, key);
            return row < m_rows ? row : -1;
        }
        const QString wantedText = key.toString();
        for (int row = 0; row < m_rows; ++row) {
            const QVariant v = keyAt(row);
            if (v.isNull())
                continue;
            bool ok = false;
            const qlonglong n = numeric ? v.toLongLong(&ok) : 0;
            if (numeric && ok ? n == wanted : v.toString() == wantedText)
                return row;
        }
        return -1;
    }

private:
    QPointer<TableCache> m_cache;
    QPointer<CacheView> m_view;
    KeyedPages *m_pages = nullptr; // owned by the list box
    QString m_keyField, m_listField;
    int m_keyColumn = -1, m_listColumn = -1;
    int m_rows = 0;
    QList<QMetaObject::Connection> m_connections;
};

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), m_model(new LookupListModel(this))
{
    setEditable(false);
    // Measuring every entry for the width would read the whole list cache.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBLookupComboBox::listReloaded);
    connect(&m_link, &FieldLink::valueChanged, this, &DBLookupComboBox::showValue);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::onActivated);
}

DBLookupComboBox::~DBLookupComboBox()
{
    m_model->setSource(nullptr, nullptr, QString(), QString());
}

void DBLookupComboBox::setListPages(Connection *connection, const QString &table, const QString &keyField,
                                    const QString &listField)
{
    m_list = nullptr;
    m_pages = std::make_unique<KeyedPages>(connection, table, keyField.toUpper(), listField.toUpper());
    // The entry of a value not among the pages read shows as the placeholder, in the
    // colour of a chosen entry.
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, p.color(QPalette::ButtonText));
    setPalette(p);
    m_model->setPages(m_pages.get());
}

void DBLookupComboBox::showPopup()
{
    if (m_pages)
        m_model->restartPages();
    QComboBox::showPopup();
}

QString DBLookupComboBox::shownText() const { return currentIndex() >= 0 ? currentText() : placeholderText(); }

void DBLookupComboBox::setDataSource(DataSource *source, const QString &fieldName)
{
    m_link.setDataSource(source, fieldName);
}

void DBLookupComboBox::setListSource(DataSource *list, const QString &keyField, const QString &listField)
{
    m_list = list;
    m_model->setSource(list ? list->dataSet() : nullptr, nullptr, keyField, listField);
}

void DBLookupComboBox::setListView(CacheView *view, const QString &keyField, const QString &listField)
{
    m_list = nullptr;
    m_model->setSource(view ? view->cache() : nullptr, view, keyField, listField);
}

void DBLookupComboBox::listReloaded()
{
    m_shown.reset();
    showValue();
}

void DBLookupComboBox::showValue()
{
    Field *f = m_link.field();
    const QVariant key = f ? f->value() : QVariant();
    // One action (a posting saved, a row read again) shows the same value several times;
    // the entry is looked up and its text read once, and again at the user's next action.
    if (m_shown && m_shown->key == key && m_shown->index == currentIndex())
        return;
    const int found = f ? m_model->find(key) : -1;
    if (m_pages) {
        std::optional<QString> text;
        try {
            if (found < 0 && f && f->dataSet() && f->dataSet()->isActive())
                text = m_pages->textOf(key);
        } catch (const DataError &) {
            // the entry stays blank; the failure shows where the row is written
        }
        // Before the entry is chosen: a combo box whose placeholder goes blank while it
        // shows no entry chooses its first one.
        setPlaceholderText(text.value_or(QString()));
    }
    m_loading = true;
    setCurrentIndex(found);
    m_loading = false;
    m_shown = Shown{key, currentIndex()};
    if (!m_forgetShownQueued) {
        m_forgetShownQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_forgetShownQueued = false;
            m_shown.reset();
        });
    }
}

QVariant DBLookupComboBox::keyAt(int index) const
{
    return index >= 0 && index < count() ? m_model->data(m_model->index(index), Qt::UserRole) : QVariant();
}

QVariant DBLookupComboBox::keyValue() const { return keyAt(currentIndex()); }

void DBLookupComboBox::onActivated(int index)
{
    if (m_loading || index < 0)
        return;
    Field *f = m_link.field();
    if (!f)
        return;
    const QVariant key = keyAt(index);
    try {
        f->setValue(key);
    } catch (const DataError &e) {
        // Reported here: a failure must not travel through Qt's signal code.
        showValue();
        TarveloApplication::showFailure(e.message());
        return;
    }
    showValue();
}
