#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Reads back what a test's workbook holds: the first sheet's cells with their number
// formats, the column widths and the title. Enough of the .xlsx format for that, no more.
class XlsxReader {
public:
    struct Cell {
        bool number = false;
        double value = 0;  // number cells
        QString text;      // text cells
        QString format;    // number format code ("General", "dd/mm/yyyy", ...)
    };

    explicit XlsxReader(const QString &path);
    bool ok() const { return m_ok; }
    QString title() const { return m_title; }
    QString sheetName() const { return m_sheetName; }
    int rowCount() const { return int(m_rows.size()); }
    const std::vector<Cell> &row(int r) const { return m_rows[size_t(r)]; }
    double columnWidth(int column) const { return m_widths.value(column, 0); }
    // The text a spreadsheet shows for a cell under the pt_BR formats.
    static QString shown(const Cell &cell);
    QStringList shownRow(int r) const;
    // One file of the workbook as stored ("xl/worksheets/sheet1.xml").
    QByteArray entry(const QString &name) const;

private:
    QMap<QString, QByteArray> m_files;
    QString m_title, m_sheetName;
    std::vector<std::vector<Cell>> m_rows;
    QMap<int, double> m_widths;
    bool m_ok = false;
};
