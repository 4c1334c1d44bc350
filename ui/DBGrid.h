#pragma once
#include "DataSource.h"
#include <QPointer>
#include <QTableView>

class DataSource;
class DBGridModel;
class TableCache;

// A read-only grid over a data source with whole-row, single selection. The selected
// row and the cache's cursor follow each other both ways. Windows react to dblClick()
// and keyDown() (DBGrid1DblClick / DBGrid1KeyDown).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void addColumn(const QString &fieldName, const QString &title = {}, int width = -1);
    void clearColumns();
    DBGridModel *gridModel() const { return m_model; }
    int selectedRow() const; // -1 when none

signals:
    void dblClick();
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void followCache();
    void onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    TableCache *cache() const;

    QPointer<DataSource> m_source;
    DBGridModel *m_model;
    bool m_syncing = false;
    QList<QMetaObject::Connection> m_connections;
};
