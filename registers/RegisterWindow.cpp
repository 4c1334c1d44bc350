#include "RegisterWindow.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "Command.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataError.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "FieldHighlight.h"
#include "FieldKeys.h"
#include "ImageFile.h"
#include "Placeholders.h"
#include "ProgramEnd.h"
#include "TableCache.h"
#include "UDM.h"
#include "UfList.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include "TextLimit.h"
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Resources of a static library must be registered by hand, outside any namespace.
static void initRegisterResources()
{
    Q_INIT_RESOURCE(registers);
}

namespace {

const char *const kCodigo = "CODIGO";

// Each shortcut item clicks its button only while that button is enabled.
void clickIfEnabled(QPushButton *button)
{
    if (button->isEnabled())
        button->click();
}

} // namespace

RegisterWindow::RegisterWindow(QWidget *parent, TableCache *cache, DataSource *source)
    : QDialog(parent), m_cache(cache), m_source(source),
      m_reservations(std::make_unique<PlaceholderReservations>(cache->command() ? cache->command()->connection()
                                                                                   : nullptr))
{
    initRegisterResources();
    // Only the close box in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowSize(424, 362, 12);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    outer->addWidget(PageControl1);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Cadastro"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Consulta"));

    // Record tab: fields on the left, the button column on the right.
    auto *record = new QHBoxLayout(TabSheet1);
    record->setContentsMargins(8, 8, 8, 8);
    record->setSpacing(8);
    m_leftColumn = new QVBoxLayout;
    m_leftColumn->setSpacing(8);
    m_fieldsArea = new QWidget(TabSheet1);
    m_fieldsArea->setObjectName("FieldsArea");
    m_leftColumn->addWidget(m_fieldsArea);
    m_leftColumn->addStretch(1);
    record->addLayout(m_leftColumn, 1);

    Panel1 = new QWidget(TabSheet1);
    Panel1->setObjectName("Panel1");
    m_panelLayout = new QVBoxLayout(Panel1);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(2);
    record->addWidget(Panel1, 0);

    btnNovo = makeButton(QStringLiteral("Novo"), QStringLiteral("novo"));
    btnNovo->setObjectName("btnNovo");
    btnAlterar = makeButton(QStringLiteral("Alterar"), QStringLiteral("alterar"));
    btnAlterar->setObjectName("btnAlterar");
    btnSalvar = makeButton(QStringLiteral("Salvar"), QStringLiteral("salvar"));
    btnSalvar->setObjectName("btnSalvar");
    btnCancelar = makeButton(QStringLiteral("Cancelar"), QStringLiteral("cancelar"));
    btnCancelar->setObjectName("btnCancelar");
    btnExcluir = makeButton(QStringLiteral("Excluir"), QStringLiteral("excluir"));
    btnExcluir->setObjectName("btnExcluir");
    btnConsultar = makeButton(QStringLiteral("Consultar"), QStringLiteral("consultar"));
    btnConsultar->setObjectName("btnConsultar");
    btnSair = makeButton(QStringLiteral("Sair"), QStringLiteral("sair"));
    btnSair->setObjectName("btnSair");

    DBNavigator1 = new DBNavigator(Panel1);
    DBNavigator1->setObjectName("DBNavigator1");
    DBNavigator1->setDataSource(source);
    m_panelLayout->addSpacing(6);
    m_panelLayout->addWidget(DBNavigator1, 0, Qt::AlignHCenter);
    m_panelLayout->addStretch(1);

    buildLegend();
    m_leftColumn->addWidget(GroupBox1);

    // Focus target: a plain edit one pixel wide, out of the layouts.
    Edit1 = new QLineEdit(TabSheet1);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(0, 0, 1, 1);
    makeFocusTarget(Edit1);
    m_cancelTarget = Edit1;

    // List tab: the grid fills it.
    m_listLayout = new QVBoxLayout(TabSheet2);
    m_listLayout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new DBGrid(TabSheet2);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setDataSource(source);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_listLayout->addWidget(DBGrid1);
    m_listFocus = DBGrid1;

    connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovoClick(); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { btnAlterarClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
    connect(btnConsultar, &QPushButton::clicked, this, [this] { btnConsultarClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });

    Novo1 = addShortcutItem("Novo1", QStringLiteral("Novo"), QKeySequence(Qt::Key_F1), [this] { Novo1Click(); });
    Alterar1 =
        addShortcutItem("Alterar1", QStringLiteral("Alterar"), QKeySequence(Qt::Key_F2), [this] { Alterar1Click(); });
    Salvar1 =
        addShortcutItem("Salvar1", QStringLiteral("Salvar"), QKeySequence(Qt::Key_F5), [this] { Salvar1Click(); });
    Cancelar1 = addShortcutItem("Cancelar1", QStringLiteral("Cancelar"), QKeySequence(Qt::Key_Escape),
                                [this] { Cancelar1Click(); });
    Excluir1 = addShortcutItem("Excluir1", QStringLiteral("Excluir"), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                               [this] { Excluir1Click(); });
    Consultar1 = addShortcutItem("Consultar1", QStringLiteral("Consultar"), QKeySequence(Qt::Key_F8),
                                 [this] { Consultar1Click(); });
    Sair1 = addShortcutItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_F4), [this] { Sair1Click(); });

    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        const int left = m_shownTab;
        m_shownTab = index;
        if (left == index || index < 0 || !isVisible())
            return; // an opener choosing the tab before showing: FormShow follows it
        if (left == 0)
            TabSheet1Exit();
        else if (left == 1)
            TabSheet2Exit();
        if (index == 0)
            TabSheet1Show();
        else
            TabSheet2Show();
    });
    qApp->installEventFilter(this);
    // Ended from outside (logout, shutdown, end task): the edit in progress goes as by
    // Cancelar, so no placeholder row outlives the program.
    connect(&ProgramEnd::instance(), &ProgramEnd::ending, this, [this] {
        try {
            discardForEnd();
        } catch (...) {
            // ending anyway; the rollback that follows drops what was left half done
        }
    });
    connect(DBGrid1, &DBGrid::dblClick, this, [this] { DBGrid1DblClick(); });
    connect(DBGrid1, &DBGrid::keyDown, this,
            [this](int key, Qt::KeyboardModifiers modifiers) { DBGrid1KeyDown(key, modifiers); });
}

RegisterWindow::~RegisterWindow()
{
    if (m_pagedCache)
        m_pagedCache->clearPages();
}

// A line edit claims Shift+Del (cut) before any shortcut sees it; the window's own keys
// must act wherever the focus is, so their override requests are not passed on.
bool RegisterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *a : actions())
            if (a->shortcut() == pressed)
                return true; // not accepted: the shortcut item acts
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- building

QPushButton *RegisterWindow::makeButton(const QString &caption, const QString &icon)
{
    auto *b = new QPushButton(QIcon(QStringLiteral(":/registers/%1.png").arg(icon)), caption, Panel1);
    b->setFocusPolicy(Qt::NoFocus); // the field being edited keeps the focus
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFixedSize(115, m_buttonHeight);
    b->setIconSize(QSize(16, 16));
    b->setCursor(Qt::PointingHandCursor);
    m_panelLayout->addWidget(b);
    return b;
}

QAction *RegisterWindow::addShortcutItem(const char *name, const QString &caption, const QKeySequence &key,
                                         std::function<void()> handler)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    // Added to the window and to no menu, so the user never sees it (an invisible action
    // would lose its shortcut).
    addAction(a);
    // Always enabled, so the key never falls through to a field or to the dialog (Esc
    // would close it); the handler does nothing while its button is disabled.
    connect(a, &QAction::triggered, this, std::move(handler));
    return a;
}

QAction *RegisterWindow::addButtonShortcut(const char *name, const QString &caption, const QKeySequence &key,
                                           QPushButton *button)
{
    return addShortcutItem(name, caption, key, [button] { clickIfEnabled(button); });
}

void RegisterWindow::buildLegend()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Teclas de Atalho"), TabSheet1);
    GroupBox1->setObjectName("GroupBox1");
    auto *lines = new QVBoxLayout(GroupBox1);
    lines->setContentsMargins(10, 4, 10, 6);
    lines->setSpacing(1);
    for (const char *text : {"F1 para Novo", "F2 para Alterar", "F5 para Salvar", "ESC para Cancelar",
                             "Shif+Del para Excluir", "F8 para Consultar", "F4 para Sair"})
        lines->addWidget(new QLabel(QString::fromUtf8(text), GroupBox1));
}

QLabel *RegisterWindow::addLabelled(QGridLayout *form, const QString &caption, QWidget *field, int row, int column,
                                    int span)
{
    auto *label = new QLabel(caption, m_fieldsArea);
    form->addWidget(label, row, column, 1, span);
    const bool fixedWidth = field->minimumWidth() > 0 && field->minimumWidth() == field->maximumWidth();
    form->addWidget(field, row + 1, column, 1, span, fixedWidth ? Qt::AlignLeft : Qt::Alignment());
    return label;
}

QGridLayout *RegisterWindow::fourColumnGrid()
{
    auto *form = new QGridLayout(m_fieldsArea);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(2);
    for (int c = 0; c < 4; ++c)
        form->setColumnStretch(c, 1);
    return form;
}

QLineEdit *RegisterWindow::addListSearchBox(const QString &caption, const char *name, const QString &column)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, TabSheet2));
    auto *box = new QLineEdit(TabSheet2);
    box->setObjectName(QString::fromLatin1(name));
    if (cache()->command())
        TextLimit::toColumn(box, cache()->command()->connection(), cache()->command()->tableName(), column);
    row->addWidget(box, 1);
    m_listLayout->insertLayout(0, row);
    return box;
}

void RegisterWindow::setWindowSize(int width, int height, int fontPixels)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(fontPixels);
    setFont(f);
    setFixedSize(width, height);
}

void RegisterWindow::setButtonHeight(int height)
{
    m_buttonHeight = height;
    for (QPushButton *b : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnConsultar, btnSair})
        b->setFixedSize(115, height);
}

void RegisterWindow::moveLegendToPanel()
{
    if (!GroupBox1)
        return;
    m_leftColumn->removeWidget(GroupBox1);
    GroupBox1->setParent(Panel1);
    m_panelLayout->insertWidget(m_panelLayout->indexOf(DBNavigator1) + 1, GroupBox1);
    GroupBox1->show();
}

DBNavigator *RegisterWindow::takeNavigator()
{
    m_panelLayout->removeWidget(DBNavigator1);
    return DBNavigator1;
}

void RegisterWindow::removeLegend()
{
    if (!GroupBox1)
        return;
    delete GroupBox1;
    GroupBox1 = nullptr;
}

void RegisterWindow::addField(QWidget *field, int features)
{
    m_fields << field;
    if (features & Highlight)
        FieldHighlight::install(field);
    if (features & Keys)
        FieldKeys::install(field);
}

DBEdit *RegisterWindow::newEdit(const char *name, const QString &column, int fixedWidth)
{
    auto *e = new DBEdit(m_fieldsArea);
    e->setObjectName(QString::fromLatin1(name));
    e->setDataSource(m_source, column);
    if (fixedWidth > 0)
        e->setFixedWidth(fixedWidth);
    return e;
}

DBComboBox *RegisterWindow::newUfBox(const char *name)
{
    auto *box = new DBComboBox(m_fieldsArea);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(ufItems());
    box->setDataSource(m_source, QStringLiteral("UF"));
    box->setFixedWidth(60);
    return box;
}

void RegisterWindow::addCodeField(QWidget *field)
{
    field->setEnabled(false);
}

void RegisterWindow::addListColumn(const QString &field, const QString &title, int width)
{
    DBGrid1->addColumn(field, title, width);
}

QPushButton *RegisterWindow::smallPictureButton(QWidget *parent, const QString &icon, const QString &hint)
{
    auto *b = new QPushButton(QIcon(QStringLiteral(":/registers/%1.png").arg(icon)), QString(), parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFixedSize(26, 24);
    b->setIconSize(QSize(16, 16));
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    return b;
}

void RegisterWindow::makeFocusTarget(QLineEdit *edit)
{
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setReadOnly(true);
}

// ---------------------------------------------------------------- window events

void RegisterWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;                           // restored from the task bar, not opened
    // The windows keep their forms' sizes, but a row added since must not squash the boxes.
    if (const QSize needed = minimumSizeHint().expandedTo(size()); needed != size())
        setFixedSize(needed);
    if (QScreen *screen = this->screen()) // centred on the desktop
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    FormShow();
}

void RegisterWindow::closeEvent(QCloseEvent *e)
{
    FormClose();
    QDialog::closeEvent(e);
}

void RegisterWindow::keyPressEvent(QKeyEvent *e)
{
    // Esc is the Cancelar key only; it must never close the window by itself.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- states

bool RegisterWindow::editing() const
{
    return m_editing;
}

void RegisterWindow::updateRowButtons()
{
    if (m_cache->recordCount() <= 0) {
        btnAlterar->setEnabled(false);
        btnExcluir->setEnabled(false);
    }
}

void RegisterWindow::filterOffKeepingRow()
{
    if (!m_cache->filtered())
        return; // nothing to do, and a row being edited must not be left
    const QVariant code = m_cache->recNo() >= 0 ? m_cache->fieldByName(kCodigo)->value() : QVariant();
    m_cache->setFiltered(false);
    if (!code.isNull())
        m_cache->locate(kCodigo, code);
}

void RegisterWindow::showOnListTab(RegisterWindow *other)
{
    other->PageControl1->setCurrentIndex(1);
    Dialogs::instance().showModal(other);
    other->deleteLater();
}

std::optional<QByteArray> RegisterWindow::choosePictureFile()
{
    const QString path = Dialogs::instance().openFileName(this, QStringLiteral("Abrir"), ImageFile::kFilter);
    if (path.isEmpty())
        return std::nullopt;
    try {
        return ImageFile::readPictureChecked(path);
    } catch (const DataError &e) {
        Dialogs::instance().information(this, e.message());
        return std::nullopt;
    }
}

void RegisterWindow::navegar()
{
    m_editing = false;
    for (QWidget *w : m_fields)
        w->setEnabled(false);
    for (QPushButton *b : {btnNovo, btnAlterar, btnExcluir, btnConsultar, btnSair})
        b->setEnabled(true);
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    updateRowButtons();
    DBNavigator1->setEnabled(true);
    if (m_listInEditing == ListInEditing::Hidden)
        showTab(1, true);
    else if (m_listInEditing == ListInEditing::OneTabAtATime)
        showRecordTab();
    DBGrid1->setEnabled(true);
}

void RegisterWindow::editar()
{
    m_editing = true;
    for (QWidget *w : m_fields)
        w->setEnabled(true);
    for (QPushButton *b : {btnNovo, btnAlterar, btnExcluir, btnConsultar, btnSair})
        b->setEnabled(false);
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    DBNavigator1->setEnabled(false);
    // The row being edited stays the current row: the list may be looked at, but no
    // other row can be chosen in it until Save or Cancel.
    DBGrid1->setEnabled(false);
    showRecordTab();
    if (m_listInEditing == ListInEditing::Hidden)
        showTab(1, false);
    if (m_firstField)
        m_firstField->setFocus();
}

// ---------------------------------------------------------------- handlers

// Rows other workstations wrote meanwhile: read on every show and after every save.
void RegisterWindow::readFresh()
{
    m_picked = false;
    if (m_reopenOnShow)
        m_cache->close();
    m_cache->openFresh();
}

void RegisterWindow::FormShow()
{
    if (m_readByPages && !m_sortField.isEmpty()) {
        m_cache->setPages(m_sortField, QString::fromLatin1(kCodigo), listPageRows);
        m_pagedCache = m_cache;
    }
    readFresh();
    if (!m_sortField.isEmpty())
        DM->OrdenarDataSet(m_cache, m_sortField);
    const bool listChosenByOpener = PageControl1->currentIndex() == 1;
    navegar();
    if (listChosenByOpener) {
        if (PageControl1->currentIndex() == 1)
            TabSheet2Show(); // selected before the window was shown
        else
            showListTab();
    }
}

void RegisterWindow::closePicked()
{
    m_picked = true;
    close();
}

void RegisterWindow::FormClose()
{
    // Closing acts as Cancel: a pending edit is dropped and a placeholder row deleted.
    if (btnCancelar->isEnabled() && !btnCancelar->isHidden())
        btnCancelar->click();
    // Other windows read the whole cache again; the row left current stays for the opener.
    if (m_pagedCache)
        m_pagedCache->clearPages();
    m_pagedCache = nullptr;
}

int RegisterWindow::scanCode(bool reopen)
{
    if (reopen)
        m_cache->close();
    m_cache->open();
    m_cache->first();
    int candidate = 1;
    Field *code = m_cache->fieldByName(kCodigo);
    while (!m_cache->eof()) {
        if (code->asInteger() >= candidate)
            candidate = code->asInteger() + 1;
        m_cache->next();
    }
    return candidate;
}

Connection *RegisterWindow::connection() const { return m_cache->command()->connection(); }

int RegisterWindow::queryCode(const QStringList &sql)
{
    Query QCodigo(connection(), sql);
    return QCodigo.scalar().toInt() + 1; // an empty table gives NULL, read as 0
}

int RegisterWindow::nextCode()
{
    switch (m_newCode) {
    case NewCode::Scan:
        return scanCode(true);
    case NewCode::ScanOpenOnly:
        return scanCode(false); // read by pages, the walk reads the pages not shown yet
    case NewCode::Query:
        return queryCode(m_codeQuery);
    }
    return 1;
}

QString RegisterWindow::tableName() const
{
    return m_cache->command() ? m_cache->command()->tableName() : QString();
}

bool RegisterWindow::codeTaken(int code)
{
    const QString table = tableName();
    if (table.isEmpty())
        return false;
    Query q(m_cache->command()->connection(),
            {QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), QStringLiteral("WHERE CODIGO = :codigo")});
    q.setParam(QStringLiteral("codigo"), code);
    return q.scalar().toInt() > 0;
}

// Writes the placeholder row. False when the code was taken by another workstation in
// the meantime (the database refused the key); any other refusal is reported.
bool RegisterWindow::insertPlaceholder(int &code)
{
    m_cache->insert();
    m_cache->fieldByName(kCodigo)->setValue(code);
    try {
        fillPlaceholder();
        m_cache->post();
    } catch (...) {
        m_cache->cancel();
        throw;
    }
    try {
        // The reservation tells a later start-up that the row is a placeholder, should
        // this program end before Save or Cancel.
        if (!tableName().isEmpty())
            m_reservations->reserve(tableName(), code);
        applyWithReservation();
    } catch (const DataError &) {
        if (codeTaken(code))
            return false;
        navegar();
        throw;
    }
    return true;
}

void RegisterWindow::btnNovoClick()
{
    m_newRecord = true;
    // Codes are computed here, so two workstations may propose the same one; the key
    // then refuses the second row and the next code is tried.
    int code = 0;
    for (int attempt = 1;; ++attempt) {
        code = placeholderFindsCode() ? code + 1 : std::max(nextCode(), code + 1);
        if (insertPlaceholder(code))
            break;
        if (attempt == kCodeAttempts) {
            navegar();
            Dialogs::instance().information(
                this, QStringLiteral("Não foi possível reservar um código para o novo registro: outra estação "
                                     "está gravando registros ao mesmo tempo. Tente novamente."));
            return;
        }
    }
    if (!locateCode(code))
        return;
    m_cache->edit();
    startNewRow();
    editar();
}

bool RegisterWindow::locateCode(const QVariant &code)
{
    return m_cache->locate(kCodigo, code);
}

void RegisterWindow::btnAlterarClick()
{
    if (m_cache->recordCount() <= 0)
        return;
    m_newRecord = false;
    m_cache->edit();
    editar();
}

void RegisterWindow::applyChanges(const std::function<void(Transaction &)> &extra)
{
    try {
        // A released reservation is written with the row it held.
        TableCache *reservations = m_reservations->cache();
        if (reservations->isActive())
            TableCache::applyUpdatesTogether({m_cache, reservations}, extra);
        else if (extra)
            TableCache::applyUpdatesTogether({m_cache}, extra);
        else
            m_cache->applyUpdates();
    } catch (const DataError &) {
        // The cache was brought back to what the database holds.
        navegar();
        throw;
    }
}

void RegisterWindow::applyWithReservation()
{
    TableCache *reservations = m_reservations->cache();
    if (reservations->isActive())
        TableCache::applyUpdatesTogether({m_cache, reservations});
    else
        m_cache->applyUpdates();
}

bool RegisterWindow::storeTypedValues()
{
    // The field being typed in first: were it left with a refused value, leaving it
    // would report the same value a second time.
    QList<QWidget *> fields = m_fields;
    if (QWidget *focused = focusWidget(); focused && fields.removeOne(focused))
        fields.prepend(focused);
    for (QWidget *w : std::as_const(fields)) {
        auto *bound = dynamic_cast<BoundControl *>(w);
        if (!bound)
            continue;
        try {
            bound->updateRecord();
        } catch (const DataError &refusal) {
            showRecordTab();
            w->setFocus();
            Dialogs::instance().error(this, refusal.message());
            return false;
        }
    }
    return true;
}

void RegisterWindow::btnSalvarClick()
{
    if (!storeTypedValues())
        return;
    if (m_saveTarget)
        m_saveTarget->setFocus();
    if (!beforeSave())
        return;
    if (!m_newRecord || tableName().isEmpty()) {
        try {
            writeRow();
        } catch (const DataError &e) {
            if (e.nativeCode() != DataError::kChangedElsewhere)
                throw; // the typing stays for another try
            // What was typed can no longer be applied: show what the database holds.
            if (m_cache->state() != DataSetState::Browse)
                m_cache->cancel();
            readFresh();
            navegar();
            throw;
        }
    } else {
        m_cache->post();
        QVariantList values;
        for (int c = 0; c < m_cache->fieldCount(); ++c)
            values << m_cache->field(c)->value();
        const int code = m_cache->fieldByName(kCodigo)->asInteger();
        if (!placeholderIntact(code)) {
            // The change would land on a row that is no longer this window's placeholder.
            m_cache->close();
            m_cache->open();
            storeAnew(values, code);
        } else {
            // The reservation goes in the same transaction as the row.
            m_reservations->release(tableName(), code);
            try {
                writeRow();
            } catch (const DataError &) {
                if (placeholderIntact(code)) // a refusal of another kind
                    throw;
                storeAnew(values, code);
            }
        }
    }
    afterSave();
    const QVariant saved = m_cache->isActive() && m_cache->recordCount() > 0 ? m_cache->fieldByName(kCodigo)->value()
                                                                            : QVariant();
    readFresh();
    if (!saved.isNull())
        locateCode(saved); // the saved row stays the one shown
    navegar();
}

void RegisterWindow::writeRow()
{
    m_cache->post();
    applyChanges();
}

bool RegisterWindow::placeholderIntact(int code)
{
    Query q(m_cache->command()->connection(),
            {QStringLiteral("SELECT COUNT(*) FROM %1 T JOIN TRESERVA R ON R.TABELA = :tabela AND R.CODIGO = T.CODIGO")
                 .arg(tableName()),
             QStringLiteral("WHERE T.CODIGO = :codigo AND T.RDB$RECORD_VERSION = R.VERSAO")});
    q.setParam(QStringLiteral("tabela"), tableName());
    q.setParam(QStringLiteral("codigo"), code);
    return q.scalar().toInt() > 0;
}

void RegisterWindow::storeAnew(const QVariantList &values, int code)
{
    const int codeColumn = m_cache->fieldByName(kCodigo)->index();
    for (int attempt = 1;; ++attempt) {
        if (codeTaken(code))
            code = std::max(nextCode(), code + 1);
        m_cache->insert();
        for (int c = 0; c < m_cache->fieldCount() && c < values.size(); ++c)
            m_cache->setFieldValue(c, c == codeColumn ? QVariant(code) : values[c]);
        m_reservations->release(tableName(), values[codeColumn].toInt());
        try {
            writeRow(); // as Save writes it: a member's own rows (a product's photo) go along
            break;
        } catch (const DataError &) {
            // Another workstation took this code in the meantime: the next one.
            if (attempt == kCodeAttempts || !codeTaken(code)) {
                navegar();
                throw;
            }
        }
    }
    m_cache->locate(kCodigo, code);
    Dialogs::instance().information(
        this, QStringLiteral("O registro em edição foi excluído em outra estação antes de ser salvo. Os dados "
                             "digitados foram gravados com o código %1.")
                  .arg(code));
}

void RegisterWindow::btnCancelarClick()
{
    // The edit is dropped first, so typing not yet written into the row is discarded with
    // it instead of being checked (a half-typed number would raise an error box); then
    // the field being edited loses the focus and its highlight.
    const QVariant code = m_cache->fieldByName(kCodigo)->value();
    m_cache->cancel();
    m_cancelTarget->setFocus();
    try {
        dropPlaceholder(code);
    } catch (const DataError &) {
        navegar(); // the caches were brought back to what the database holds
        throw;
    }
    afterCancel();
    navegar();
}

// Cancelar's work on the data: the placeholder row of a new record goes away, with its
// reservation.
void RegisterWindow::dropPlaceholder(const QVariant &code)
{
    if (!m_newRecord || !locateCode(code))
        return;
    if (tableName().isEmpty() || placeholderIntact(code.toInt())) {
        m_cache->remove(); // the placeholder row, with its reservation
        if (!tableName().isEmpty())
            m_reservations->release(tableName(), code.toInt());
        applyWithReservation();
    } else {
        // Another workstation deleted the row (and may have used its code again):
        // only the reservation is left to remove.
        m_reservations->release(tableName(), code.toInt());
        m_reservations->cache()->applyUpdates();
        m_cache->refresh();
    }
}

// The program ends from outside: Cancelar's work on the data, and nothing on the screen
// (the display may be gone already, and Qt half shut down).
void RegisterWindow::discardForEnd()
{
    if (!m_editing)
        return;
    const QSignalBlocker quiet(m_cache);
    const QVariant code = m_cache->fieldByName(kCodigo)->value();
    m_cache->cancel();
    dropPlaceholder(code);
}

bool RegisterWindow::refuseDelete(const QString &reason)
{
    Dialogs::instance().information(this, reason);
    return false;
}

void RegisterWindow::btnExcluirClick()
{
    if (m_cache->recordCount() <= 0)
        return;
    if (!Dialogs::instance().question(this, QStringLiteral("Você realmente deseja excluir o registro?")))
        return;
    if (!deleteAllowed())
        return;
    m_cache->remove();
    applyChanges();
    afterDelete();
    updateRowButtons();
}

void RegisterWindow::btnConsultarClick()
{
    showListTab();
}

// The tab widget lays itself out and repaints the whole page on every call, even when
// nothing changes: a posting would repaint every label of the window twice.
void RegisterWindow::showTab(int index, bool shown)
{
    if (PageControl1->isTabVisible(index) != shown)
        PageControl1->setTabVisible(index, shown);
}

void RegisterWindow::showListTab()
{
    showTab(1, true);
    PageControl1->setCurrentIndex(1);
    if (m_listInEditing == ListInEditing::OneTabAtATime)
        showTab(0, false);
}

void RegisterWindow::showRecordTab()
{
    showTab(0, true);
    PageControl1->setCurrentIndex(0);
    if (m_listInEditing == ListInEditing::OneTabAtATime)
        showTab(1, false);
}

void RegisterWindow::btnSairClick()
{
    close();
}

void RegisterWindow::Novo1Click()
{
    clickIfEnabled(btnNovo);
}
void RegisterWindow::Alterar1Click()
{
    clickIfEnabled(btnAlterar);
}
void RegisterWindow::Salvar1Click()
{
    clickIfEnabled(btnSalvar);
}
void RegisterWindow::Cancelar1Click()
{
    clickIfEnabled(btnCancelar);
}
void RegisterWindow::Excluir1Click()
{
    clickIfEnabled(btnExcluir);
}
void RegisterWindow::Consultar1Click()
{
    clickIfEnabled(btnConsultar);
}
void RegisterWindow::Sair1Click()
{
    clickIfEnabled(btnSair);
}

void RegisterWindow::TabSheet2Show()
{
    if (m_listFocus && m_listFocus->isEnabled())
        m_listFocus->setFocus();
}

void RegisterWindow::chooseFromList()
{
    showRecordTab();
}

void RegisterWindow::DBGrid1DblClick()
{
    if (m_gridDoubleClickChooses && !m_editing)
        chooseFromList();
}

void RegisterWindow::DBGrid1KeyDown(int key, Qt::KeyboardModifiers)
{
    if (m_gridEnterChooses && !m_editing && (key == Qt::Key_Return || key == Qt::Key_Enter))
        chooseFromList();
}
