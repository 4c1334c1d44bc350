/*
 * Builds the widgets and layout items that report filter windows and holders have in common.
 * Window helpers set up the dialog frame, its framed page column, lists, buttons and read-only
 * grids, and preencher loads a list from a refreshed cache. Layout helpers place the title,
 * company block, column pairs, stripes and footer. preencherEmpresa fills the company items by the
 * names empresa gave them.
 */
#include "ReportParts.h"
#include "Report.h"
#include "UDM.h"
#include "UpperCase.h"
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ReportParts {

void janelaFiltro(QDialog *window, const char *name, const QString &caption, QSize size)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(caption);
    // CustomizeWindowHint with only the title and close hints leaves no minimise or maximise
    // buttons.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    window->setFont(f);
    window->setFixedSize(size);
}

QVBoxLayout *paginaFiltro(QDialog *window)
{
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(6, 6, 6, 6);
    auto *page = new QFrame(window);
    page->setFrameShape(QFrame::StyledPanel);
    // Stretch 1 gives the page all spare height, so a panel added later under it keeps its natural
    // height.
    outer->addWidget(page, 1);
    auto *col = new QVBoxLayout(page);
    col->setSpacing(4);
    return col;
}


namespace {

QString companyText(const char *column)
{
    Field *f = DM->TBEMPRESA->findField(QString::fromLatin1(column));
    // A negative recNo means no current record; then, or when the column is absent, the text is
    // empty and the report prints a blank value.
    return f && DM->TBEMPRESA->recNo() >= 0 ? f->asString() : QString();
}

} // namespace

QComboBox *lista(const char *name, QWidget *parent, bool upper)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    cb->setEditable(true);
    // With no insertion and no completer, typed text is neither added as an item nor completed
    // into another item, so lookups see exactly what was typed.
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->setCompleter(nullptr);
    cb->setMaxVisibleItems(20);
    if (upper)
        UpperCase::apply(cb->lineEdit());
    return cb;
}

ReportItem &bold(ReportItem &item, double points)
{
    item.bold = true;
    item.fontPoints = points;
    return item;
}

ReportItem &titulo(Report &report, Band &title, const QString &text)
{
    // Placed at left 0, top 0.3, then widened to the printable width so the centring spans the
    // whole page.
    ReportItem &item = bold(title.label(QStringLiteral("Titulo"), text, 0, 0.3), 8);
    item.width = report.printableWidth();
    item.alignment = Qt::AlignHCenter;
    return item;
}

void colunas(Band &title, Band &detail, std::span<const Coluna> columns, double headingTop)
{
    for (size_t k = 0; k < columns.size(); ++k) {
        const Coluna &c = columns[k];
        bold(title.label(QString(), QString::fromUtf8(c.heading), c.left, headingTop));
        // With a data column the item prints that column in its format; without one it is a named
        // empty label that the report fills row by row.
        ReportItem &i = c.column ? detail.dataText(QString::fromLatin1(c.name), QString::fromLatin1(c.column), c.left,
                                                   0.8, c.format)
                                 : detail.label(QString::fromLatin1(c.name), QString(), c.left, 0.8);
        i.width = c.width;
        // Only amounts that have a next column get a fit width, the gap to that column less
        // kFolga: left 40 with the next column at 60 gives 19.2. The last column gets none.
        if (c.valor && k + 1 < columns.size())
            i.fitWidth = columns[k + 1].left - c.left - kFolga;
    }
}

QPushButton *botao(const char *name, const QString &caption, const char *icon, QWidget *parent)
{
    auto *b = new QPushButton(QIcon::fromTheme(QString::fromLatin1(icon)), caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // QDialog makes push buttons auto-default, so Enter in a filter field would press one; this
    // turns that off.
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    return b;
}

QTableWidget *grade(const char *name, const QStringList &titles, QWidget *parent)
{
    auto *g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->setAlternatingRowColors(true);
    return g;
}

void preencher(QComboBox *list, TableCache *cache, const char *column, bool upper)
{
    // Opening and then refreshing makes the list reflect the database's current rows, not an
    // earlier read.
    cache->open();
    cache->refresh();
    list->clear();
    QStringList items;
    items.reserve(cache->recordCount());
    // The column is looked up once by name; each row is then read by index.
    const int c = cache->fieldByName(QString::fromLatin1(column))->index();
    for (int r = 0; r < cache->recordCount(); ++r) {
        const QString text = cache->valueAt(r, c).toString();
        items << (upper ? text.toUpper() : text);
    }
    list->addItems(items);
    // addItems on an empty combo selects the first item and shows its text; clearing it leaves the
    // filter empty until the user chooses.
    list->setEditText(QString());
}

void empresa(Band &title, double logoLeft, double logoTop, double logoSize)
{
    title.add(ReportItem::pictureBox(QStringLiteral("QRDBImage1"), logoLeft, logoTop, logoSize, logoSize));
    // Each caption sits at left and top, and its value item sits at valueLeft on the same top;
    // Estado shares Cidade's line, further right.
    const struct { const char *caption, *name; double left, top, valueLeft; } company[] = {
        {"Empresa: ", "txtEmpresa", 0, 7.7, 12.4},  {"Endereço: ", "txtEndereco", 0, 12.7, 13.5},
        {"Cidade: ", "txtCidade", 0, 17.5, 10.6},   {"Estado: ", "txtEstado", 61.1, 17.5, 71.4},
        {"CNPJ: ", "txtCNPJ", 0, 22.0, 8.7},
    };
    for (const auto &c : company) {
        bold(title.label(QString(), QString::fromUtf8(c.caption), c.left, c.top));
        // Value items are named so that preencherEmpresa can find them later.
        bold(title.label(QString::fromLatin1(c.name), QString(), c.valueLeft, c.top));
    }
}

void preencherEmpresa(Report &report)
{
    DM->TBEMPRESA->open();
    const struct { const char *item, *column; } fields[] = {
        {"txtEmpresa", "RAZAO_SOCIAL"}, {"txtEndereco", "ENDERECO"}, {"txtCidade", "CIDADE"},
        {"txtEstado", "UF"},            {"txtCNPJ", "CNPJ"},
    };
    // Items missing from the layout are skipped, so a report without the company block still
    // works.
    for (const auto &f : fields)
        if (ReportItem *i = report.item(QString::fromLatin1(f.item)))
            i->text = companyText(f.column);
    if (ReportItem *logo = report.item(QStringLiteral("QRDBImage1"))) {
        Field *f = DM->TBEMPRESA->findField(QStringLiteral("LOGO"));
        // With no current record or no LOGO column, the picture is an empty image.
        logo->picture = f && DM->TBEMPRESA->recNo() >= 0 ? QImage::fromData(f->asBytes()) : QImage();
    }
}

void listrar(Band &detail, bool &nextWhite)
{
    // Reads the colour and then flips it: a first call with nextWhite true paints white, the next
    // cream.
    const QColor fundo = nextWhite ? kBranco : kCreme;
    nextWhite = !nextWhite;
    detail.background = fundo;
    // Shapes keep their own background.
    for (ReportItem &i : detail.items())
        if (i.kind != ItemKind::Shape)
            i.background = fundo;
}

void rodape(Report &report, double heightMm, double top)
{
    Band &footer = report.addBand(BandKind::PageFooter, heightMm);
    bold(footer.label(QStringLiteral("Versao"), QStringLiteral("Tarvelo"), 0, top));
    // Widened to the printable width so the right alignment puts the address at the page's right
    // edge.
    ReportItem &site = bold(footer.label(QStringLiteral("lblSite"), kSite, 0, top));
    site.width = report.printableWidth();
    site.alignment = Qt::AlignRight;
}

} // namespace ReportParts
