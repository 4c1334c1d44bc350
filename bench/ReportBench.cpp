/*
 * Times the movement and stock reports against bare fetches of their queries: PDF layout and
 * workbook export in run, the on-screen preview in preview. Each measurement pairs our side with a
 * reference that does only the unavoidable part: a plain fetch, a fetch plus libxlsxwriter writing
 * cells taken out beforehand, or a C API fetch through CApiReader. Results are printed as medians
 * with ratios against a target. preview also follows resident memory and subtracts what the
 * engine's own fetch takes.
 */
#include "ReportBench.h"
#include "BareFetch.h"
#include "BenchTools.h"
#include "Command.h"
#include "DataError.h"
#include "CApiReader.h"
#include "MovementWalk.h"
#include "ReportOutput.h"
#include "ReportPreview.h"
#include "SpreadsheetExport.h"
#include "UDM.h"
#include "UFiltroEstoque.h"
#include "UFiltroMovimentacoes.h"
#include "URelatorioEstoque.h"
#include "URelatorioMovimentacoes.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>
#include <xlsxwriter.h>

namespace ReportBench {

namespace {

void measure(const QString &name, int runs, double target, const std::function<void()> &own,
             const std::function<void()> &reference)
{
    const BenchTools::Summary s = BenchTools::timePairs(runs, own, reference).summary();
    std::printf("%s: ours %.3g s, reference %.3g s (medians of %d), ratio %.2f (pairs %.2f-%.2f, target <= %g)%s\n",
                qPrintable(name), s.ours, s.reference, runs, s.ratio, s.lowest, s.highest, target, s.mark(target));
    std::fflush(stdout);
}

// The end date is the day before January 1 plus months, e.g. year 2020 with 3 months gives
// 01/01/2020 to 31/03/2020.
void prepare(Query &q, int year, int months)
{
    QStringList lines = TFFiltroMovimentacoes::linhasBase();
    lines << QStringLiteral(" ORDER BY TMOVIMENTACAO.DATA");
    q.setSql(lines);
    q.setParam(QStringLiteral("datainicial"), QDate(year, 1, 1));
    q.setParam(QStringLiteral("datafinal"), QDate(year, 1, 1).addMonths(months).addDays(-1));
}

// The cells of the export, taken out beforehand so the reference does nothing but call
// libxlsxwriter.
struct Cells {
    // Cells are stored row-major in three parallel vectors, one entry per cell, so entry i is row
    // i / columns, column i % columns.
    enum Kind : uint8_t { Empty, Number, Date, Time, Text };
    std::vector<Kind> kinds;
    std::vector<double> numbers;
    std::vector<QByteArray> texts;
    int columns = 0;
};

Cells cellsOf(const RowSource &rows, const QStringList &columns)
{
    Cells cells;
    cells.columns = int(columns.size());
    // Dates become days since 30/12/1899, the spreadsheet serial, e.g. 01/01/1900 is 2. Times
    // become fractions of a day, e.g. 12:00 is 0.5. Types other than Int and Double, 64-bit
    // integers included, become text.
    const QDate epoch(1899, 12, 30);
    for (int r = 0; rows.fetch(r); ++r)
        for (const QString &c : columns) {
            const QVariant v = rows.value(r, c);
            Cells::Kind k = Cells::Text;
            double n = 0;
            QByteArray t;
            if (v.isNull())
                k = Cells::Empty;
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double)
                k = Cells::Number, n = v.toDouble();
            else if (v.typeId() == QMetaType::QDate)
                k = Cells::Date, n = double(epoch.daysTo(v.toDate()));
            else if (v.typeId() == QMetaType::QTime)
                k = Cells::Time, n = v.toTime().msecsSinceStartOfDay() / 86400000.0;
            else
                t = v.toString().toUtf8();
            cells.kinds.push_back(k);
            cells.numbers.push_back(n);
            cells.texts.push_back(t);
        }
    rows.endWalk();
    return cells;
}

void writeBare(const Cells &cells, const QStringList &header, const QString &path)
{
    // tmp must outlive the workbook, since options.tmpdir points into its bytes until
    // workbook_close.
    const QByteArray file = path.toLocal8Bit(), tmp = QDir::tempPath().toLocal8Bit();
    lxw_workbook_options options = {};
    // Constant-memory mode writes each row out as it goes, so rows must arrive in order, which the
    // row-major loop below gives.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *date = workbook_add_format(book), *time = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    format_set_num_format(time, "hh:mm:ss");
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), nullptr);
    const size_t n = cells.kinds.size();
    for (size_t i = 0; i < n; ++i) {
        // Row 0 holds the header, so data starts at row 1; with 5 columns, entry 12 goes to row 3,
        // column 2.
        const lxw_row_t row = lxw_row_t(i / size_t(cells.columns) + 1);
        const lxw_col_t col = lxw_col_t(i % size_t(cells.columns));
        switch (cells.kinds[i]) {
        // Empty cells are left unwritten.
        case Cells::Empty: break;
        case Cells::Number: worksheet_write_number(sheet, row, col, cells.numbers[i], nullptr); break;
        case Cells::Date: worksheet_write_number(sheet, row, col, cells.numbers[i], date); break;
        case Cells::Time: worksheet_write_number(sheet, row, col, cells.numbers[i], time); break;
        case Cells::Text: worksheet_write_string(sheet, row, col, cells.texts[i].constData(), nullptr); break;
        }
    }
    workbook_close(book);
}

// One report against the bare fetch of its query, then its export against libxlsxwriter
// alone. `build` runs the holder's query and reads its rows as the filter window does.
template <class Holder>
void benchReport(Holder &holder, const QString &what, int runs, const QString &pdfName, const QString &keepFolder,
                 const std::function<void()> &beforePdf = {})
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(pdfName);
    auto own = [&] {
        holder.abrir();
        if (beforePdf)
            beforePdf();
        if (!ReportOutput::writePdf(holder.QuickRep1, pdf, QStringLiteral("Relatório")))
            throw DataError(QStringLiteral("PDF not written"));
    };
    auto bare = [&] {
        QSqlQuery q = holder.QRelatorio->execute();
        BenchTools::readAll(q);
    };
    // The untimed first run also yields the row count and the PDF size printed next.
    own(); // warms the database's page cache and the fonts for both sides
    const int rows = holder.TBRelatorio.rowsRead();
    std::printf("%s: %d rows, PDF %lld KB\n", qPrintable(what), rows, QFile(pdf).size() / 1024);
    if (!keepFolder.isEmpty()) {
        QDir().mkpath(keepFolder);
        const QString kept = QDir(keepFolder).filePath(pdfName);
        // QFile::copy does not overwrite, so an earlier kept copy is removed first.
        QFile::remove(kept);
        QFile::copy(pdf, kept);
        std::printf("info: PDF kept as %s\n", qPrintable(kept));
    }
    std::fflush(stdout);
    measure(QStringLiteral("%1 (%2 rows), laid out as PDF vs bare fetch").arg(what).arg(rows), runs, 4, own, bare);

    const SpreadsheetExport::Variant variant = Holder::planilha();
    // The cells come from the rows the warm-up read, so the reference's write has no conversion
    // left in it.
    const Cells cells = cellsOf(holder.TBRelatorio, variant.columns);
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx")), ref = dir.filePath(QStringLiteral("ref.xlsx"));
    // The export reads its rows as it writes them: the reference fetches them too.
    measure(QStringLiteral("%1 export (%2 rows) vs bare fetch + libxlsxwriter").arg(what).arg(rows), runs, 1.3,
            [&] { SpreadsheetExport::write(holder.TBRelatorio, variant, ours); },
            [&] {
                bare();
                writeBare(cells, variant.columns, ref);
            });
    std::printf("info: workbook %lld KB, reference %lld KB\n", QFile(ours).size() / 1024, QFile(ref).size() / 1024);
    std::fflush(stdout);
}

// The report's statement with its dates written in, for the C API, which binds nothing.
QString withDates(QString sql, const QDate &from, const QDate &to)
{
    // The Qt format ''yyyy-MM-dd'' writes a single quote on each side, so 1 June 2020 becomes the
    // SQL literal '2020-06-01'.
    sql.replace(QStringLiteral(":datainicial"), from.toString(QStringLiteral("''yyyy-MM-dd''")));
    sql.replace(QStringLiteral(":datafinal"), to.toString(QStringLiteral("''yyyy-MM-dd''")));
    return sql;
}

// `build` (when given) is the filter window's part of the click, timed with the preview.
template <class Holder>
void benchPreview(Holder &holder, const QString &what, const QString &capiSql, CApiReader &capi, int runs,
                  const std::function<void()> &build = {})
{
    std::vector<double> firstPage, fetch;
    BenchTools::Pairs whole;
    int pages = 0;
    size_t grown = 0, bareGrown = 0;
    // Once before timing: the pages in the engine's cache, and the memory its sort of the
    // rows takes (ours runs the same sort) already in the process, so that what the
    // preview adds is what it holds itself.
    qint64 rows = capi.fetchAll(capiSql);
    for (int i = 0; i < runs; ++i) {
        double first = 0, all = 0, bare = 0;
        BenchTools::alternate(
            i,
            [&] {
                // Memory is sampled before the run, after page 1, during the layout and from the
                // peak since the reset; the largest growth over all runs is kept.
                const size_t before = BenchTools::residentBytes();
                BenchTools::resetResidentPeak();
                QElapsedTimer t;
                t.start();
                if (build)
                    build();
                holder.abrir();
                ReportPreview preview(holder.QuickRep1, nullptr, QStringLiteral("Relatório"));
                preview.show();
                QApplication::processEvents(); // page 1 painted
                // first is read after the first event pass and all after the last page, so all
                // includes first.
                first = double(t.nsecsElapsed()) / 1e9;
                size_t peak = BenchTools::residentBytes();
                while (!preview.allLaidOut()) { // the layout goes on between events, as on screen
                    QApplication::processEvents();
                    peak = std::max(peak, BenchTools::residentBytes());
                }
                all = double(t.nsecsElapsed()) / 1e9;
                pages = preview.pagesLaidOut();
                peak = std::max(peak, BenchTools::residentPeakBytes());
                // Growth is taken as zero when resident memory fell during the run.
                grown = std::max(grown, peak > before ? peak - before : 0);
            },
            [&] {
                const size_t before = BenchTools::residentBytes();
                BenchTools::resetResidentPeak();
                bare = BenchTools::seconds([&] { rows = capi.fetchAll(capiSql); });
                const size_t peak = BenchTools::residentPeakBytes();
                bareGrown = std::max(bareGrown, peak > before ? peak - before : 0);
            });
        firstPage.push_back(first);
        fetch.push_back(bare);
        // Only the whole-layout time is paired with the C API fetch for the ratio; the page-1
        // times and fetch times are kept apart for their own medians.
        whole.add(all, bare);
    }
    const BenchTools::Summary s = whole.summary();
    // The preview's own memory is its growth minus the fetch's, floored at 0; shifting by 20 turns
    // bytes into MB, e.g. 73400320 is 70.
    const size_t own = grown > bareGrown ? grown - bareGrown : 0; // what the preview holds itself
    std::printf("%s (%lld rows, %d pages): page 1 shown after %.3f s (median of %d; target <= 1 s)%s; every page "
                "laid out %.2fx the C API fetch (spread %.2f-%.2f; ours %.3f s, fetch %.3f s; target <= 1.5)%s; "
                "resident memory +%zu MB at its peak, +%zu MB beyond the fetch's own peak (+%zu MB: the engine's "
                "sort, when the statement sorts; target <= 50)%s\n",
                qPrintable(what), rows, pages, BenchTools::median(firstPage), runs,
                BenchTools::median(firstPage) > 1 ? "  MISSED" : "", s.ratio, s.lowest, s.highest, s.ours,
                BenchTools::median(fetch), s.mark(1.5), grown >> 20, own >> 20, bareGrown >> 20, (own >> 20) > 50 ? "  MISSED" : "");
    std::fflush(stdout);
}

} // namespace

// Each report's holder lives in a block of its own, so one is destroyed before the next is built.
void run(TDM &, int runs, int year, int months, const QString &keepFolder)
{
    {
        TFRelatorioMovimentacoes holder;
        prepare(*holder.QRelatorio, year, months);
        benchReport(holder, QStringLiteral("movement report, %1 month(s) of %2").arg(months).arg(year), runs,
                    QStringLiteral("movimentacoes.pdf"), keepFolder, [&] {
                        holder.setTexto(QStringLiteral("Titulo"), QStringLiteral("Relatório de Movimentações do Estoque"));
                    });
    }
    {
        // Every product, by description: the filter window's "Selecionar Todos".
        TFRelatorioEstoque holder;
        QStringList lines = TFFiltroEstoque::linhasBase();
        lines << QStringLiteral("ORDER BY TPRODUTO.DESCRICAO");
        holder.QRelatorio->setSql(lines);
        benchReport(holder, QStringLiteral("detailed stock report, all products"), runs,
                    QStringLiteral("estoque-detalhado.pdf"), keepFolder);
    }
}

} // namespace ReportBench

namespace ReportBench {

void preview(TDM &, int runs, int year, const QString &databaseFile, const QString &which)
{
    CApiReader capi(databaseFile);
    // One month in the middle of the year, then the whole year.
    for (const auto &[from, to, what] :
         {std::tuple{QDate(year, 6, 1), QDate(year, 6, 30), QStringLiteral("movement report, June %1").arg(year)},
          std::tuple{QDate(year, 1, 1), QDate(year, 12, 31), QStringLiteral("movement report, %1").arg(year)}}) {
        // which selects "month", "year", "orders…" or "stock", and empty runs them all; the year
        // case is the one starting in January.
        if (!which.isEmpty() && which != QLatin1String(from.month() == 1 ? "year" : "month"))
            continue;
        TFRelatorioMovimentacoes holder;
        // For the year, prepare is given 12 months, which gives 01/01 to 31/12. For June it is
        // given 1, and its dates are then replaced with 01/06 to 30/06.
        prepare(*holder.QRelatorio, year, from.month() == 1 ? 12 : 1);
        if (from.month() != 1) {
            holder.QRelatorio->setParam(QStringLiteral("datainicial"), from);
            holder.QRelatorio->setParam(QStringLiteral("datafinal"), to);
        }
        benchPreview(holder, QStringLiteral("Visualizar, %1").arg(what),
                     withDates(holder.QRelatorio->sql(), from, to), capi, runs);
    }
    // By a register's text or by value, as the filter window orders them (a walk along the
    // register over a long period), against the C API fetch of the plain ORDER BY.
    static const char *const orders[] = {"product", "supplier", "client", "date", "value"};
    static const char *const orderLines[] = {" ORDER BY TPRODUTO.DESCRICAO", " ORDER BY TFORNECEDOR.DESCRICAO",
                                             " ORDER BY TCLIENTE.NOME", " ORDER BY TMOVIMENTACAO.DATA",
                                             " ORDER BY TMOVIMENTACAO.PRECO_TOTAL"};
    using Period = std::tuple<QDate, QDate, int>;
    std::vector<Period> ordered;
    // A which starting with "orders" runs the June walk by product. Exactly "orders", or empty,
    // also adds the whole year by product, supplier, client and value. ordem indexes both arrays;
    // 3, date, is not used here.
    if (which.isEmpty() || which.startsWith(QLatin1String("orders")))
        ordered.push_back({QDate(year, 6, 1), QDate(year, 6, 30), 0});
    if (which.isEmpty() || which == QLatin1String("orders"))
        for (int ordem : {0, 1, 2, 4})
            ordered.push_back({QDate(year, 1, 1), QDate(year, 12, 31), ordem});
    for (const auto &[from, to, ordem] : ordered) {
        TFRelatorioMovimentacoes holder;
        Query &q = *holder.QRelatorio;
        q.setParam(QStringLiteral("datainicial"), from);
        q.setParam(QStringLiteral("datafinal"), to);
        const QStringList lines = TFFiltroMovimentacoes::linhasBase();
        // build runs once here to learn the statement's shape and again inside each timed pair,
        // where it is counted with the preview.
        auto build = [&] {
            q.setSql(TFFiltroMovimentacoes::ordenarContando(q, lines, ordem));
        };
        build();
        QString how = QStringLiteral("ORDER BY");
        // An EXECUTE BLOCK means ordenarContando chose a walk. Its label depends on whether
        // movimentosAte, counted up to kRowsWorthAWholeWalk, gives the whole-register shape.
        if (q.sql().startsWith(QLatin1String("EXECUTE BLOCK")))
            how = MovementWalk::shapeFor(TFFiltroMovimentacoes::movimentosAte(q, lines, MovementWalk::kRowsWorthAWholeWalk))
                          == MovementWalk::Shape::WholeRegister
                      ? QStringLiteral("walked")
                      : QStringLiteral("first stretch walked, then sorted");
        const QString period = from.month() == to.month() ? QStringLiteral("June %1").arg(year) : QString::number(year);
        // The reference is the base statement with the plain ORDER BY of the same order and the
        // dates written in.
        benchPreview(holder,
                     QStringLiteral("Visualizar, movement report, %1 by %2 (%3)")
                         .arg(period, QString::fromLatin1(orders[ordem]), how),
                     withDates((QStringList(lines) << QString::fromLatin1(orderLines[ordem])).join('\n'), from, to),
                     capi, runs, build);
    }
    // Any which other than "stock" stops before the stock report.
    if (!which.isEmpty() && which != QLatin1String("stock"))
        return;
    TFRelatorioEstoque holder;
    QStringList lines = TFFiltroEstoque::linhasBase();
    lines << QStringLiteral("ORDER BY TPRODUTO.DESCRICAO");
    holder.QRelatorio->setSql(lines);
    benchPreview(holder, QStringLiteral("Visualizar, detailed stock report, all products"), holder.QRelatorio->sql(),
                 capi, runs);
}

} // namespace ReportBench
