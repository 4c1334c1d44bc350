#pragma once
#include "DataSource.h"
#include "FieldLink.h"
#include <QComboBox>
#include <QPointer>
#include <memory>
#include <optional>

class CacheView;
class Connection;
class DataSource;
class KeyedPages;

class LookupListModel;

// A drop-down list bound to one column (the key stored) that lists the rows of another
// cache: it shows the list field of the row whose key equals the bound value, and
// choosing an entry stores that row's key. Rows added to the list cache appear at once.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    ~DBLookupComboBox() override;

    void setDataSource(DataSource *source, const QString &fieldName);
    void setListSource(DataSource *list, const QString &keyField, const QString &listField);
    // Lists the rows of a view over a cache instead: its own filter and order, so
    // restricting this list blanks no other list of the same cache.
    void setListView(CacheView *view, const QString &keyField, const QString &listField);
    // Lists a table through the engine a page at a time, read as the list is scrolled
    // (KeyedPages), for registers that can grow: opening the window reads no list. The
    // entry of the bound value is read by its key when it is not among the pages read.
    void setListPages(Connection *connection, const QString &table, const QString &keyField, const QString &listField);
    DataSource *dataSource() const { return m_link.dataSource(); }
    // The text shown: the chosen entry's, or that of the bound value read by its key.
    QString shownText() const;
    void showPopup() override;
    DataSource *listSource() const { return m_list; }

    QVariant keyValue() const;    // key of the entry shown; null when none
    QVariant keyAt(int index) const;

private:
    void listReloaded();
    void showValue();
    void onActivated(int index);

    FieldLink m_link;
    LookupListModel *m_model;
    std::unique_ptr<KeyedPages> m_pages;
    QPointer<DataSource> m_list;
    bool m_loading = false;
    // The value shown and the entry it took, until the event loop turns.
    struct Shown {
        QVariant key;
        int index;
    };
    std::optional<Shown> m_shown;
    bool m_forgetShownQueued = false;
};
