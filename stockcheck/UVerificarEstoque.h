#pragma once
#include "StockCheck.h"
#include <QDateTime>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "Verificar Estoque": every product's current stock checked against its opening stock
// plus entries minus exits. Lists the products that differ (each with a box to choose it
// for "Corrigir") and, apart, those whose opening stock was never recorded, with the
// count of products found right. Administrators only (the main window checks).
class TFVerificarEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TFVerificarEstoque(QWidget *owner = nullptr);

    QLabel *txtResumo;
    QTableWidget *gridDiferencas, *gridDesconhecidos;
    QPushButton *btnVerificar, *btnCorrigir, *btnImprimir, *btnExcel, *btnSair;

    const StockCheckResult &resultado() const { return m_resultado; }
    // Ticks or clears the box of a differing product in the list.
    void escolher(int codigo, bool escolhido = true);

public slots:
    void FormShow();
    void btnVerificarClick();
    void btnCorrigirClick();
    void btnImprimirClick();
    void btnExcelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void criarControles();
    void mostrar();
    std::vector<CheckedProduct> escolhidos() const;

    StockCheckResult m_resultado;
    QDateTime m_quando;
    bool m_verificado = false;
};
