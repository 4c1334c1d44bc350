#pragma once
#include "ReportItem.h"
#include <QColor>
#include <QSize>
#include <QString>
#include <span>

class Band;
class QComboBox;
class QPushButton;
class QTableWidget;
class QWidget;
class Report;
struct ReportItem;
class TableCache;

// Pieces every report's filter window and holder share: the lists and buttons of the
// window, and the title, company block, columns, row stripes and footer of the layout.
class QDialog;
class QVBoxLayout;

namespace ReportParts {

inline const QColor kBranco(0xFF, 0xFF, 0xFF);
inline const QColor kCreme(255, 251, 240);
inline const QString kSite = QStringLiteral("www.tarvelo.com.br");

// A filter window's frame: name, caption, close box only, Arial 13 px, fixed size.
void janelaFiltro(QDialog *window, const char *name, const QString &caption, QSize size);
// The framed page that holds a filter window's controls, as a column.
QVBoxLayout *paginaFiltro(QDialog *window);

// An editable drop-down list whose typed text stays as typed (lookups compare it
// exactly); `upper` turns typed text upper case.
QComboBox *lista(const char *name, QWidget *parent, bool upper);
// Makes a report item bold at `points` (the reports' 7 pt by default).
ReportItem &bold(ReportItem &item, double points = 7);
QPushButton *botao(const char *name, const QString &caption, const char *icon, QWidget *parent);
// A read-only list of rows with these column titles: whole rows selected, no row numbers,
// alternate rows shaded.
QTableWidget *grade(const char *name, const QStringList &titles, QWidget *parent);
// Fills a list with one column of every record of a cache, in the cache's order,
// refreshed from the database; `upper` shows the texts upper case.
void preencher(QComboBox *list, TableCache *cache, const char *column, bool upper);

// The item "Titulo": bold 8 pt, centred across the page at the top of the title band.
ReportItem &titulo(Report &report, Band &title, const QString &text);
// "Empresa: ", "Endereço: ", "Cidade: ", "Estado: ", "CNPJ: " with their value items
// and the logo box, at the places all reports share.
void empresa(Band &title, double logoLeft, double logoTop, double logoSize);
// Copies the current company record into those items.
void preencherEmpresa(Report &report);

// Room left between an amount and the next column.
inline constexpr double kFolga = 0.8;

// A column of a listing: its bold heading in the title band and its item in the detail
// band share the left edge. Without a data column the item is a label the report fills
// row by row; a width of 0 lets the text run as far as it needs. An amount (`valor`)
// prints smaller rather than reach the next column.
struct Coluna {
    const char *heading;
    double left;
    const char *name, *column;
    ValueFormat format;
    double width;
    bool valor = false;
};
// Headings at `headingTop` of the title band, items 0.8 mm down the detail band.
void colunas(Band &title, Band &detail, std::span<const Coluna> columns, double headingTop);

// Paints a detail band and its items white or cream by `nextWhite`, which flips.
void listrar(Band &detail, bool &nextWhite);
// "Tarvelo" (item Versao) at the left and the publisher's address at the right, bold.
void rodape(Report &report, double heightMm, double top);

} // namespace ReportParts
