#pragma once
#include <QLabel>

class Connection;

// The main window's status bar note of how many products are below their minimum
// stock, the same products the detailed stock report lists under "Produtos abaixo do
// Estoque Mínimo": a product whose minimum is empty is never counted; a minimum of 0
// counts a product whose stock went below zero. Hidden when there are none. A click opens
// that report's filter window preset to those products.
class LowStockAlert : public QLabel {
    Q_OBJECT
public:
    explicit LowStockAlert(QWidget *parent = nullptr);

    static QString countSql();
    // Counts in the database; throws DataError.
    static int count(Connection *connection);
    static QString texto(int count); // "" for none

    int shownCount() const { return m_count; }

public slots:
    // Counts again and shows the result; a failure hides the note (it is a hint, and the
    // window that caused the count has its own error to show).
    void atualizar();
    // A count a posting made in its own transaction, or -1 to count here.
    void mostrar(int belowMinimum);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void display(int count);

    int m_count = 0;
};
