#pragma once
#include "DataSource.h"
#include "TableCache.h"
#include <QObject>
#include <QPointer>
#include <QScopedValueRollback>
#include <QString>

class DataSource;
class Field;
class TableCache;

// What a bound control holds between the user's typing and the row: updateRecord()
// writes pending typed text into the field (throws DataError for a value that is not
// valid, keeping the text for correction).
class BoundControl {
public:
    virtual ~BoundControl() = default;
    virtual void updateRecord() = 0;
};

class QFocusEvent;

// True when a focus change leaves the control the focused one of its window: another
// window or a popup took the keyboard for a while. Such a change is no leaving of the field.
bool isFocusKeptInWindow(const QFocusEvent *e);

// The link of one control to one column of a data source's table cache. It relays the
// cache's signals as "the shown value may have changed" and asks the control to write
// its typed text before the row is posted or left.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent = nullptr);

    void setDataSource(DataSource *source, const QString &fieldName);
    // The control whose typed text is written when the row is posted or left; a value it
    // cannot write refuses the post through the cache (no exception crosses Qt's signals).
    void setControl(BoundControl *control) { m_control = control; }
    DataSource *dataSource() const { return m_source; }
    QString fieldName() const { return m_fieldName; }
    TableCache *dataSet() const;
    // The field object, looked up on each call (a reopened cache may rebuild its
    // fields); nullptr when the cache is closed or has no such column.
    Field *field() const;
    bool active() const;
    bool editing() const; // the cache is in Edit or Insert state
    // Puts the cache in edit mode when it is browsing (an empty cache starts a new row).
    void startEdit();

    // For a control whose text the user has just changed: starts editing with `loading`
    // set, so the control ignores the reload this causes, and puts the typed text back
    // when starting a new row in an empty cache reloaded the control.
    template <typename Read, typename Restore>
    void startEditKeepingText(bool &loading, Read read, Restore restore)
    {
        const QString typed = read();
        {
            QScopedValueRollback<bool> quiet(loading, true);
            startEdit();
        }
        if (read() != typed) {
            QScopedValueRollback<bool> quiet(loading, true);
            restore(typed);
        }
    }

signals:
    void valueChanged();  // cursor moved, state changed, or this column's value changed
    void updateRecord();  // the row is about to be posted or left (after the control wrote its text)

private:
    void disconnectCache();
    QPointer<DataSource> m_source;
    QPointer<TableCache> m_cache;
    QString m_fieldName;
    BoundControl *m_control = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
