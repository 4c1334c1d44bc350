#pragma once
#include "GuardQuery.h"
#include "ProductPhoto.h"
#include "RegisterWindow.h"
#include <memory>

class DBEdit;
class DBImage;
class DBLookupComboBox;
class DBMemo;
class CacheView;
class QLabel;
class QLineEdit;
class QPushButton;

// "Cadastro de Produtos": the product catalogue. Only one tab is shown at a time; the
// current stock can be typed only for a new product (and is kept as its opening stock);
// the stock totals at purchase and sale price follow the product shown; the photo goes
// through its own statements; the list is searched by description, barcode, reference
// and code in turn. Opened by a movement window with the product-pick flag set, a choice
// in the list stores the product's code as the picked product and closes the window.
class TFProdutos : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFProdutos(QWidget *parent = nullptr);
    ~TFProdutos() override;

    DBEdit *DBEdit1;  // CODIGO
    DBEdit *DBEdit2;  // CODIGOBARRAS
    DBEdit *DBEdit3;  // DESCRICAO
    DBEdit *DBEdit11; // UNIDADE
    DBEdit *DBEdit4;  // REFERENCIA
    DBEdit *DBEdit10; // ESTOQUEATUAL: editable only for a new product
    DBEdit *DBEdit6;  // ESTOQUE_MINIMO
    DBEdit *DBEdit7;  // ESTOQUE_MAXIMO
    DBEdit *DBEdit8;  // PRECO_COMPRA
    DBEdit *DBEdit9;  // PRECO_VENDA
    DBEdit *DBEdit12; // FORNECEDOR
    DBLookupComboBox *DBLookupComboBox2; // FORNECEDOR by the supplier's description
    QPushButton *btnFornecedor;          // F3
    DBEdit *DBEdit14; // POS_PRATELEIRA
    DBEdit *DBEdit13; // GRUPO
    DBLookupComboBox *DBLookupComboBox1; // GRUPO by the group's description
    QPushButton *btnGrupo;               // F6
    DBEdit *DBEdit5;  // SUBGRUPO
    DBLookupComboBox *DBLookupComboBox3; // SUBGRUPO, among the chosen group's subgroups
    QPushButton *btnSubgrupo;            // F7
    DBMemo *DBMemo1;  // OBS
    DBImage *DBImage1; // the photo
    QLineEdit *txtTotalEstoqueCompra, *txtTotalEstoqueVenda;
    QLineEdit *txtDescricao; // search box of the list
    QAction *Fornecedor1, *Grupo1, *Subgrupo1, *Foto1;

    ProductPhoto &photo() { return m_photo; }

    void FormShow() override;
    void FormClose() override;
    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnExcluirClick() override;
    void navegar() override;
    void editar() override;
    void TabSheet1Show() override;
    void TabSheet1Exit() override;

    void atualizar_totais();
    static bool IsNumeric(const QString &text);
    void txtDescricaoChange();
    void DBLookupComboBox1Click();
    void DBImage1Click();
    void btnFornecedorClick();
    void btnGrupoClick();
    void btnSubgrupoClick();

protected:
    bool beforeSave() override;
    void writeRow() override;
    void afterCancel() override;
    void chooseFromList() override;
    bool deleteAllowed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields();
    void buildList();
    QWidget *lookupRow(DBEdit *code, DBLookupComboBox *list, QPushButton *button);
    QPushButton *keyButton(const char *name, const QString &caption, const QString &hint);
    void reloadPhoto();
    QVariant currentCode() const;
    bool filterFinds(const QString &expression);
    bool codigoDeBarrasLivre();

    GuardQuery QMovimentacao;
    ProductPhoto m_photo;
    CacheView *m_subgroups; // the subgroup list: its own filter over TBSUBGRUPO
};
