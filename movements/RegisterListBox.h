#pragma once
#include <QComboBox>
#include <functional>

class RegisterListModel;
class TableCache;

// An editable list of one column of a register (descriptions, names) that costs nothing
// until it is used: the register is opened and its entries listed the first time the user
// opens the list, types in it or scrolls it. The entries are read in place from the
// register's cache, so a register of 100,000 rows is never copied, and opening a window
// with such lists does not grow with the shop.
class RegisterListBox : public QComboBox {
    Q_OBJECT
public:
    RegisterListBox(TableCache *cache, const QString &column, QWidget *parent = nullptr);

    void fill(); // once; later calls do nothing
    bool filled() const;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void keepingText(const std::function<void()> &change);

    RegisterListModel *m_model;
};
