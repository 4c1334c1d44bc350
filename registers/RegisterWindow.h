#pragma once
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class DataSource;
class DBComboBox;
class PlaceholderReservations;
class DBEdit;
class DBGrid;
class DBNavigator;
class QAction;
class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class Connection;
class TableCache;
class Transaction;

// The register window every base record is kept with: a record tab "Cadastro" with the
// fields and a column of buttons, a list tab "Consulta" with a grid over the same shared
// cache, a browsing and an editing state, a placeholder row written at once by Novo and
// deleted again by Cancelar, Salvar and Excluir applied at once, a delete guard, and
// window-wide shortcut keys that act only while their button is enabled.
//
// A member builds its fields into fieldsArea(), registers them with addField(), fills in
// the protected settings in its constructor and overrides the hooks where it differs.
class RegisterWindow : public QDialog {
    Q_OBJECT
public:
    ~RegisterWindow() override;

    // The opener may select the list tab (index 1) before showing the window.
    QTabWidget *PageControl1;
    QWidget *TabSheet1; // "Cadastro"
    QWidget *TabSheet2; // "Consulta"

    QWidget *Panel1; // the button column on the right of the record tab
    QPushButton *btnNovo, *btnAlterar, *btnSalvar, *btnCancelar, *btnExcluir, *btnConsultar, *btnSair;
    DBNavigator *DBNavigator1;
    QGroupBox *GroupBox1; // "Teclas de Atalho"; null when the member has no legend
    QLineEdit *Edit1;     // 1 pixel wide focus target
    DBGrid *DBGrid1;      // the list

    // Invisible shortcut items, one per button.
    QAction *Novo1, *Alterar1, *Salvar1, *Cancelar1, *Excluir1, *Consultar1, *Sair1;

    bool newRecord() const { return m_newRecord; }
    TableCache *cache() const { return m_cache; }
    // The database of the window's cache: its code and guard queries run there.
    Connection *connection() const;
    DataSource *dataSource() const { return m_source; }
    bool editing() const; // the window is in the editing state
    // Opened to pick a row, the window was closed by choosing one (not by Sair or the
    // close box).
    bool picked() const { return m_picked; }
    QList<QWidget *> dataFields() const { return m_fields; }

    // Handlers (the names the windows of this system use).
    virtual void FormShow();
    virtual void FormClose();
    virtual void btnNovoClick();
    virtual void btnAlterarClick();
    virtual void btnSalvarClick();
    virtual void btnCancelarClick();
    virtual void btnExcluirClick();
    virtual void btnConsultarClick();
    virtual void btnSairClick();
    // Shortcut items: each clicks its button only while that button is enabled.
    void Novo1Click();
    void Alterar1Click();
    void Salvar1Click();
    void Cancelar1Click();
    void Excluir1Click();
    void Consultar1Click();
    void Sair1Click();
    // Tab changes: the tab left first, then the tab shown.
    virtual void TabSheet1Show() {}
    virtual void TabSheet1Exit() {}
    virtual void TabSheet2Show();
    virtual void TabSheet2Exit() {}
    virtual void DBGrid1DblClick();
    virtual void DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Browsing state and editing state.
    virtual void navegar();
    virtual void editar();

    // Rows per page of the lists read by pages.
    static inline int listPageRows = 200;

    // How many codes Novo tries when another workstation takes them first.
    static constexpr int kCodeAttempts = 5;

protected:
    RegisterWindow(QWidget *parent, TableCache *cache, DataSource *source);

    // ---- what members set in their constructors ----
    enum class NewCode {
        Scan,         // close and reopen the cache, highest CODIGO + 1
        ScanOpenOnly, // the same over the rows the cache holds (opened if needed)
        Query,        // m_codeQuery selects MAX(CODIGO); + 1
    };
    enum class ListInEditing {
        Visible,       // the list stays visible; its rows cannot be changed while editing
        Hidden,        // the list tab is hidden while editing
        OneTabAtATime, // only one tab is ever shown: the record tab, or the list alone
    };
    enum FieldFeature { NoFeatures = 0, Highlight = 1, Keys = 2, HighlightAndKeys = 3 };

    QString m_sortField;         // OrdenarDataSet on show; empty: not sorted
    // The list reads the cache by pages in the order of m_sortField and CODIGO while the
    // window is open, for registers that can grow large.
    bool m_readByPages = false;
    bool m_reopenOnShow = false; // close and reopen the cache on show, not only refresh it
    void readFresh();
    NewCode m_newCode = NewCode::Scan;
    QStringList m_codeQuery; // for NewCode::Query
    ListInEditing m_listInEditing = ListInEditing::Visible;
    QWidget *m_firstField = nullptr;   // takes the focus on entering the editing state
    QWidget *m_cancelTarget = nullptr; // takes the focus before Cancel (Edit1 by default)
    QWidget *m_saveTarget = nullptr;   // takes the focus before Save; none by default
    QWidget *m_listFocus = nullptr;    // takes the focus when the list tab is shown
    bool m_gridEnterChooses = true;    // Enter in the grid chooses the row
    bool m_gridDoubleClickChooses = true;

    // ---- building ----
    // The area left of the button column where the member lays out its fields.
    QWidget *fieldsArea() const { return m_fieldsArea; }
    // The list tab's layout, holding the grid; a search box goes in above it.
    QVBoxLayout *listLayout() const { return m_listLayout; }
    // A search box above the grid, its caption on its left.
    // A search box over the list, as long as `column` is wide.
    QLineEdit *addListSearchBox(const QString &caption, const char *name, const QString &column);
    // The fields area as a grid of four equal columns, for addLabelled().
    QGridLayout *fourColumnGrid();
    // Registers a data field: enabled in the editing state, disabled in browsing.
    void addField(QWidget *field, int features = HighlightAndKeys);
    // The code field: always disabled.
    void addCodeField(QWidget *field);
    // A data edit in the fields area, named and bound to a column of the window's source.
    DBEdit *newEdit(const char *name, const QString &column, int fixedWidth = -1);
    // The state (UF) list in the fields area, named and bound to the source's UF column.
    DBComboBox *newUfBox(const char *name);
    // A field with its caption above it, in a grid of the fields area; returns the caption.
    QLabel *addLabelled(QGridLayout *form, const QString &caption, QWidget *field, int row, int column,
                        int span = 1);
    void setWindowSize(int width, int height, int fontPixels);
    void setButtonHeight(int height);
    void moveLegendToPanel();     // legend under the buttons instead of under the fields
    DBNavigator *takeNavigator(); // out of the button column, for the member to place
    void removeLegend();
    void addListColumn(const QString &field, const QString &title, int width = -1); // the last column fills the grid
    // Shows the list tab (alone, when only one tab is shown at a time) or the record tab.
    void showListTab();
    void showRecordTab();
    void showTab(int index, bool shown);
    static QPushButton *smallPictureButton(QWidget *parent, const QString &icon, const QString &hint);
    // A focus target: takes the focus only when the window gives it (never by Tab or a
    // click) and ignores typing, so nothing typed can vanish into it.
    static void makeFocusTarget(QLineEdit *edit);
    // One more invisible shortcut item, window-wide, always enabled.
    QAction *addShortcutItem(const char *name, const QString &caption, const QKeySequence &key,
                             std::function<void()> handler);
    // One that clicks `button` only while the button is enabled, like the items of the
    // button column.
    QAction *addButtonShortcut(const char *name, const QString &caption, const QKeySequence &key, QPushButton *button);

    // ---- hooks ----
    virtual int nextCode();                       // the code Novo proposes
    virtual void fillPlaceholder() {}             // values of the placeholder row besides CODIGO
    virtual void startNewRow() {}                 // the placeholder row is in edit mode
    virtual bool beforeSave() { return true; }    // checks before posting; false keeps editing
    virtual void writeRow();                      // Save: posts the row and applies it at once
    virtual bool deleteAllowed() { return true; } // the delete guard; shows its own message
    bool refuseDelete(const QString &reason);     // for the guard: shows why, returns false
    virtual void chooseFromList();                // a row chosen in the list: record tab
    void closePicked();                           // pick mode: the row chosen, the window closes
    virtual void afterSave() {}
    virtual void afterCancel() {}
    virtual void afterDelete() {}
    // Makes the row with this code the current one (Novo and Cancelar); false when absent.
    virtual bool locateCode(const QVariant &code);
    // Writes the placeholder row of Novo with its reservation in one transaction; false
    // when the code was taken by another workstation in the meantime. A member that reads
    // the next code inside that transaction (placeholderFindsCode) raises `code` to it.
    virtual bool insertPlaceholder(int &code);
    virtual bool placeholderFindsCode() const { return false; }

    // ---- helpers for members ----
    int scanCode(bool reopen);
    int queryCode(const QStringList &sql);
    // Applies the cache's pending change, with `extra` statements in the same transaction
    // when given; a refusal by the database rolls everything back and reloads the cache,
    // so the window follows it into the browsing state before the failure is shown.
    void applyChanges(const std::function<void(Transaction &)> &extra = {});
    // Save's first step: the typed text of every data field goes into the row. A value
    // that cannot be stored (not a number, not a date, out of range, too long) stops
    // Save here with one message naming the field's caption, the focus on that field
    // and everything typed kept; false then.
    bool storeTypedValues();
    void updateRowButtons(); // Alterar and Excluir only when there are rows
    // Switches the cache's filter off, keeping the row the user was on current.
    void filterOffKeepingRow();
    // Another register shown modally on its list tab, to look up or add the row a field
    // refers to. It is deleted once control is back in the event loop, so the caller may
    // still read what the user chose there.
    void showOnListTab(RegisterWindow *other);
    // Asks for a picture file (PNG, JPEG, BMP) and reads it, checked; nothing when the user gives up or the
    // file is refused (the reason is shown).
    std::optional<QByteArray> choosePictureFile();

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *makeButton(const QString &caption, const QString &icon);
    bool codeTaken(int code);
    QString tableName() const;
    // The row with `code` is still the placeholder this window wrote: reserved and
    // unchanged since.
    bool placeholderIntact(int code);
    // Writes the cache's pending change together with the reservation's.
    void applyWithReservation();
    // The placeholder row vanished (another workstation deleted it) before Save: stores
    // the typed values as a new row, under its code or the next free one.
    void storeAnew(const QVariantList &values, int code);
    void buildLegend();
    void dropPlaceholder(const QVariant &code);
    void discardForEnd();

    TableCache *m_cache;
    QPointer<TableCache> m_pagedCache; // read by pages while this window is open
    DataSource *m_source;
    std::unique_ptr<PlaceholderReservations> m_reservations;
    bool m_newRecord = false;
    bool m_editing = false;
    bool m_picked = false;
    bool m_shown = false;
    QList<QWidget *> m_fields;
    QWidget *m_fieldsArea;
    QVBoxLayout *m_leftColumn;
    QVBoxLayout *m_panelLayout;
    QVBoxLayout *m_listLayout;
    int m_buttonHeight = 35;
    int m_shownTab = 0; // for telling the tab left when the tab changes
};
