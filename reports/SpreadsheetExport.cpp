/*
 * Writes report rows into an .xlsx workbook through libxlsxwriter and opens it. exportRows picks a
 * new path in the report folder and shows progress while write fills a temporary file beside the
 * target and renames it into place. writeRows maps the variant's columns to source indexes, writes
 * a bold header row and one sheet row per fetched row, then sizes the columns. The opener set with
 * setOpener, or the desktop when none is set, opens the result.
 */
#include "SpreadsheetExport.h"
#include "DataError.h"
#include "Dialogs.h"
#include "ReportProgress.h"
#include "ReportFiles.h"
#include "RowSource.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <xlsxwriter.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace SpreadsheetExport {

namespace {

Opener g_opener;

constexpr double kMaxWidth = 60;
// Spreadsheet dates are day counts from this day: 2000-01-01 is 36526 days after it, so 36526 is
// the number stored.
const QDate kExcelEpoch(1899, 12, 30);

// Approximate width in characters of the general form of a number.
int numberWidth(double v)
{
    char buf[32];
    // std::to_chars without a format writes the shortest form that reads back the same value, so
    // 1234.5 gives "1234.5", width 6.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return int(r.ptr - buf);
}

class Workbook {
public:
    // Writes `path`; messages name `shown`, the file the user asked for.
    Workbook(const QString &path, const QString &shown, const QString &title) : m_shown(shown)
    {
        const QByteArray tmp = QDir::tempPath().toLocal8Bit();
        // In constant-memory mode cells have to be written row by row from the top, as writeRows
        // does.
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE; // rows go straight to disk: big reports stay small
        options.tmpdir = const_cast<char *>(tmp.constData());
        m_path = path.toLocal8Bit();
        m_book = workbook_new_opt(m_path.constData(), &options);
        if (!m_book)
            throw DataError(QStringLiteral("Não foi possível criar a planilha %1.").arg(m_shown));
        m_title = title.toUtf8();
        lxw_doc_properties props = {};
        props.title = m_title.data();
        workbook_set_properties(m_book, &props);
        // A sheet name holds at most 31 characters and none of []:*?/\ .
        QString name = title;
        // Each forbidden character becomes a space before the cut to 31: "Vendas 1/2" becomes
        // "Vendas 1 2".
        name.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral(" "));
        m_sheetName = name.left(31).toUtf8();
        m_sheet = workbook_add_worksheet(m_book, m_sheetName.constData());
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "dd/mm/yyyy");
        m_time = workbook_add_format(m_book);
        format_set_num_format(m_time, "hh:mm:ss");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "dd/mm/yyyy hh:mm:ss");
        m_header = workbook_add_format(m_book);
        format_set_bold(m_header);
    }
    // Finds a workbook only when close() was not reached, as when a write threw; the close result
    // is then not reported.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book); // a failed export still releases what it holds
    }

    void text(int row, int col, const QByteArray &utf8, lxw_format *f = nullptr)
    {
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), f));
    }
    void number(int row, int col, double v, lxw_format *f = nullptr)
    {
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), v, f));
    }
    void width(int col, double chars) { worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), chars, nullptr); }
    void close()
    {
        lxw_error e = workbook_close(m_book);
        // Cleared before the check so the destructor does not close the same workbook again when
        // this throws.
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            throw DataError(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                .arg(m_shown, QString::fromUtf8(lxw_strerror(e))));
    }

    lxw_format *m_date, *m_time, *m_dateTime, *m_header;

private:
    void check(lxw_error e)
    {
        // A string over the library's length limit is let through: that cell is not written, but
        // the export goes on.
        if (e != LXW_NO_ERROR && e != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            throw DataError(QStringLiteral("Erro ao escrever a planilha: %1").arg(QString::fromUtf8(lxw_strerror(e))));
    }

    QString m_shown;
    QByteArray m_path, m_title, m_sheetName;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
};

} // namespace

namespace {

void writeRows(const RowSource &rows, const Variant &variant, const QString &path, const QString &shown,
               const Progress &progress)
{
    // Every column name is resolved before the workbook is created, so a missing one throws before
    // any row is read.
    std::vector<int> source;
    for (const QString &c : variant.columns) {
        const int i = rows.columnIndex(c);
        if (i < 0)
            throw DataError(QStringLiteral("Coluna %1 ausente no relatório.").arg(c));
        source.push_back(i);
    }
    Workbook book(path, shown, variant.caption);
    const int columns = int(source.size());
    std::vector<double> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        book.text(0, c, variant.columns[c].toUtf8(), book.m_header);
        // A column starts as wide as its header plus one: "Data" gives 5.
        widths[size_t(c)] = variant.columns[c].size() + 1;
    }
    // The rows are read as they are written: a cursor holds one at a time.
    struct EndWalk {
        const RowSource &rows;
        ~EndWalk() { rows.endWalk(); }
    } endWalk{rows};
    // fetch(r) returning false ends the loop; source row r goes to sheet row r + 1, below the
    // header.
    for (int r = 0; rows.fetch(r); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = rows.value(r, source[size_t(c)]);
            // A null leaves the cell empty and the column width unchanged.
            if (v.isNull())
                continue;
            double w = 0;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
                book.number(r + 1, c, v.toDouble());
                w = numberWidth(v.toDouble());
                break;
            case QMetaType::QDate:
                book.number(r + 1, c, double(kExcelEpoch.daysTo(v.toDate())), book.m_date);
                // 10, 8 and 19 are the lengths of the shown forms dd/mm/yyyy, hh:mm:ss and both
                // joined by a space.
                w = 10;
                break;
            case QMetaType::QTime:
                // A time is the fraction of a day: 12:00:00 is 43200000 ms, stored as 0.5.
                book.number(r + 1, c, v.toTime().msecsSinceStartOfDay() / 86400000.0, book.m_time);
                w = 8;
                break;
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                // Day count plus fraction: 2000-01-01 06:00:00 becomes 36526.25.
                book.number(r + 1, c,
                            double(kExcelEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0,
                            book.m_dateTime);
                w = 19;
                break;
            }
            default: {
                // Any other type goes in as text, its width counted in UTF-16 units.
                const QString s = v.toString();
                book.text(r + 1, c, s.toUtf8());
                w = s.size();
            }
            }
            widths[size_t(c)] = std::max(widths[size_t(c)], w + 1);
        }
        if (progress && r % 256 == 0)
            progress(r);
    }
    for (int c = 0; c < columns; ++c)
        book.width(c, std::min(widths[size_t(c)] * 1.1, kMaxWidth));
    book.close();
}

} // namespace

void write(const RowSource &rows, const Variant &variant, const QString &path, const Progress &progress)
{
    // The workbook is written beside `path` under a name of its own and put in its place
    // only when complete: a failure leaves an existing file as it was and nothing else.
    const QFileInfo target(path);
    // A read-only existing file is refused before any rows are read.
    if (target.exists() && !target.isWritable())
        throw DataError(QStringLiteral("Não foi possível gravar a planilha %1: o arquivo existente está protegido "
                                       "contra gravação.").arg(path));
    // Made in the target's folder, so the last step is a rename within that folder rather than a
    // copy.
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.planilha-XXXXXX.xlsx"));
    if (!partial.open())
        throw DataError(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(path, partial.errorString()));
    // Closed so the library can write the file by name; the temporary file object still removes it
    // when destroyed, unless auto-remove is turned off below.
    partial.close();
    // A replaced file keeps its permissions; a new one is readable by all and writable by the
    // owner.
    partial.setPermissions(target.exists() ? target.permissions()
                                           : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    writeRows(rows, variant, partial.fileName(), path, progress);
    // On failure the throw leaves partial to delete the written workbook, and the target stays as
    // it was.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw DataError(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    partial.setAutoRemove(false); // it is the workbook now
}

QString folder() { return ReportFiles::folder(); }

void setFolder(const QString &f) { ReportFiles::setFolder(f); }

QString newFilePath(const QString &caption, const QDateTime &when)
{
    return ReportFiles::newFilePath(caption, QStringLiteral(".xlsx"), when);
}

void setOpener(Opener opener) { g_opener = std::move(opener); }

QString notOpenedMessage(const QString &path)
{
    return QStringLiteral("A planilha foi gravada em \"%1\", mas nenhum programa de planilhas pôde abri-la.").arg(path);
}

QString exportRows(const RowSource &rows, const Variant &variant, QWidget *parent)
{
    QDir().mkpath(folder());
    const QString path = newFilePath(variant.caption);
    {
        // Gone before any message, so none is hidden under it.
        ReportProgress progress(parent, QStringLiteral("Gravando a planilha: %1 linhas"));
        // The callback captures progress, which lives until the end of this block.
        write(rows, variant, path, progress.callback());
    }
    const bool opened = g_opener ? g_opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        Dialogs::instance().information(parent, notOpenedMessage(path));
    return path;
}

} // namespace SpreadsheetExport
