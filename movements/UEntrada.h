#pragma once
#include "MovementCursor.h"
#include "MovementLookup.h"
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
class ProductCodeEdit;

// "Entrada de Produtos": records goods received and raises the product's stock by the
// quantity. Built on the register window pattern over the shared movement cache, which
// here holds only the movement shown: the window walks the movements of its own type by
// code in the database. Saving or deleting writes the movement and the stock change
// together through StockPosting. TFSaida derives from it.
//
// Made for the counter: the product field takes a code or a scanned barcode and Enter
// goes on to the quantity; price and supplier come from the product only when the
// product is chosen or changed; "Não" to a stock question goes back to the quantity with
// everything kept; Ctrl+F1 starts the next line of the same invoice.
class TFEntrada : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFEntrada(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11;
    DBEdit *DBEdit1;  // CODIGO
    DBEdit *DBEdit3;  // NOTA_COMPRA
    ProductCodeEdit *DBEdit2; // PRODUTO: a product's code or barcode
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
    QLabel *txtEstoque;       // exit window: "Estoque: 14 UN" of the product chosen
    QLineEdit *Edit2, *Edit5; // focus targets of Save and Cancel
    QAction *N2, *N3;         // Left and Right: previous and next movement
    QAction *Produto1, *Fornecedor1, *CentroCusto1; // F3, F6, F9: the buttons with those captions
    QAction *NovaLinhaNota1;  // Ctrl+F1: a new movement on the invoice just saved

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
    void NovaLinhaNota1Click();
    void DBEdit2Change();
    void recalcularTotal(); // DBEdit5Change, DBEdit6Change
    void N2Click();
    void N3Click();
    void navegar() override;
    void editar() override;

protected:
    enum class Kind { Entry, Exit };
    TFEntrada(QWidget *parent, Kind kind);

    bool insertPlaceholder(int &code) override;
    bool placeholderFindsCode() const override { return true; }
    void startNewRow() override;
    bool locateCode(const QVariant &code) override;
    void readTogether(const std::function<void()> &reads);
    void afterCancel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void navigate(int button);
    void posicionarProduto();
    void refreshProduct(const QVariant &code);
    // The product field's typed text written (a barcode as its product's code); false
    // with the reason shown and the focus kept in the field.
    bool confirmarProduto();
    void produtoEscolhido();   // price and supplier of a product chosen or changed
    void atualizarEstoque();   // the stock beside the quantity, read again
    void mostrarEstoque(const std::optional<ProductFacts> &product);
    // The stock questions, with their numbers; false on "Não".
    bool confirmarEstoque(const ProductFacts &product, const QString &type, double delta, double quantity);
    // A refusal at Save: the reason, the focus on the field, the editing goes on.
    void recusar(const QString &message, QWidget *field);
    std::optional<MovementEffect> currentEffect() const;
    Field *field(const char *name) const;

    Kind m_kind;
    QString m_tipo;
    MovementCursor m_cursor;
    StockPosting m_posting;
    MovementEffect m_before;      // what the movement did when Alterar was pressed
    QVariant m_codeBeforeNew;     // shown again when a new movement is cancelled
    QVariant m_placeholderCode;   // written by Novo, not yet loaded
    QString m_priceColumn;        // PRECO_COMPRA or PRECO_VENDA
    QString m_partnerColumn;      // FORNECEDOR or CLIENTE
    MovementLookup m_lookup;
    bool m_supplierKept = false;  // a supplier given by the user or the invoice stays
    QVariantMap m_lastInvoice;    // invoice, partner, cost centre and date last saved
};
