/*
 * Drives the groups, subgroups, cost-centre and company register windows by key presses and
 * clicks, and checks each step against a TestDatabase. Most tests are data-driven by a window
 * class name: memberOf maps it to a table and text column, openWindow builds and activates the
 * window, and insertRow and textOf write and read that column. Racing wraps the groups or
 * cost-centre window so that each code it proposes is taken just before it writes its placeholder
 * row. Dialog answers and file names are queued on scripted() before the key that asks for them,
 * and what was shown is read back afterwards; init empties those queues before each test.
 */
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBImage.h"
#include "DBLookupComboBox.h"
#include "Connection.h"
#include "FieldHighlight.h"
#include "Placeholders.h"
#include "Startup.h"
#include "TableCache.h"
#include "RegisterTestTools.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UCentroCusto.h"
#include "UDM.h"
#include "UEmpresa.h"
#include "UGrupo.h"
#include "USubGrupo.h"
#include <QElapsedTimer>
#include <QGroupBox>
#include <QProcess>
#include <QSqlDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

using namespace RegisterTestTools;

namespace {

// The four registers of this folder, by class name, with the table each keeps and the
// text column its first field edits.
struct Member {
    // The table each register keeps and the column its first field edits.
    QString table;
    QString textColumn;
};

// A name other than the first three falls to the company table.
Member memberOf(const QString &window)
{
    if (window == "TFGrupo")
        return {"TGRUPO", "DESCRICAO"};
    if (window == "TFSubGrupo")
        return {"TSUBGRUPO", "DESCRICAO"};
    if (window == "TFCentroCusto")
        return {"CENTRO_CUSTO", "DESCRICAO"};
    return {"TEMPRESA", "RAZAO_SOCIAL"};
}

// The register by class name, shown and active.
std::unique_ptr<RegisterWindow> openWindow(const QString &window)
{
    // Any other name builds the company window, the same fallback as memberOf.
    std::unique_ptr<RegisterWindow> w;
    if (window == "TFGrupo")
        w = std::make_unique<TFGrupo>();
    else if (window == "TFSubGrupo")
        w = std::make_unique<TFSubGrupo>();
    else if (window == "TFCentroCusto")
        w = std::make_unique<TFCentroCusto>();
    else
        w = std::make_unique<TFEmpresa>();
    activate(w.get());
    return w;
}

// Table and column names come from memberOf and are put into the SQL text; code and text are bound
// as values.
void insertRow(TestDatabase &db, const Member &m, int code, const QString &text)
{
    db.exec(QStringLiteral("INSERT INTO %1 (CODIGO, %2) VALUES (?, ?)").arg(m.table, m.textColumn), {code, text});
}

// Returns the QVariant, not a string, so a test can tell a null column from an empty text.
QVariant textOf(TestDatabase &db, const Member &m, int code)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = ?").arg(m.textColumn, m.table), {code});
}

void addWindowColumn()
{
    QTest::addColumn<QString>("window");
}

// The row order of every eachWindow table.
const char *const kWindows[] = {"TFGrupo", "TFSubGrupo", "TFCentroCusto", "TFEmpresa"};

// A table of one row per register.
void eachWindow()
{
    // One row per window, each named after its class.
    addWindowColumn();
    for (const char *w : kWindows)
        QTest::newRow(w) << QString::fromLatin1(w);
}

// A table of the two ways Novo finds its code: a scan of the rows (groups) and a query
// of the highest code (cost centres).
void eachCodeSource()
{
    // Groups find the next code by scanning rows and cost centres by querying the highest code;
    // both run below.
    addWindowColumn();
    QTest::newRow("scan") << "TFGrupo";
    QTest::newRow("code query") << "TFCentroCusto";
}

// A groups or cost-centre window beside which another workstation takes each proposed
// code just before this one writes its placeholder row.
template <class Window> class Racing : public Window {
public:
    // proposals is held by reference, so the test reads the count after the window has run.
    Racing(TestDatabase &db, Member member, int races, int &proposals)
        : m_db(db), m_member(std::move(member)), m_races(races), m_proposals(proposals)
    {
    }

protected:
    // Takes the base class's proposal, then, while races remain, inserts a row under that very
    // code so the placeholder write that follows clashes. With row 1 stored and races = 2, codes 2
    // and 3 are taken and 4 is written.
    int nextCode() override
    {
        const int code = Window::nextCode();
        ++m_proposals;
        if (m_races > 0) {
            --m_races;
            insertRow(m_db, m_member, code, QStringLiteral("OUTRA ESTACAO"));
        }
        return code;
    }

private:
    TestDatabase &m_db;
    Member m_member;
    // Counts down on each proposal; once it reaches 0, proposals are left free.
    int m_races;
    // Counts every proposal, including the last one that is written or given up.
    int &m_proposals;
};

// The groups (code scan) or cost-centre (code query) window racing another workstation
// `races` times, shown and active; `proposals` counts the codes it proposed.
std::unique_ptr<RegisterWindow> openRacing(const QString &window, TestDatabase &db, int races, int &proposals)
{
    // Any name other than TFGrupo builds the cost-centre racer.
    const Member m = memberOf(window);
    std::unique_ptr<RegisterWindow> w;
    if (window == "TFGrupo")
        w = std::make_unique<Racing<TFGrupo>>(db, m, races, proposals);
    else
        w = std::make_unique<Racing<TFCentroCusto>>(db, m, races, proposals);
    activate(w.get());
    return w;
}

} // namespace

// Tests run in declaration order; each _data slot fills the table that its namesake runs once per
// row.
class TestRegisters : public QObject {
    Q_OBJECT
private slots:
    void init();

    // The pattern, on every register of this folder.
    void emptyTableOffersOnlyNovo_data() { eachWindow(); }
    void emptyTableOffersOnlyNovo();
    void novoTakesHighestCodePlusOne_data() { eachWindow(); }
    void novoTakesHighestCodePlusOne();
    void novoThenCancelDeletesPlaceholder_data();
    void novoThenCancelDeletesPlaceholder();
    void alterarThenCancelRestoresValues_data() { eachWindow(); }
    void alterarThenCancelRestoresValues();
    void typedTextIsSaved_data() { eachWindow(); }
    void typedTextIsSaved();
    void untouchedPlaceholderIsKeptBySave_data() { eachWindow(); }
    void untouchedPlaceholderIsKeptBySave();
    void deletingLastRowDisablesAlterarAndExcluir_data() { eachWindow(); }
    void deletingLastRowDisablesAlterarAndExcluir();
    void deleteAnsweredNoKeepsRow();
    void disabledShortcutsDoNothing_data() { eachWindow(); }
    void disabledShortcutsDoNothing();
    void escNeverClosesWindow();
    void layoutCaptionsAndLegend_data();
    void layoutCaptionsAndLegend();
    void concurrentNovoTakesNextCode_data() { eachCodeSource(); }
    void concurrentNovoTakesNextCode();
    void concurrentNovoGivesUpWithMessage_data() { eachCodeSource(); }
    void concurrentNovoGivesUpWithMessage();
    void refusedSaveReturnsToBrowsing();
    void openerCanSelectListTab();
    void endedFromOutsideDropsPlaceholderAndFreesFile_data();
    void endedFromOutsideDropsPlaceholderAndFreesFile();

    // Groups.
    void groupDeleteGuards_data();
    void groupDeleteGuards();
    void gridEnterShowsChosenRow();
    void listCannotChangeRowWhileEditing();
    void highlightFollowsFocusOnColouredTheme_data();
    void highlightFollowsFocusOnColouredTheme();

    // Subgroups.
    void subgroupGuardRefusesDeleteOfUsedSubgroup();
    void subgroupShowRemovesFilter();
    void subgroupFieldKeysMoveFocus();
    void subgroupGroupCodeAndListInStep();
    void groupAddedThroughGroupsWindowIsInListAtOnce();
    void invalidGroupCodeIsRefusedAndKept();
    void groupButtonOnlyWhileEditing();

    // Cost centres and company.
    void listTabHiddenWhileEditing_data();
    void listTabHiddenWhileEditing();
    void companyMailAndSiteKeepCase();
    void logoKeyOnlyWhileEditing();
    void logoIsStoredAsFileBytesOnSave_data();
    void logoIsStoredAsFileBytesOnSave();
    void logoIsDroppedByCancel();
    void badLogoFilesAreRefused_data();
    void badLogoFilesAreRefused();
    void logoInFullColourWhileBrowsing();

    // Faults found trying the windows as a new user would.
    void disabledFieldsLookDisabled_data() { eachWindow(); }
    void disabledFieldsLookDisabled();
    void tabNeverLeavesFocusInvisible_data() { eachWindow(); }
    void tabNeverLeavesFocusInvisible();
    void crashedPlaceholderIsCleanedAtStart_data();
    void crashedPlaceholderIsCleanedAtStart();
    void placeholderOfLivingWorkstationIsKept();
    void listsReadFreshRows_data() { eachWindow(); }
    void listsReadFreshRows();
    void refusedSaveShowsStoredValues_data() { eachWindow(); }
    void refusedSaveShowsStoredValues();
    void vanishedPlaceholderIsStoredAnew_data();
    void vanishedPlaceholderIsStoredAnew();
};

void TestRegisters::init()
{
    // Empties the scripted dialog queues so each test sees only its own dialogs.
    freshDialogs();
}

// ---------------------------------------------------------------- the pattern

void TestRegisters::emptyTableOffersOnlyNovo()
{
    // With no rows, the window is browsing and Alterar and Excluir are disabled.
    QFETCH(QString, window);
    TestDatabase db;
    auto w = openWindow(window);

    QVERIFY(browsing(w.get()));
    QVERIFY(!w->btnAlterar->isEnabled());
    QVERIFY(!w->btnExcluir->isEnabled());
    // F2 and Shift+Del do nothing on an empty table; not even the delete question is shown.
    press(w.get(), Qt::Key_F2);
    press(w.get(), Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(browsing(w.get()));
    QVERIFY(scripted().shown.empty()); // no delete question either

    // Novo writes its placeholder row under code 1 at once, so the database holds the code before
    // Save.
    press(w.get(), Qt::Key_F1);
    QVERIFY(editingState(w.get()));
    QCOMPARE(currentCode(w.get()), 1);
    QCOMPARE(db.scalar("SELECT CODIGO FROM " + memberOf(window).table).toInt(), 1);
}

void TestRegisters::novoTakesHighestCodePlusOne()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    // Codes 1, 2 and 7: the proposal is 8, the highest plus one, not the gap at 3.
    for (int code : {1, 2, 7})
        insertRow(db, m, code, QStringLiteral("R%1").arg(code));
    auto w = openWindow(window);

    press(w.get(), Qt::Key_F1);
    QCOMPARE(currentCode(w.get()), 8);
    typeText("oitavo");
    press(w.get(), Qt::Key_F5);
    QCOMPARE(textOf(db, m, 8).toString(), QString("OITAVO"));

    // Delete the highest code: the next Novo takes it again.
    QVERIFY(w->cache()->locate("CODIGO", 8));
    scripted().answers.push(true);
    press(w.get(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(rowCount(db, m.table), 3);
    press(w.get(), Qt::Key_F1);
    QCOMPARE(currentCode(w.get()), 8);
}

void TestRegisters::novoThenCancelDeletesPlaceholder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    // 4 windows × 3 ways of cancelling gives 12 rows, named such as "TFGrupo esc".
    for (const char *w : kWindows)
        for (const char *how : {"button", "esc", "close"})
            QTest::addRow("%s %s", w, how) << QString::fromLatin1(w) << QString::fromLatin1(how);
}

void TestRegisters::novoThenCancelDeletesPlaceholder()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "PRIMEIRO");
    auto w = openWindow(window);

    // Novo writes the placeholder, so the table holds 2 rows before anything is typed.
    click(w->btnNovo);
    QCOMPARE(rowCount(db, m.table), 2);
    typeText("rascunho");
    if (how == "button")
        click(w->btnCancelar);
    else if (how == "esc")
        press(w.get(), Qt::Key_Escape);
    else
        w->close();

    // Each of the three ways removes the placeholder, leaves row 1 untouched and shows no error.
    QCOMPARE(rowCount(db, m.table), 1);
    QCOMPARE(textOf(db, m, 1).toString(), QString("PRIMEIRO"));
    QVERIFY(browsing(w.get()));
    QVERIFY(w->btnAlterar->isEnabled());
    // Only closing hides the window; the button and Esc leave it open.
    QCOMPARE(w->isVisible(), how != "close");
    QVERIFY(scripted().errors().isEmpty());

    // The next Novo proposes the same code again.
    activate(w.get());
    click(w->btnNovo);
    QCOMPARE(currentCode(w.get()), 2);
}

void TestRegisters::alterarThenCancelRestoresValues()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "ORIGINAL");
    auto w = openWindow(window);

    press(w.get(), Qt::Key_F2);
    QVERIFY(editingState(w.get()));
    // newRecord is false when the row already existed, the case in which Cancel restores its
    // values.
    QVERIFY(!w->newRecord());
    // F2 puts the focus in the first field, which in each window is a QLineEdit.
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    field->selectAll();
    typeText("mudado");
    press(w.get(), Qt::Key_Escape);

    // After Esc the database, the cache field and the widget all hold the first value.
    QVERIFY(browsing(w.get()));
    QCOMPARE(rowCount(db, m.table), 1);
    QCOMPARE(textOf(db, m, 1).toString(), QString("ORIGINAL"));
    QCOMPARE(w->cache()->fieldByName(m.textColumn)->asString(), QString("ORIGINAL"));
    QCOMPARE(field->text(), QString("ORIGINAL"));
}

void TestRegisters::typedTextIsSaved()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "ANTIGO");
    auto w = openWindow(window);

    press(w.get(), Qt::Key_F2);
    qobject_cast<QLineEdit *>(QApplication::focusWidget())->selectAll();
    typeText("novo nome ação");
    click(w->btnSalvar);
    QVERIFY(browsing(w.get()));
    // Lower-case text, accented letters included, is stored in upper case.
    QCOMPARE(textOf(db, m, 1).toString(), QString("NOVO NOME AÇÃO"));
}

void TestRegisters::untouchedPlaceholderIsKeptBySave()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    auto w = openWindow(window);

    // Novo and Save with nothing typed keep the placeholder as a real row whose text is null.
    press(w.get(), Qt::Key_F1);
    press(w.get(), Qt::Key_F5);
    QVERIFY(browsing(w.get()));
    QCOMPARE(rowCount(db, m.table), 1);
    QVERIFY(textOf(db, m, 1).isNull());
    QVERIFY(w->btnAlterar->isEnabled());
    QVERIFY(w->btnExcluir->isEnabled());
}

void TestRegisters::deletingLastRowDisablesAlterarAndExcluir()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    // The only row is code 5, so deleting it empties the table.
    insertRow(db, m, 5, "UNICO");
    auto w = openWindow(window);

    scripted().answers.push(true);
    click(w->btnExcluir);
    // Exactly one question is shown, the delete question, and Yes deletes the row.
    QCOMPARE(scripted().texts(), QStringList{"Você realmente deseja excluir o registro?"});
    QCOMPARE(rowCount(db, m.table), 0);
    // With no row left, Alterar and Excluir are disabled again.
    QVERIFY(!w->btnAlterar->isEnabled());
    QVERIFY(!w->btnExcluir->isEnabled());
    QVERIFY(browsing(w.get()));
}

void TestRegisters::deleteAnsweredNoKeepsRow()
{
    TestDatabase db;
    insertRow(db, memberOf("TFGrupo"), 1, "FICA");
    TFGrupo w;
    activate(&w);
    // The answer No keeps the row; the question was the only dialog shown.
    scripted().answers.push(false);
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(scripted().shown.size(), size_t(1));
    QCOMPARE(rowCount(db, "TGRUPO"), 1);
    QVERIFY(w.btnExcluir->isEnabled());
}

void TestRegisters::disabledShortcutsDoNothing()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "UM");
    auto w = openWindow(window);

    // Browsing: Salvar and Cancelar are disabled.
    press(w.get(), Qt::Key_F5);
    press(w.get(), Qt::Key_Escape);
    QVERIFY(browsing(w.get()));
    QVERIFY(w->isVisible());

    // Editing: Novo, Alterar, Excluir, Consultar and Sair are disabled.
    press(w.get(), Qt::Key_F2);
    press(w.get(), Qt::Key_F1);
    press(w.get(), Qt::Key_F2);
    press(w.get(), Qt::Key_Delete, Qt::ShiftModifier);
    press(w.get(), Qt::Key_F8);
    press(w.get(), Qt::Key_F4);
    QVERIFY(editingState(w.get()));
    QVERIFY(w->isVisible());
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    QCOMPARE(rowCount(db, m.table), 1);
    QVERIFY(scripted().shown.empty());

    // Back in browsing, F8 and F4 act.
    press(w.get(), Qt::Key_Escape);
    press(w.get(), Qt::Key_F8);
    QCOMPARE(w->PageControl1->currentIndex(), 1);
    press(w.get(), Qt::Key_F4);
    QVERIFY(!w->isVisible());
}

void TestRegisters::escNeverClosesWindow()
{
    TestDatabase db;
    TFGrupo w;
    activate(&w);
    // Esc sent straight to the dialog, past the shortcut items, still does not close it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    QVERIFY(w.isVisible());
    press(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
}

void TestRegisters::layoutCaptionsAndLegend_data()
{
    // Each row gives caption, size, font pixel size and whether the window has the shortcut legend
    // box.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<bool>("legend");
    QTest::newRow("grupo") << "TFGrupo"
                           << "Cadastro de Grupos" << QSize(424, 362) << 12 << true;
    QTest::newRow("subgrupo") << "TFSubGrupo"
                              << "Cadastro de Subgrupos" << QSize(424, 362) << 12 << true;
    // The cost-centre window is the one row without a legend.
    QTest::newRow("centro") << "TFCentroCusto"
                            << "Cadastro de Centro de Custo" << QSize(508, 376) << 13 << false;
    QTest::newRow("empresa") << "TFEmpresa"
                             << "Cadastro de Empresa" << QSize(672, 564) << 13 << true;
}

void TestRegisters::layoutCaptionsAndLegend()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(int, fontPixels);
    QFETCH(bool, legend);
    TestDatabase db;
    auto w = openWindow(window);

    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->font().family(), QString("Arial"));
    QCOMPARE(w->font().pixelSize(), fontPixels);
    QCOMPARE(w->PageControl1->tabText(0), QString("Cadastro"));
    QCOMPARE(w->PageControl1->tabText(1), QString("Consulta"));
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    const QStringList captions{"Novo", "Alterar", "Salvar", "Cancelar", "Excluir", "Consultar", "Sair"};
    const QList<QPushButton *> buttons{w->btnNovo,    w->btnAlterar,   w->btnSalvar, w->btnCancelar,
                                       w->btnExcluir, w->btnConsultar, w->btnSair};
    // The seven buttons share size, focus policy, cursor and an icon, in the caption order above.
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(), captions[i]);
        QCOMPARE(buttons[i]->size(), QSize(115, 35));
        QCOMPARE(buttons[i]->focusPolicy(), Qt::NoFocus);
        QCOMPARE(buttons[i]->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!buttons[i]->icon().isNull());
    }
    // A window without the legend has no GroupBox1 at all.
    QCOMPARE(w->GroupBox1 != nullptr, legend);
    if (legend) {
        QCOMPARE(w->GroupBox1->title(), QString("Teclas de Atalho"));
        QStringList lines;
        // The legend lines are compared in the order findChildren returns the labels.
        for (QLabel *l : w->GroupBox1->findChildren<QLabel *>())
            lines << l->text();
        QCOMPARE(lines, (QStringList{"F1 para Novo", "F2 para Alterar", "F5 para Salvar", "ESC para Cancelar",
                                     "Shif+Del para Excluir", "F8 para Consultar", "F4 para Sair"}));
    }
    // Edit1 is one pixel wide, so it cannot be seen.
    QCOMPARE(w->Edit1->width(), 1);
}


void TestRegisters::concurrentNovoTakesNextCode()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "PRIMEIRO");
    int proposals = 0;
    // Two races with row 1 stored: proposals 2 and 3 are taken and 4 is free.
    auto w = openRacing(window, db, 2, proposals);

    // Codes 2 and 3 are taken by the other workstation between proposal and writing.
    press(w.get(), Qt::Key_F1);
    QVERIFY(editingState(w.get()));
    // The window moves on to code 4 without a dialog.
    QCOMPARE(currentCode(w.get()), 4);
    QVERIFY(scripted().shown.empty());
    typeText("meu");
    press(w.get(), Qt::Key_F5);

    // Rows 1, 2, 3 and 4: the other workstation's two rows stay and this one's text is under 4.
    QCOMPARE(rowCount(db, m.table), 4);
    QCOMPARE(textOf(db, m, 2).toString(), QString("OUTRA ESTACAO"));
    QCOMPARE(textOf(db, m, 3).toString(), QString("OUTRA ESTACAO"));
    QCOMPARE(textOf(db, m, 4).toString(), QString("MEU"));
}


void TestRegisters::concurrentNovoGivesUpWithMessage()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "PRIMEIRO");
    int proposals = 0;
    // 100 races is more than kCodeAttempts, so every proposal is taken.
    auto w = openRacing(window, db, 100, proposals);

    press(w.get(), Qt::Key_F1);
    // The window proposes exactly kCodeAttempts codes and then gives up.
    QCOMPARE(proposals, RegisterWindow::kCodeAttempts);
    QVERIFY(browsing(w.get()));
    // It gives up with one message, not an error, and returns to browsing.
    QCOMPARE(scripted().shown.size(), size_t(1));
    QVERIFY(scripted().last().contains("Não foi possível reservar um código"));
    QVERIFY(scripted().errors().isEmpty());
    // Only the other workstation's rows were written; none of them is touched.
    QCOMPARE(rowCount(db, m.table), 1 + RegisterWindow::kCodeAttempts);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'OUTRA ESTACAO'").arg(m.table, m.textColumn))
                 .toInt(),
             RegisterWindow::kCodeAttempts);
}

void TestRegisters::refusedSaveReturnsToBrowsing()
{
    TestDatabase db;
    // Another workstation deletes the row while this one is editing it.
    insertRow(db, memberOf("TFGrupo"), 1, "APAGADO POR OUTRO");
    TFGrupo w;
    activate(&w);
    press(&w, Qt::Key_F2);
    typeText("x");
    db.exec("DELETE FROM TGRUPO WHERE CODIGO = 1"); // another workstation deletes the row
    press(&w, Qt::Key_F5);

    QCOMPARE(scripted().errors().size(), 1);
    QVERIFY(scripted().errors().first().contains("não foi encontrado"));
    QVERIFY(browsing(&w));
    // After the refusal the cache is read again and holds nothing, so Alterar is disabled.
    QCOMPARE(w.cache()->recordCount(), 0); // the cache shows what the database holds
    QVERIFY(!w.btnAlterar->isEnabled());
}

void TestRegisters::openerCanSelectListTab()
{
    TestDatabase db;
    insertRow(db, memberOf("TFGrupo"), 1, "A");
    TFGrupo w;
    // The tab chosen before activate is kept, and the focus goes to the grid.
    w.PageControl1->setCurrentIndex(1);
    activate(&w);
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    QVERIFY(browsing(&w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBGrid1));
}

// Logout, shutdown, end task, Ctrl+C, or the display going away, while a new group is
// being edited: the program ends within the time a session manager waits, its
// placeholder row is gone and the database file opens at once.
void TestRegisters::endedFromOutsideDropsPlaceholderAndFreesFile_data()
{
    // A signal number, or 0 when the helper is told to end as if the display went away.
    QTest::addColumn<int>("signal"); // 0: the display goes away
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("display lost") << 0;
}

void TestRegisters::endedFromOutsideDropsPlaceholderAndFreesFile()
{
    QFETCH(int, signal);
    // The row 1 BEBIDAS makes the child's Novo propose code 2.
    TestDatabase db(false);
    db.exec(QStringLiteral("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'BEBIDAS')"));
    QSqlDatabase::database(QStringLiteral("test-side"), false).close(); // the child alone holds the file

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With a signal the helper gets only the database folder; with 0 it also gets "exit".
    child.start(QStringLiteral(END_HELPER_PATH),
                signal ? QStringList{db.folder()} : QStringList{db.folder(), QStringLiteral("exit")});
    // The helper prints its placeholder code once it has written it; up to 60 seconds are allowed
    // for it to start.
    QVERIFY2(child.waitForReadyRead(60000), "the helper did not write its placeholder");
    const int code = child.readLine().trimmed().toInt();
    QCOMPARE(code, 2);

    QElapsedTimer clock;
    clock.start();
    // The signal is sent only once the placeholder exists.
    if (signal)
        ::kill(child.processId(), signal);
    QVERIFY2(child.waitForFinished(5000), "the program did not end");
    QVERIFY(clock.elapsed() < 5000);
    // NormalExit means the helper caught the signal and ended itself; a death by the signal would
    // give CrashExit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit); // ended by itself, not by the signal

    // Opened at once by another process: nothing of the child holds it any more.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TGRUPO WHERE CODIGO = ?"), {code}).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRESERVA")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TGRUPO")).toInt(), 1);
}

// ---------------------------------------------------------------- groups

void TestRegisters::groupDeleteGuards_data()
{
    // Each row says whether group 3 has a subgroup and a product, and which message the delete
    // must show.
    QTest::addColumn<bool>("subgroup");
    QTest::addColumn<bool>("product");
    QTest::addColumn<QString>("message");
    const QString sub = "Não é possível excluir este grupo porque ele está associado a subgrupos cadastrados!";
    const QString prod = "Não é possível excluir este grupo porque ele está associado a produtos cadastrados!";
    // With both, the subgroup message is shown.
    QTest::newRow("subgroups and products") << true << true << sub;
    QTest::newRow("subgroups only") << true << false << sub;
    QTest::newRow("products only") << false << true << prod;
    // The empty message means the delete goes through.
    QTest::newRow("free") << false << false << QString();
}

void TestRegisters::groupDeleteGuards()
{
    QFETCH(bool, subgroup);
    QFETCH(bool, product);
    QFETCH(QString, message);
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (3, 'TINTAS')");
    // Group 4 keeps the table from ever being empty.
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (4, 'OUTRO')");
    if (subgroup)
        db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'ACRILICA', 3)");
    if (product)
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'LATA', 3)");
    TFGrupo w;
    activate(&w);
    QVERIFY(w.cache()->locate("CODIGO", 3));

    scripted().answers.push(true);
    click(w.btnExcluir);
    // A free group: the question alone is shown and group 3 is deleted.
    if (message.isEmpty()) {
        QCOMPARE(scripted().shown.size(), size_t(1));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TGRUPO WHERE CODIGO = 3").toInt(), 0);
    } else {
        // A guarded group: the question and then an Information message, with group 3 still
        // current.
        QCOMPARE(scripted().shown.size(), size_t(2));
        QCOMPARE(scripted().shown.back().kind, ScriptedDialogs::Shown::Information);
        QCOMPARE(scripted().last(), message);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TGRUPO WHERE CODIGO = 3").toInt(), 1);
        QCOMPARE(currentCode(&w), 3);
    }
    QVERIFY(browsing(&w));
    // One row left after a delete, two after a refusal.
    QCOMPARE(rowCount(db, "TGRUPO"), message.isEmpty() ? 1 : 2);
}

void TestRegisters::gridEnterShowsChosenRow()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'ZINCO')");
    // ÁGUA sorts with the A's, so it is first ahead of MADEIRA and ZINCO.
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'ÁGUA')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (3, 'MADEIRA')");
    TFGrupo w;
    activate(&w);
    press(&w, Qt::Key_F8);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBGrid1));
    // Sorted by description: ÁGUA, MADEIRA, ZINCO.
    const QAbstractItemModel *model = w.DBGrid1->model();
    QCOMPARE(model->index(0, 1).data().toString(), QString("ÁGUA"));
    QCOMPARE(model->index(2, 1).data().toString(), QString("ZINCO"));
    // A click on row 0, then Down to MADEIRA and Enter, shows it on the record tab.
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, w.DBGrid1->visualRect(model->index(0, 1)).center());
    press(&w, Qt::Key_Down);
    press(&w, Qt::Key_Return);
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QCOMPARE(w.DBEdit2->text(), QString("MADEIRA"));

    // A double-click chooses as well.
    click(w.btnConsultar);
    const QRect third = w.DBGrid1->visualRect(w.DBGrid1->model()->index(2, 1));
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QCOMPARE(w.DBEdit2->text(), QString("ZINCO"));
}

void TestRegisters::listCannotChangeRowWhileEditing()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'A')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'B')");
    TFGrupo w;
    activate(&w);
    press(&w, Qt::Key_F2);
    w.DBEdit2->selectAll();
    typeText("alterado");

    // The user looks at the list and tries to choose the other row.
    QTabBar *tabs = w.PageControl1->tabBar();
    // While editing the list tab can be shown, but its grid is disabled.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    QVERIFY(!w.DBGrid1->isEnabled());
    const QRect second = w.DBGrid1->visualRect(w.DBGrid1->model()->index(1, 1));
    // Clicks and a double-click on row 2 change nothing: the current row is still code 1.
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(currentCode(&w), 1);
    QVERIFY(editingState(&w));

    press(&w, Qt::Key_F5);
    // Save changes only row 1 and enables the grid again.
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TGRUPO WHERE CODIGO = 1").toString(), QString("ALTERADO"));
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TGRUPO WHERE CODIGO = 2").toString(), QString("B"));
    QVERIFY(w.DBGrid1->isEnabled());
}

void TestRegisters::highlightFollowsFocusOnColouredTheme_data()
{
    addWindowColumn();
    QTest::addColumn<bool>("highlight");
    // The cost-centre window is the one without a highlight.
    QTest::newRow("grupo") << "TFGrupo" << true;
    QTest::newRow("subgrupo") << "TFSubGrupo" << true;
    QTest::newRow("empresa") << "TFEmpresa" << true;
    QTest::newRow("centro de custo") << "TFCentroCusto" << false;
}

void TestRegisters::highlightFollowsFocusOnColouredTheme()
{
    QFETCH(QString, window);
    QFETCH(bool, highlight);
    // The palette in force is kept and put back at the end, because QApplication::setPalette is
    // shared by everything after.
    const QPalette saved = QApplication::palette();
    QPalette theme = saved;
    const QColor themeBase(220, 225, 235), themeTip(255, 255, 200);
    // Window, Base and ToolTipBase are set for the Active and Inactive groups alike.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        theme.setColor(group, QPalette::Window, QColor(90, 90, 110));
        theme.setColor(group, QPalette::Base, themeBase);
        theme.setColor(group, QPalette::ToolTipBase, themeTip);
    }
    QApplication::setPalette(theme);
    {
        TestDatabase db;
        insertRow(db, memberOf(window), 1, "UM");
        auto w = openWindow(window);
        press(w.get(), Qt::Key_F2);
        QWidget *field = QApplication::focusWidget();
        QVERIFY(field);
        const QColor entered = field->palette().color(QPalette::Active, QPalette::Base);
        click(w->btnCancelar); // the focus goes to the focus target first
        QVERIFY(!field->hasFocus());
        const QColor left = field->palette().color(QPalette::Active, QPalette::Base);
        // A highlighting window gives the focused field ToolTipBase and, on leaving, plain white;
        // the cost-centre field keeps the theme's Base throughout.
        if (highlight) {
            QCOMPARE(entered, themeTip);
            QCOMPARE(left, QColor(255, 255, 255));
        } else {
            QCOMPARE(entered, themeBase);
            QCOMPARE(left, themeBase);
        }
    }
    QApplication::setPalette(saved);
}

// ---------------------------------------------------------------- subgroups

void TestRegisters::subgroupGuardRefusesDeleteOfUsedSubgroup()
{
    TestDatabase db;
    // Subgroup 1 is used by a product; subgroup 2 is free.
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'ACRILICA', NULL)");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (2, 'ESMALTE', NULL)");
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, SUBGRUPO) VALUES (1, 'LATA', 1)");
    TFSubGrupo w;
    activate(&w);
    QCOMPARE(currentCode(&w), 1);
    scripted().answers.push(true);
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(scripted().last(),
             QString("Não é possível excluir este subgrupo porque ele está associado a cadastros de produtos!"));
    QCOMPARE(rowCount(db, "TSUBGRUPO"), 2);

    // The free subgroup 2 is deleted by the same keys.
    QVERIFY(w.cache()->locate("CODIGO", 2));
    scripted().answers.push(true);
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(rowCount(db, "TSUBGRUPO"), 1);
}

void TestRegisters::subgroupShowRemovesFilter()
{
    TestDatabase db;
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'A', 1)");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (2, 'B', 2)");
    // TBSUBGRUPO is left filtered to group 1, showing one row.
    DM->TBSUBGRUPO->open();
    DM->TBSUBGRUPO->setFilter("GRUPO = '1'"); // as the products window leaves it
    DM->TBSUBGRUPO->setFiltered(true);
    QCOMPARE(DM->TBSUBGRUPO->recordCount(), 1);
    TFSubGrupo w;
    activate(&w);
    // Opening the subgroups window removes the filter: both rows in the cache and in its grid.
    QCOMPARE(DM->TBSUBGRUPO->recordCount(), 2);
    QCOMPARE(w.DBGrid2->model()->rowCount(), 2);
}

void TestRegisters::subgroupFieldKeysMoveFocus()
{
    TestDatabase db;
    TFSubGrupo w;
    activate(&w);
    // Novo puts the focus in the description DBEdit2; Enter moves to the group code DBEdit3, then
    // to the group list.
    press(&w, Qt::Key_F1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit2));
    press(&w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    press(&w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBLookupComboBox1));
    press(&w, Qt::Key_Return);
    // The focus targets are never a stop: the next one is a control the user sees.
    QWidget *next = QApplication::focusWidget();
    // Enter after the list lands on a visible control wider than two pixels, never on Edit1 or
    // Edit2.
    QVERIFY(next != w.Edit1 && next != w.Edit2 && next->isVisible() && next->width() > 2);
    w.DBEdit3->setFocus();
    // Up and Down move back and forward between the fields.
    press(&w, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit2));
    press(&w, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));

    // The groups window has no field keys: Enter stays in the description.
    TFGrupo g;
    activate(&g);
    // The groups window has one field, so Enter stays in DBEdit2.
    press(&g, Qt::Key_F1);
    press(&g, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(g.DBEdit2));
}

void TestRegisters::subgroupGroupCodeAndListInStep()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'FERRAGENS')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'TINTAS')");
    TFSubGrupo w;
    activate(&w);
    press(&w, Qt::Key_F1);
    typeText("parafusos");
    // Enter leaves the description for the group code field, where "1" is typed.
    press(&w, Qt::Key_Return);
    typeText("1");
    press(&w, Qt::Key_Return); // leaves the code field for the list
    QCOMPARE(w.DBLookupComboBox1->currentText(), QString("FERRAGENS"));

    // Choosing in the list fills the code.
    while (w.DBLookupComboBox1->currentText() != "TINTAS")
        press(&w, Qt::Key_Down);
    QCOMPARE(w.DBEdit3->text(), QString("2"));

    // A code that names no group leaves the list empty; nothing checks it.
    w.DBEdit3->setFocus();
    w.DBEdit3->selectAll();
    // 99 names no group, so the list shows nothing; the code is then set back to 2 before Save.
    typeText("99");
    press(&w, Qt::Key_Return);
    QCOMPARE(w.DBLookupComboBox1->currentText(), QString());
    w.DBEdit3->setFocus();
    w.DBEdit3->selectAll();
    typeText("2");
    press(&w, Qt::Key_F5);
    // The new subgroup is code 1, its description in upper case, under group 2.
    QCOMPARE(db.rows("SELECT CODIGO, DESCRICAO, GRUPO FROM TSUBGRUPO"), (QList<QVariantList>{{1, "PARAFUSOS", 2}}));
}

void TestRegisters::groupAddedThroughGroupsWindowIsInListAtOnce()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'FERRAGENS')");
    TFSubGrupo w;
    activate(&w);
    press(&w, Qt::Key_F1);
    typeText("latex");

    int openedOnTab = -1;
    // The script runs inside the modal groups window: Novo, "tintas", Save and Sair.
    scripted().modalScripts["TFGrupo"] = [&](QWidget *window) {
        auto *g = qobject_cast<TFGrupo *>(window);
        openedOnTab = g->PageControl1->currentIndex();
        activate(g);
        press(g, Qt::Key_F1);
        typeText("tintas");
        press(g, Qt::Key_F5);
        press(g, Qt::Key_F4);
    };
    click(w.btnGrupo);
    activate(&w);

    QCOMPARE(scripted().modalWindows, QStringList{"TFGrupo"});
    // The groups window opened on its list tab, index 1.
    QCOMPARE(openedOnTab, 1);
    QVERIFY(editingState(&w));
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TGRUPO WHERE CODIGO = 2").toString(), QString("TINTAS"));
    // The group added in that window is in the subgroup's group list at once.
    QVERIFY(w.DBLookupComboBox1->findText("TINTAS") >= 0);

    w.DBLookupComboBox1->setFocus();
    while (w.DBLookupComboBox1->currentText() != "TINTAS")
        press(&w, Qt::Key_Down);
    press(&w, Qt::Key_F5);
    // Saved with group 2, TINTAS.
    QCOMPARE(db.rows("SELECT CODIGO, DESCRICAO, GRUPO FROM TSUBGRUPO"), (QList<QVariantList>{{1, "LATEX", 2}}));
}

void TestRegisters::invalidGroupCodeIsRefusedAndKept()
{
    TestDatabase db;
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'PREGOS', 1)");
    TFSubGrupo w;
    activate(&w);
    press(&w, Qt::Key_F2);
    w.DBEdit3->setFocus();
    w.DBEdit3->selectAll();
    // "1a" is shown as "1A", and the error names that text.
    typeText("1a");
    press(&w, Qt::Key_F5);

    QCOMPARE(scripted().errors().size(), 1);
    QVERIFY2(scripted().errors().first().contains("1A"), qPrintable(scripted().errors().first()));
    // The window stays in editing with "1A" kept, and the stored group stays 1.
    QVERIFY(editingState(&w));
    QCOMPARE(w.DBEdit3->text(), QString("1A")); // kept for correction
    QCOMPARE(db.scalar("SELECT GRUPO FROM TSUBGRUPO WHERE CODIGO = 1").toInt(), 1);

    // Cancel drops the bad text with the rest of the edit.
    scripted().clear();
    // Esc shows no dialog and puts the stored 1 back in the field.
    press(&w, Qt::Key_Escape);
    QVERIFY(scripted().shown.empty());
    QVERIFY(browsing(&w));
    QCOMPARE(w.DBEdit3->text(), QString("1"));
    QCOMPARE(db.scalar("SELECT GRUPO FROM TSUBGRUPO WHERE CODIGO = 1").toInt(), 1);

    press(&w, Qt::Key_F2);
    w.DBEdit3->setFocus();
    w.DBEdit3->selectAll();
    typeText("2");
    // A valid code then saves, and the group becomes 2.
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    QCOMPARE(db.scalar("SELECT GRUPO FROM TSUBGRUPO WHERE CODIGO = 1").toInt(), 2);
}

void TestRegisters::groupButtonOnlyWhileEditing()
{
    TestDatabase db;
    TFSubGrupo w;
    activate(&w);
    // While browsing, the group button, code field and group list are all disabled; a click on the
    // button opens nothing.
    QVERIFY(!w.btnGrupo->isEnabled());
    QVERIFY(!w.DBEdit3->isEnabled());
    QVERIFY(!w.DBLookupComboBox1->isEnabled());
    QCOMPARE(w.btnGrupo->toolTip(), QString("Consulta de Grupos"));
    click(w.btnGrupo);
    QVERIFY(scripted().modalWindows.isEmpty());
    // Novo enables all three.
    press(&w, Qt::Key_F1);
    QVERIFY(w.btnGrupo->isEnabled());
    QVERIFY(w.DBEdit3->isEnabled());
    QVERIFY(w.DBLookupComboBox1->isEnabled());
}

// ---------------------------------------------------------------- cost centres and company

void TestRegisters::listTabHiddenWhileEditing_data()
{
    addWindowColumn();
    QTest::addColumn<bool>("hidden");
    // Only cost centres and company hide the list tab while editing.
    QTest::newRow("grupo") << "TFGrupo" << false;
    QTest::newRow("subgrupo") << "TFSubGrupo" << false;
    QTest::newRow("centro de custo") << "TFCentroCusto" << true;
    QTest::newRow("empresa") << "TFEmpresa" << true;
}

void TestRegisters::listTabHiddenWhileEditing()
{
    QFETCH(QString, window);
    QFETCH(bool, hidden);
    TestDatabase db;
    auto w = openWindow(window);
    QVERIFY(w->PageControl1->isTabVisible(1));
    // The tab is hidden after Novo only in those two, and shown again after Save.
    press(w.get(), Qt::Key_F1);
    QCOMPARE(w->PageControl1->isTabVisible(1), !hidden);
    press(w.get(), Qt::Key_F5);
    QVERIFY(w->PageControl1->isTabVisible(1));
}

void TestRegisters::companyMailAndSiteKeepCase()
{
    TestDatabase db;
    TFEmpresa w;
    activate(&w);
    press(&w, Qt::Key_F1);
    // The company name is typed first, in the field that has the focus after Novo.
    typeText("loja do zé");
    w.DBEdit10->setFocus();
    typeText("Contato@Loja.com.br");
    w.DBEdit11->setFocus();
    typeText("www.Loja.com.br");
    w.DBEdit6->setFocus();
    typeText("são paulo");
    press(&w, Qt::Key_F5);
    // E-mail and site keep the case typed; company name and city are stored in upper case.
    QCOMPARE(db.rows("SELECT RAZAO_SOCIAL, EMAIL, SITE, CIDADE FROM TEMPRESA"),
             (QList<QVariantList>{{"LOJA DO ZÉ", "Contato@Loja.com.br", "www.Loja.com.br", "SÃO PAULO"}}));
}

void TestRegisters::logoKeyOnlyWhileEditing()
{
    TestDatabase db;
    QTemporaryDir dir;
    db.exec("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL) VALUES (1, 'LOJA')");
    TFEmpresa w;
    activate(&w);
    const QString bmp = writeBitmap(dir, "logo.bmp", 8, 4);

    // While browsing neither F9 nor a click on the image takes the queued file name.
    scripted().fileNames.push(bmp);
    press(&w, Qt::Key_F9);
    click(w.DBImage1);
    QCOMPARE(scripted().fileNames.size(), size_t(1)); // no dialog in browsing

    press(&w, Qt::Key_F2);
    // The queue is emptied by assignment, then an empty name stands for a file dialog the user
    // leaves.
    scripted().fileNames = {};
    scripted().fileNames.push(QString()); // the user gives up
    press(&w, Qt::Key_F9);
    QVERIFY(scripted().fileNames.empty());
    // Giving up leaves LOGO null.
    QVERIFY(w.cache()->fieldByName("LOGO")->isNull());

    scripted().fileNames.push(bmp);
    press(&w, Qt::Key_F9);
    QVERIFY(scripted().fileNames.empty());
    // The chosen file's bytes go into the cache field and the image shows 8 × 4; the database is
    // not written yet.
    QCOMPARE(w.cache()->fieldByName("LOGO")->asBytes(), fileBytes(bmp));
    QCOMPARE(w.DBImage1->image().size(), QSize(8, 4));
}

void TestRegisters::logoIsStoredAsFileBytesOnSave_data()
{
    // One row per format, told apart by the file name's extension.
    QTest::addColumn<QString>("file");
    QTest::newRow("BMP") << "logo.bmp";
    QTest::newRow("PNG") << "logo.png";
    QTest::newRow("JPEG") << "logo.jpg";
}

void TestRegisters::logoIsStoredAsFileBytesOnSave()
{
    QFETCH(QString, file);
    TestDatabase db;
    QTemporaryDir dir;
    const QString bmp = writeBitmap(dir, file, 33, 17);
    TFEmpresa w;
    activate(&w);
    click(w.btnNovo);
    typeText("loja");
    scripted().fileNames.push(bmp);
    QTest::mouseClick(w.DBImage1, Qt::LeftButton);
    // Before Save the placeholder row's LOGO stays null, while the image already shows 33 × 17.
    QVERIFY(db.scalar("SELECT LOGO FROM TEMPRESA WHERE CODIGO = 1").isNull()); // not before Save
    QCOMPARE(w.DBImage1->image().size(), QSize(33, 17));
    click(w.btnSalvar);
    // Save stores the file's bytes unchanged.
    QCOMPARE(db.scalar("SELECT LOGO FROM TEMPRESA WHERE CODIGO = 1").toByteArray(), fileBytes(bmp));
}

void TestRegisters::logoIsDroppedByCancel()
{
    TestDatabase db;
    QTemporaryDir dir;
    const QString first = writeBitmap(dir, "first.bmp", 4, 4);
    const QString second = writeBitmap(dir, "second.bmp", 6, 6);
    // The company starts with the first logo stored.
    db.exec("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL, LOGO) VALUES (1, 'LOJA', ?)", {fileBytes(first)});
    TFEmpresa w;
    activate(&w);
    press(&w, Qt::Key_F2);
    scripted().fileNames.push(second);
    press(&w, Qt::Key_F9);
    QCOMPARE(w.DBImage1->image().size(), QSize(6, 6));
    // Esc puts the first logo back in the database, the cache field and the image.
    press(&w, Qt::Key_Escape);
    QCOMPARE(db.scalar("SELECT LOGO FROM TEMPRESA WHERE CODIGO = 1").toByteArray(), fileBytes(first));
    QCOMPARE(w.cache()->fieldByName("LOGO")->asBytes(), fileBytes(first));
    QCOMPARE(w.DBImage1->image().size(), QSize(4, 4));
}

void TestRegisters::badLogoFilesAreRefused_data()
{
    // Each row names the kind of bad file and a piece of the message it must give.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a bitmap") << "text"
                                  << "não é uma imagem PNG, JPEG ou BMP";
    QTest::newRow("broken bitmap") << "truncated"
                                   << "não é uma imagem PNG, JPEG ou BMP";
    // The limit is 8 MiB, 8 × 1024 × 1024 = 8388608 bytes; the file is one byte over.
    QTest::newRow("larger than 8 MiB") << "large"
                                       << "grande demais";
    // 4097 is one pixel past the 4096 limit in width; the next row, in height.
    QTest::newRow("wider than 4096") << "wide"
                                     << "4097 x 1";
    QTest::newRow("taller than 4096") << "tall"
                                      << "1 x 4097";
    // For "missing" no file is written at the path.
    QTest::newRow("missing file") << "missing"
                                  << "Não foi possível ler";
}

void TestRegisters::badLogoFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestDatabase db;
    QTemporaryDir dir;
    const QString good = writeBitmap(dir, "good.bmp", 5, 5);
    QString path = dir.filePath("bad.bmp");
    if (kind == "text") {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture");
    } else if (kind == "truncated") {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The first 70 bytes of a 40 × 40 bitmap: a valid start with the rest cut off.
        f.write(fileBytes(writeBitmap(dir, "whole.bmp", 40, 40)).left(70));
    } else if (kind == "large") {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The file starts with the "BM" that opens a BMP and is resized past the limit, so only
        // its size is wrong.
        f.write("BM");
        f.resize(8 * 1024 * 1024 + 1);
    } else if (kind == "wide") {
        path = writeBitmap(dir, "wide.bmp", 4097, 1);
    } else if (kind == "tall") {
        path = writeBitmap(dir, "tall.bmp", 1, 4097);
    }
    // A good logo is stored first, so the refusal can be shown to leave it in place.
    db.exec("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL, LOGO) VALUES (1, 'LOJA', ?)", {fileBytes(good)});
    TFEmpresa w;
    activate(&w);
    press(&w, Qt::Key_F2);
    scripted().fileNames.push(path);
    press(&w, Qt::Key_F9);

    // One Information dialog, with no error, and the window stays in editing.
    QCOMPARE(scripted().shown.size(), size_t(1));
    QCOMPARE(scripted().shown.front().kind, ScriptedDialogs::Shown::Information);
    QVERIFY2(scripted().last().contains(message), qPrintable(scripted().last()));
    QVERIFY(editingState(&w));
    // The field keeps the good logo, and Save stores it unchanged.
    QCOMPARE(w.cache()->fieldByName("LOGO")->asBytes(), fileBytes(good));
    press(&w, Qt::Key_F5);
    QCOMPARE(db.scalar("SELECT LOGO FROM TEMPRESA WHERE CODIGO = 1").toByteArray(), fileBytes(good));
}

// The logo was drawn as a disabled (grey) picture while browsing.
void TestRegisters::logoInFullColourWhileBrowsing()
{
    // DBImage1 is disabled while browsing, yet its centre pixel must keep the full colour (200,
    // 30, 30).
    TestDatabase db;
    QTemporaryDir dir;
    const QByteArray logo = fileBytes(writeBitmap(dir, "logo.bmp", 40, 20));
    db.exec("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL, LOGO) VALUES (1, 'LOJA', ?)", {logo});
    TFEmpresa w;
    activate(&w);
    QVERIFY(browsing(&w));
    QVERIFY(!w.DBImage1->isEnabled());
    const QImage shown = w.DBImage1->grab().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(200, 30, 30));
}

// A disabled field is drawn like any disabled edit of the platform, highlighted or not.
void TestRegisters::disabledFieldsLookDisabled()
{
    QFETCH(QString, window);
    TestDatabase db;
    insertRow(db, memberOf(window), 1, "PRIMEIRO");
    auto w = openWindow(window);
    QVERIFY(browsing(w.get()));
    // A disabled QLineEdit of the platform, parented to the tab so the window deletes it, is
    // resized to each field and compared with it.
    auto *reference = new QLineEdit(w->TabSheet1);
    reference->setEnabled(false);
    // Samples a pixel four pixels in from the right, halfway down, inside the frame but away from
    // any text.
    auto inside = [](QWidget *e) {
        const QImage img = e->grab().toImage();
        return img.pixelColor(img.width() - 4, img.height() / 2);
    };
    int checked = 0;
    for (QWidget *field : w->dataFields()) {
        auto *edit = qobject_cast<QLineEdit *>(field);
        if (!edit)
            continue;
        QVERIFY(!edit->isEnabled());
        reference->resize(edit->size());
        QCOMPARE(inside(edit), inside(reference));
        ++checked;
    }
    // At least one field must be a QLineEdit, or the loop would check nothing.
    QVERIFY(checked > 0);
}

// Tab from field to field in the editing state always lands on a control the user sees.
void TestRegisters::tabNeverLeavesFocusInvisible()
{
    QFETCH(QString, window);
    TestDatabase db;
    auto w = openWindow(window);
    press(w.get(), Qt::Key_F1);
    QVERIFY(editingState(w.get()));
    // Three more Tabs than fields makes the focus wrap round at least once.
    for (int i = 0; i < w->dataFields().size() + 3; ++i) {
        press(w.get(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        QVERIFY(f);
        QVERIFY2(f->isVisible() && f->width() > 2 && f->height() > 2, qPrintable(f->objectName()));
    }
    // Nothing typed where the focus cannot be seen.
    QVERIFY(w->Edit1->text().isEmpty());
    click(w->btnCancelar);
}

void TestRegisters::crashedPlaceholderIsCleanedAtStart_data()
{
    addWindowColumn();
    QTest::addColumn<bool>("changedElsewhere");
    // Every window unchanged, plus groups with the placeholder changed by another workstation.
    for (const char *name : kWindows)
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    QTest::newRow("changed by another workstation") << "TFGrupo" << true;
}

// Novo, some typing, then the program dies before Save: the next start removes the empty
// placeholder row, but never a row someone changed since.
void TestRegisters::crashedPlaceholderIsCleanedAtStart()
{
    QFETCH(QString, window);
    QFETCH(bool, changedElsewhere);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "PRIMEIRO");
    {
        auto w = openWindow(window);
        press(w.get(), Qt::Key_F1);
        typeText("meio digitado");
        // The placeholder and its TRESERVA reservation exist while typing.
        QCOMPARE(rowCount(db, m.table), 2);
        QCOMPARE(rowCount(db, "TRESERVA"), 1);
        DM->SQLConnection1->close(); // the program ends here without Save or Cancel
        w->hide();
    }
    if (changedElsewhere)
        db.exec(QStringLiteral("UPDATE %1 SET %2 = 'OUTRA ESTACAO' WHERE CODIGO = 2").arg(m.table, m.textColumn));

    QObject owner;
    // Startup runs as the program does; errors go to the scripted dialogs so the test can see
    // them.
    Startup::run(&owner, [](const QString &m) { scripted().error(nullptr, m); });
    // The first start cannot tell a crash from a workstation whose server restarted: it
    // only marks the reservation. A start long after, with nobody claiming it, cleans.
    QCOMPARE(rowCount(db, "TRESERVA"), 1);
    QCOMPARE(rowCount(db, m.table), 2);
    // Moving SUSPEITA one day back lets the second start clean the reservation.
    db.exec("UPDATE TRESERVA SET SUSPEITA = DATEADD(-1 DAY TO SUSPEITA)");
    QObject later;
    Startup::run(&later, [](const QString &m) { scripted().error(nullptr, m); });

    QVERIFY(scripted().errors().isEmpty());
    QCOMPARE(rowCount(db, "TRESERVA"), 0);
    // The reservation always goes; the placeholder row is deleted only if unchanged.
    QCOMPARE(rowCount(db, m.table), changedElsewhere ? 2 : 1);
    QCOMPARE(textOf(db, m, 1).toString(), QString("PRIMEIRO"));
}

// Another workstation starting up meanwhile leaves the row being filled in alone; Save
// then stores it and its reservation goes.
void TestRegisters::placeholderOfLivingWorkstationIsKept()
{
    TestDatabase db;
    const Member m = memberOf("TFGrupo");
    TFGrupo w;
    activate(&w);
    press(&w, Qt::Key_F1);
    typeText("novo");

    // A second connection stands for another workstation starting up.
    Connection other(QStringLiteral("other-workstation"));
    other.setParams(db.businessPath(), QStringLiteral("SYSDBA"), QStringLiteral("dbpass123"));
    // cleanAbandoned removes nothing while this window still holds its reservation.
    QCOMPARE(PlaceholderReservations::cleanAbandoned(&other), 0);
    QCOMPARE(rowCount(db, m.table), 1);
    QCOMPARE(rowCount(db, "TRESERVA"), 1);

    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    QCOMPARE(textOf(db, m, 1).toString(), QString("NOVO"));
    // Save stores the row and removes the reservation.
    QCOMPARE(rowCount(db, "TRESERVA"), 0);
    other.close();
}

void TestRegisters::vanishedPlaceholderIsStoredAnew_data()
{
    addWindowColumn();
    QTest::addColumn<bool>("codeTakenMeanwhile");
    // Code free: stored as 2 again; code taken: stored as 3, the next free one.
    QTest::addColumn<int>("storedAs");
    QTest::newRow("groups, code still free") << "TFGrupo" << false << 2;
    QTest::newRow("groups, code taken") << "TFGrupo" << true << 3;
    QTest::newRow("company, code taken") << "TFEmpresa" << true << 3;
}

// Another workstation deletes the empty row this one is filling in: Save stores the
// typed values anyway and says under which code.
void TestRegisters::vanishedPlaceholderIsStoredAnew()
{
    QFETCH(QString, window);
    QFETCH(bool, codeTakenMeanwhile);
    QFETCH(int, storedAs);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "PRIMEIRO");
    auto w = openWindow(window);
    press(w.get(), Qt::Key_F1);
    QCOMPARE(currentCode(w.get()), 2);
    typeText("meu texto");

    // The placeholder code 2 is deleted behind the window, and possibly taken again.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE CODIGO = 2").arg(m.table));
    if (codeTakenMeanwhile)
        insertRow(db, m, 2, "OUTRA ESTACAO");
    press(w.get(), Qt::Key_F5);

    QVERIFY(scripted().errors().isEmpty());
    // One message and no error; the message names the code the text was stored under.
    QCOMPARE(scripted().texts().size(), 1);
    QVERIFY2(scripted().last().contains(QStringLiteral("código %1").arg(storedAs)), qPrintable(scripted().last()));
    QCOMPARE(textOf(db, m, storedAs).toString(), QString("MEU TEXTO"));
    if (codeTakenMeanwhile)
        QCOMPARE(textOf(db, m, 2).toString(), QString("OUTRA ESTACAO"));
    QCOMPARE(rowCount(db, "TRESERVA"), 0);
    QVERIFY(browsing(w.get()));
    // The window ends on the row stored under that code.
    QCOMPARE(currentCode(w.get()), storedAs);
}

// Rows another workstation wrote show when the window opens and after each save in it.
void TestRegisters::listsReadFreshRows()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "PRIMEIRO");
    // The temporary window is destroyed at the end of this statement.
    openWindow(window); // opened once and closed: the cache stays open behind it
    insertRow(db, m, 2, "OUTRA ESTACAO");
    auto w = openWindow(window);
    // The codes are sorted because the list orders them by description, not by code.
    auto codes = [&] {
        QList<int> c = visibleCodes(w->cache());
        std::sort(c.begin(), c.end());
        return c;
    };
    QCOMPARE(codes(), (QList<int>{1, 2}));

    // Row 3 is written behind the window; the Save of row 1 reads the list afresh and brings it
    // in.
    insertRow(db, m, 3, "MAIS UMA");
    press(w.get(), Qt::Key_F2);
    typeText("mudado");
    press(w.get(), Qt::Key_F5);
    QVERIFY(browsing(w.get()));
    QCOMPARE(codes(), (QList<int>{1, 2, 3}));
}

// Another workstation changed the row meanwhile: Save is refused and the window shows what
// the database holds, not the typing that was refused nor the row as first read.
void TestRegisters::refusedSaveShowsStoredValues()
{
    QFETCH(QString, window);
    TestDatabase db;
    const Member m = memberOf(window);
    insertRow(db, m, 1, "PRIMEIRO");
    auto w = openWindow(window);
    press(w.get(), Qt::Key_F2);
    typeText("meu texto");
    // Another workstation changes the row while this one edits it.
    db.exec(QStringLiteral("UPDATE %1 SET %2 = 'OUTRA ESTACAO' WHERE CODIGO = 1").arg(m.table, m.textColumn));
    press(w.get(), Qt::Key_F5);
    // One message, which names the other workstation, and the window returns to browsing.
    QCOMPARE(scripted().shown.size(), size_t(1));
    QVERIFY2(scripted().last().contains("outra estação"), qPrintable(scripted().last()));
    QCOMPARE(textOf(db, m, 1).toString(), QString("OUTRA ESTACAO"));
    QVERIFY(browsing(w.get()));
    QCOMPARE(w->cache()->fieldByName(m.textColumn)->asString(), QString("OUTRA ESTACAO"));
    int shown = 0;
    // Every DBEdit bound to the text column shows the stored value, and at least one does.
    for (DBEdit *e : w->findChildren<DBEdit *>())
        if (e->field() && e->field()->fieldName() == m.textColumn) {
            QCOMPARE(e->text(), QString("OUTRA ESTACAO"));
            ++shown;
        }
    QVERIFY(shown > 0);
}

TARVELO_TEST_MAIN(TestRegisters)
#include "test_registers.moc"
