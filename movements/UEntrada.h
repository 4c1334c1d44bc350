#pragma once
#include "MovementCursor.h"
#include "RegisterWindow.h"
#include "StockPosting.h"
#include <functional>
#include <optional>

class DBEdit;
class Field;
class DBLookupComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Entrada de Produtos": records goods received and raises the product's stock by the
// quantity. Built on the register window pattern over the shared movement cache, which
// here holds only the movement shown: the window walks the movements of its own type by
// code in the database. Saving or deleting writes the movement and the stock change
// together through StockPosting. TFSaida derives from it.
class TFEntrada : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFEntrada(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11;
    DBEdit *DBEdit1;  // CODIGO
    DBEdit *DBEdit3;  // NOTA_COMPRA
    DBEdit *DBEdit2;  // PRODUTO
    DBEdit *DBEdit5;  // QUANTIDADE
    DBEdit *DBEdit6;  // PRECO_UNITARIO
    DBEdit *DBEdit7;  // PRECO_TOTAL
    DBEdit *DBEdit8;  // FORNECEDOR (entry)
    DBEdit *DBEdit10; // CLIENTE (exit)
    DBEdit *DBEdit20; // CENTRO_CUSTO
    DBEdit *DBEdit4;  // DATA
    DBEdit *DBEdit9;  // HORARIO
    DBLookupComboBox *DBLookupComboBox1; // products
    DBLookupComboBox *DBLookupComboBox2; // suppliers (entry)
    DBLookupComboBox *DBLookupComboBox3; // clients (exit)
    DBLookupComboBox *DBLookupComboBox4; // cost centres
    QPushButton *btnProduto, *btnFornecedor, *btnCentroCusto;
    QPushButton *btnImportarNFe; // entry window: goods received from an NF-e file
    QLineEdit *Edit2, *Edit5; // focus targets of Save and Cancel
    QAction *N2, *N3;         // Left and Right: previous and next movement

    MovementCursor &cursor() { return m_cursor; }
    QString tipo() const { return m_tipo; }

    void FormShow() override;
    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnExcluirClick() override;
    void btnConsultarClick() override;
    void btnProdutoClick();
    void btnFornecedorClick();
    void btnCentroCustoClick();
    void btnImportarNFeClick();

    // What "Importar NF-e (XML)" runs: returns how many invoices were posted. Set by the
    // program; without it the button stays hidden.
    using InvoiceImport = std::function<int(QWidget *owner)>;
    static void setInvoiceImport(InvoiceImport import);
    void DBLookupComboBox1Click();
    void DBLookupComboBox1Exit();
    void DBEdit2Change();
    void recalcularTotal(); // DBEdit5Change, DBEdit6Change
    void N2Click();
    void N3Click();
    void navegar() override;
    void editar() override;

protected:
    enum class Kind { Entry, Exit };
    TFEntrada(QWidget *parent, Kind kind);

    bool insertPlaceholder(int code) override;
    void startNewRow() override;
    bool locateCode(const QVariant &code) override;
    void afterCancel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void navigate(int button);
    void posicionarProduto();
    void writeTypedText();
    void refreshProduct(const QVariant &code);
    void discardAfterRefusal();
    bool limitQuestion(const ProductFacts &product, const QString &type, double newStock);
    std::optional<MovementEffect> currentEffect() const;
    Field *field(const char *name) const;

    Kind m_kind;
    QString m_tipo;
    MovementCursor m_cursor;
    StockPosting m_posting;
    MovementEffect m_before;      // what the movement did when Alterar was pressed
    QVariant m_codeBeforeNew;     // shown again when a new movement is cancelled
    QString m_priceColumn;        // PRECO_COMPRA or PRECO_VENDA
};
