#include "RegisterListBox.h"
#include "Field.h"
#include "Command.h"
#include "TableCache.h"
#include "TextLimit.h"
#include <QLineEdit>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPointer>

// One column of a cache's visible rows, in the cache's order; empty until switched on.
class RegisterListModel : public QAbstractListModel {
public:
    RegisterListModel(TableCache *cache, const QString &column, QObject *parent)
        : QAbstractListModel(parent), m_cache(cache), m_column(column)
    {
    }

    bool on() const { return m_on; }

    void switchOn()
    {
        m_cache->open();
        beginResetModel();
        m_on = true;
        m_index = m_cache->fieldByName(m_column)->index();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || !m_on || !m_cache || !m_cache->isActive())
            return 0;
        return m_cache->recordCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_cache->valueAt(index.row(), m_index).toString();
    }

    void reset()
    {
        beginResetModel();
        if (m_cache && m_cache->isActive())
            m_index = m_cache->fieldByName(m_column)->index();
        endResetModel();
    }

private:
    QPointer<TableCache> m_cache;
    QString m_column;
    int m_index = -1;
    bool m_on = false;
};

RegisterListBox::RegisterListBox(TableCache *cache, const QString &column, QWidget *parent)
    : QComboBox(parent), m_model(new RegisterListModel(cache, column, this))
{
    setEditable(true);
    if (cache->command())
        TextLimit::toColumn(lineEdit(), cache->command()->connection(), cache->command()->tableName(), column);
    setInsertPolicy(QComboBox::NoInsert);
    // Measuring every entry for the width would read the whole register.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    setModel(m_model);
    // Rows reloaded or filtered by another window: the list follows, the typed text stays.
    connect(cache, &TableCache::rowsChanged, this, [this] {
        if (filled())
            keepingText([this] { m_model->reset(); });
    });
}

bool RegisterListBox::filled() const { return m_model->on(); }

// A reset model would choose its first entry and show it; the user's text stays instead.
void RegisterListBox::keepingText(const std::function<void()> &change)
{
    const QString text = currentText();
    const bool blocked = blockSignals(true);
    change();
    setCurrentIndex(-1);
    setEditText(text);
    blockSignals(blocked);
}

void RegisterListBox::fill()
{
    if (!filled())
        keepingText([this] { m_model->switchOn(); });
}

void RegisterListBox::showPopup()
{
    fill();
    QComboBox::showPopup();
}

void RegisterListBox::keyPressEvent(QKeyEvent *e)
{
    // Typed text completes from the list and the arrows walk it: both need the entries.
    const int key = e->key();
    const bool typed = !e->text().isEmpty() && e->text().at(0).isPrint();
    if (typed || e->matches(QKeySequence::Paste) || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End)
        fill();
    QComboBox::keyPressEvent(e);
}

void RegisterListBox::wheelEvent(QWheelEvent *e)
{
    fill();
    QComboBox::wheelEvent(e);
}
