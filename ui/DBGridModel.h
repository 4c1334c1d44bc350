#pragma once
#include "TableCache.h"
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class TableCache;

// The visible rows of a table cache as a read-only table: the chosen columns by field
// name, each with its title, cells read through displayTextAt. The model is reset only
// when the cache's rows change, so a large cache costs nothing per row.
class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DBGridModel(QObject *parent = nullptr);

    void setDataSet(TableCache *cache);
    TableCache *dataSet() const { return m_cache; }
    void addColumn(const QString &fieldName, const QString &title = {});
    void clearColumns();
    QString columnField(int column) const;
    // A column whose text the window computes from the row (a lookup in another cache).
    void setColumnText(const QString &fieldName, std::function<QString(int row)> text);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A cache read by pages reads the next one when the view reaches its last row.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // After a reset, so the view can select the cache's current row again.
    void rowsReloaded();

private:
    void reload();
    void rowsAppended();
    void currentRowChanged();
    void resolveColumns();

    struct Column {
        QString field;
        QString title;
        int index = -1; // column in the cache, -1 when absent
        bool numeric = false;
        std::function<QString(int row)> text;
    };
    QPointer<TableCache> m_cache;
    std::vector<Column> m_columns;
    int m_rows = 0;
    QList<QMetaObject::Connection> m_connections;
};
