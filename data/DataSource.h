#pragma once
#include <QObject>

class TableCache;

// The point where window controls bind to a table cache.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(const QString &name, TableCache *dataSet, QObject *parent = nullptr)
        : QObject(parent), m_dataSet(dataSet)
    {
        setObjectName(name);
    }
    TableCache *dataSet() const { return m_dataSet; }
    void setDataSet(TableCache *d) { m_dataSet = d; }

private:
    TableCache *m_dataSet;
};
