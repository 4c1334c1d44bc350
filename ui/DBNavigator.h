#pragma once
#include "DataSource.h"
#include "TableCache.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class DataSource;
class QToolButton;
class TableCache;

// Four buttons (first, prior, next, last) that move a cache's cursor. They never take
// the keyboard focus; first/prior are off on the first row, next/last on the last,
// all of them when the cache is closed or empty.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last };

    explicit DBNavigator(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    QToolButton *button(Button which) const { return m_buttons[which]; }

    // For rows fetched from the database a few at a time: the navigator asks these
    // instead of the cache whether a move is possible and how to make it.
    void setMover(std::function<bool(Button)> canMove, std::function<void(Button)> move);
    void updateButtons();

signals:
    void clicked(DBNavigator::Button which); // after the cursor moved

protected:
    void changeEvent(QEvent *e) override;

private:
    void move(Button which);
    TableCache *cache() const;

    QPointer<DataSource> m_source;
    QPointer<TableCache> m_cache;
    QToolButton *m_buttons[4];
    QList<QMetaObject::Connection> m_connections;
    std::function<bool(Button)> m_canMove;
    std::function<void(Button)> m_move;
};
