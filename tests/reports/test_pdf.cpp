// The PDF files reports are saved as: read back by poppler's tools, the way a viewer
// or a printer reads them.
#include "PageSpool.h"
#include "PdfName.h"
#include "QPainterCanvas.h"
#include "Report.h"
#include "ReportOutput.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "ReportParts.h"
#include "ReportRows.h"
#include "RowSource.h"
#include "TarveloApplication.h"
#include <QElapsedTimer>
#include <QScrollArea>
#include <QPainter>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString infoField(const QString &pdf, const QString &field)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

// Names and amounts in rows, with every character a PDF string must escape somewhere
// among them (parentheses, backslash, and glyph numbers that fall on those bytes).
std::unique_ptr<ReportRows> rows(const QStringList &names)
{
    auto r = std::make_unique<ReportRows>(QStringList{QStringLiteral("NOME"), QStringLiteral("VALOR")},
                                          std::vector<FieldType>{FieldType::String, FieldType::Float});
    for (int i = 0; i < names.size(); ++i)
        r->append({names[i], 1234.5 * i});
    return r;
}

QStringList names(int n)
{
    const QStringList kinds = {
        QStringLiteral("AÇÃO ÁÉÍÓÚ ÂÊÔ ÀÜ àéíóú çãõ"),    QStringLiteral("PORCA (M8) 1/2\" \\ ENVELOPE Nº 4 1ª"),
        QStringLiteral("EFy* abcdefghijklm nopqrstuvwxz"), QStringLiteral("0123456789 !#$%&'+,-./:;<=>?@[]^_`{|}~"),
        QStringLiteral("LÂMPADA LED 9W – 127V € ©"),
    };
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1 %2").arg(i).arg(kinds[i % kinds.size()]);
    return out;
}

// A report using what the writer draws: texts cut, right-aligned and bold, stripes,
// an item background, rules, a frame and a picture with transparency.
void layout(Report &r, const QImage &picture)
{
    Band &title = r.addBand(BandKind::Title, 30);
    ReportParts::bold(title.label(QStringLiteral("titulo"), QStringLiteral("Relatório de Movimentações"), 60, 2), 12);
    title.add(ReportItem::pictureBox(QStringLiteral("logo"), 0, 0, 30, 20)).picture = picture;
    title.add(ReportItem::shape(0, 22, 190, 6, 0.5));

    Band &detail = r.addBand(BandKind::Detail, 6);
    detail.dataText(QStringLiteral("nome"), QStringLiteral("NOME"), 0, 1).width = 120;
    ReportItem &valor = detail.dataText(QStringLiteral("valor"), QStringLiteral("VALOR"), 130, 1, ValueFormat::currency());
    valor.width = 40;
    valor.alignment = Qt::AlignRight;
    valor.background = QColor(200, 230, 255);
    detail.add(ReportItem::shape(0, 5.8, 190, 0, 0.2, Qt::red));
    auto white = std::make_shared<bool>(true);
    r.beforeReport = [white] { *white = true; };
    detail.beforePrint = [&detail, white](int) { ReportParts::listrar(detail, *white); };

    r.addBand(BandKind::PageFooter, 8).label(QStringLiteral("rodape"), QStringLiteral("Tarvelo – página"), 0, 3);
}

QImage picture()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 20, Qt::red);
    p.fillRect(20, 0, 20, 20, QColor(0, 0, 255, 255));
    return image;
}

// The report of `layout` over rows of these names.
struct Sample {
    explicit Sample(const QStringList &names) : source(rows(names))
    {
        layout(report, picture());
        report.setSource(source.get());
    }
    std::unique_ptr<ReportRows> source;
    Report report;
};

// A page as the preview paints it, at `dpi`.
QImage previewOf(const ReportPage &page, int dpi)
{
    QImage image(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing); // as poppler draws: no snapping to pixels
        QPainterCanvas canvas(painter);
        ReportPainter().paintPage(page, canvas);
    }
    return image;
}

} // namespace

class TestPdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void textsAndPagesReadBack();
    void paintedAsThePreview();
    void charactersTheFontsLack();
    void smallFilesReadBack_data();
    void smallFilesReadBack();
    void pdfNames_data();
    void pdfNames();
    void previewShowsPageOneAtOnce();
    void previewSavesWhileLayingOut();
    void previewWaitsForRowsWithoutHolding();
    void spoolKeepsEveryField();
    void pagesOnReusedStorageAreTheSame();

private:
    QTemporaryDir m_dir;
};

// Every row's text comes back from the file, on as many pages as the layout made,
// written by our writer with its fonts embedded as subsets.
void TestPdf::textsAndPagesReadBack()
{
    const QStringList all = names(130);
    Sample sample(all);
    Report &r = sample.report;
    const QString pdf = m_dir.filePath(QStringLiteral("linhas.pdf"));
    QVERIFY(ReportOutput::writePdf(r, pdf, QStringLiteral("Relatório – teste")));

    QCOMPARE(infoField(pdf, QStringLiteral("Pages")).toInt(), int(r.layout().size()));
    QCOMPARE(infoField(pdf, QStringLiteral("Producer")), QStringLiteral("Tarvelo"));
    QCOMPARE(infoField(pdf, QStringLiteral("Title")), QStringLiteral("Relatório – teste"));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Relatório de Movimentações")), qPrintable(text.left(400)));
    for (const QString &name : all)
        QVERIFY2(text.contains(name), qPrintable(name));
    QVERIFY(text.contains(QStringLiteral("R$ 159.250,50"))); // row 129, right-aligned
    QCOMPARE(text.count(QStringLiteral("Tarvelo – página")), int(r.layout().size()));

    const QStringList fonts = run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QCOMPARE(fonts.size(), 2); // regular and bold
    for (const QString &font : fonts) {
        QVERIFY2(font.contains(QStringLiteral("LiberationSans")), qPrintable(font));
        QVERIFY2(font.contains(QStringLiteral("Identity-H       yes yes yes")), qPrintable(font));
    }

    // A one-page report carries only the glyphs it used, not two whole fonts.
    auto one = rows({QStringLiteral("PARAFUSO")});
    r.setSource(one.get());
    QVERIFY(ReportOutput::writePdf(r, pdf, QStringLiteral("Relatório")));
    QVERIFY2(QFileInfo(pdf).size() < 60 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
    QVERIFY(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("PARAFUSO")));
}

// The file shows what the preview shows: each page rasterised by poppler matches the
// page painted on the screen's canvas, within the blur of different anti-aliasing.
void TestPdf::paintedAsThePreview()
{
    Sample sample(names(60));
    Report &r = sample.report;
    const std::vector<ReportPage> pages = r.layout();
    QCOMPARE(int(pages.size()), 2);
    const QString pdf = m_dir.filePath(QStringLiteral("pagina.pdf"));
    QVERIFY(ReportOutput::writePdf(r, pdf, QStringLiteral("Relatório")));
    const int dpi = 100;
    const QString prefix = m_dir.filePath(QStringLiteral("pagina"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
    for (int p = 0; p < 2; ++p) {
        const QImage written = QImage(prefix + QStringLiteral("-%1.png").arg(p + 1)).convertToFormat(QImage::Format_RGB32);
        const QImage shown = previewOf(pages[size_t(p)], dpi);
        QVERIFY(std::abs(written.width() - shown.width()) <= 1 && std::abs(written.height() - shown.height()) <= 1);
        // Compared in blocks of 8 x 8 pixels (2 mm): a text or rule out of place by half a
        // millimetre darkens other blocks than the preview's.
        const int block = 8;
        double worst = 0, total = 0;
        int blocks = 0;
        const int width = std::min(written.width(), shown.width()), height = std::min(written.height(), shown.height());
        for (int y = 0; y + block <= height; y += block)
            for (int x = 0; x + block <= width; x += block) {
                int a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
                for (int dy = 0; dy < block; ++dy)
                    for (int dx = 0; dx < block; ++dx) {
                        const QRgb w = written.pixel(x + dx, y + dy), v = shown.pixel(x + dx, y + dy);
                        a[0] += qRed(w), a[1] += qGreen(w), a[2] += qBlue(w);
                        b[0] += qRed(v), b[1] += qGreen(v), b[2] += qBlue(v);
                    }
                const double d = (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / (3.0 * block * block);
                worst = std::max(worst, d);
                total += d;
                ++blocks;
            }
        const double mean = total / blocks;
        qInfo("page %d: mean block difference %.2f, worst %.1f (of 255)", p + 1, mean, worst);
        QVERIFY2(mean < 3.5, qPrintable(QString::number(mean))); // 2.8 here; 4.6 with texts 0.7 mm low
        QVERIFY2(worst < 100, qPrintable(QString::number(worst))); // a picture or stripe missing
    }
}

// A text with characters Liberation Sans lacks still prints: the whole report goes to
// Qt's writer, which takes them from other fonts. The rows before it are not lost.
void TestPdf::charactersTheFontsLack()
{
    QStringList list = names(80);
    list[70] = QStringLiteral("CHÁ 緑茶 VERDE");
    Sample sample(list);
    Report &r = sample.report;
    const QString pdf = m_dir.filePath(QStringLiteral("cha.pdf"));
    QVERIFY(ReportOutput::writePdf(r, pdf, QStringLiteral("Relatório")));
    QCOMPARE(infoField(pdf, QStringLiteral("Pages")).toInt(), int(r.layout().size()));
    QVERIFY(infoField(pdf, QStringLiteral("Producer")).startsWith(QStringLiteral("Qt ")));
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.contains(list[0]));
    QVERIFY(text.contains(QStringLiteral("CHÁ")));
}

// One text per file, written by our writer and read back: the characters that share a
// glyph with another, or have none, come out as the preview shows them, and every file
// passes qpdf's check.
void TestPdf::smallFilesReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("soft hyphen") << QStringLiteral("KS\u00AD28061 KS-28062") << "Arial" << false
                                 << QStringLiteral("KS28061 KS-28062");
    QTest::newRow("no-break space") << QStringLiteral("PARAFUSO\u00A0M8 E PORCA M8") << "Arial" << false
                                    << QStringLiteral("PARAFUSO M8 E PORCA M8");
    QTest::newRow("decomposed accent") << QStringLiteral("CAFE\u0301 E CAFÉ") << "Arial" << true
                                       << QStringLiteral("CAFÉ E CAFÉ");
    QTest::newRow("zero-width characters") << QStringLiteral("ABC\u200BDEF\uFEFFGH") << "Arial" << false
                                           << QStringLiteral("ABCDEFGH");
    QTest::newRow("control characters") << QStringLiteral("PORCA\u0085SEXTAVADA\u007FM8\tZINCADA") << "Arial" << false
                                        << QStringLiteral("PORCA SEXTAVADA M8 ZINCADA");
    QTest::newRow("bold of a family without bold") << QStringLiteral("NEGRITO FORÇADO") << "DejaVu Math TeX Gyre"
                                                   << true << QStringLiteral("NEGRITO FORÇADO");
}

void TestPdf::smallFilesReadBack()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, readBack);
    Report r;
    ReportItem &item = r.addBand(BandKind::Title, 20).label(QStringLiteral("texto"), text, 10, 5);
    item.fontFamily = family;
    item.fontPoints = 14;
    item.bold = bold;
    // The preview is given the same characters as the file.
    QCOMPARE(r.layout().front().bands.front().items.front().text, readBack);

    const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".pdf");
    QVERIFY(ReportOutput::writePdf(r, pdf, QStringLiteral("Relatório")));
    QCOMPARE(infoField(pdf, QStringLiteral("Producer")), QStringLiteral("Tarvelo")); // not Qt's writer
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    QVERIFY(qpdf.waitForFinished(60000));
    const QString checked = QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
    QVERIFY2(qpdf.exitCode() == 0 && !checked.contains(QStringLiteral("WARNING")), qPrintable(checked));
    const QString text2 = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed();
    QCOMPARE(text2, readBack);

    // A face that has no bold is stroked as well as filled, as the screen emboldens it.
    const QString plain = m_dir.filePath(QStringLiteral("descomprimido.pdf"));
    QProcess qdf;
    qdf.start(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, plain});
    QVERIFY(qdf.waitForFinished(60000));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().contains("2 Tr"), family != QLatin1String("Arial"));
}

void TestPdf::pdfNames_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("LiberationSans-Bold") << QByteArray("LiberationSans-Bold");
    QTest::newRow("family name with spaces") << QByteArray("DejaVu Math TeX Gyre") << QByteArray("DejaVu#20Math#20TeX#20Gyre");
    QTest::newRow("delimiters and number sign") << QByteArray("A(B)/C[D]#1%") << QByteArray("A#28B#29#2FC#5BD#5D#231#25");
    QTest::newRow("accented, UTF-8") << QByteArray("Fonte Ação") << QByteArray("Fonte#20A#C3#A7#C3#A3o");
    QTest::newRow("control byte") << QByteArray("A\nB") << QByteArray("A#0AB");
}

void TestPdf::pdfNames()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, written);
    QCOMPARE(PdfName::escaped(raw), written);
    QVERIFY(PdfName::valid(written));
    for (const QByteArray &bad : {QByteArray(), QByteArray("A B"), QByteArray("A/B"), QByteArray("A#2"),
                                  QByteArray("A#G0"), QByteArray("A#00")})
        QVERIFY2(!PdfName::valid(bad), bad.constData());
}

// The preview opens maximised at page width on page 1 alone, lays out the rest while
// the event loop runs, and then shows every page as the whole layout has it, keeping
// only a few pages drawn.
void TestPdf::previewShowsPageOneAtOnce()
{
    Sample sample(names(1200));
    Report &r = sample.report;
    const std::vector<ReportPage> pages = r.layout();
    QVERIFY(pages.size() > 20);

    ReportPreview preview(r, nullptr, QStringLiteral("Relatório"));
    QCOMPARE(preview.pagesLaidOut(), 1);
    QVERIFY(!preview.allLaidOut());
    QCOMPARE(preview.lblPaginas->text(), QStringLiteral("de ..."));
    QVERIFY(preview.windowState() & Qt::WindowMaximized);
    QVERIFY(preview.fitsWidth());
    QVERIFY(preview.findChild<QAction *>(QStringLiteral("actSalvarPdf")));
    // Shown, the page fills the width of the window it got, also where the window
    // system does not maximise.
    preview.setWindowState(Qt::WindowNoState);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCoreApplication::processEvents();
    const int room = preview.findChild<QScrollArea *>(QStringLiteral("scrPagina"))->viewport()->width();
    const QImage first = preview.drawnPage();
    const double shownWidth = first.width() / first.devicePixelRatio();
    QVERIFY2(shownWidth > room * 0.9 && shownWidth <= room, qPrintable(QString("%1 of %2").arg(shownWidth).arg(room)));

    QTRY_VERIFY_WITH_TIMEOUT(preview.allLaidOut(), 60000);
    QCOMPARE(preview.pagesLaidOut(), int(pages.size()));
    QCOMPARE(preview.lblPaginas->text(), QStringLiteral("de %1").arg(pages.size()));

    // Drawn from the spool, each page is the page of the whole layout.
    for (int p : {0, 1, int(pages.size()) / 2, int(pages.size()) - 1}) {
        preview.showPage(p);
        QCOMPARE(preview.currentPage(), p);
        const QImage got = preview.drawnPage();
        const QImage expected = ReportPreview::drawPage(pages[size_t(p)], preview.drawnScale(), got.devicePixelRatio());
        QCOMPARE(got.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                differing += got.pixel(x, y) != expected.pixel(x, y);
        QVERIFY2(differing < got.width() * got.height() / 1000, qPrintable(QString("page %1: %2").arg(p).arg(differing)));
    }
    QVERIFY(preview.drawnPages() <= ReportPreview::kDrawnPages);
    preview.showPage(int(pages.size()) + 5); // beyond the last: stays on the last
    QCOMPARE(preview.currentPage(), int(pages.size()) - 1);
}

// "Salvar PDF" in the middle of the layout writes every page, the same as a run of the
// report, and the preview then knows them all.
void TestPdf::previewSavesWhileLayingOut()
{
    Sample sample(names(600));
    Report &r = sample.report;
    const QString direct = m_dir.filePath(QStringLiteral("direto.pdf"));
    QVERIFY(ReportOutput::writePdf(r, direct, QStringLiteral("Relatório")));

    ReportPreview preview(r, nullptr, QStringLiteral("Relatório"));
    preview.showPage(3);
    QVERIFY(!preview.allLaidOut());
    const QString spooled = m_dir.filePath(QStringLiteral("previa.pdf"));
    QVERIFY(ReportOutput::writePdf(r, preview.pages(), spooled, QStringLiteral("Relatório")));
    QVERIFY(preview.allLaidOut());
    QCOMPARE(infoField(spooled, QStringLiteral("Pages")), infoField(direct, QStringLiteral("Pages")));
    QCOMPARE(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), spooled, QStringLiteral("-")}),
             run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), direct, QStringLiteral("-")}));
    QCOMPARE(preview.lblPaginas->text(), QStringLiteral("de %1").arg(r.layout().size()));
}

// While the engine works on the rows (a sort) the preview lays out nothing more and
// keeps answering; when the rows come it goes on to the last page.
void TestPdf::previewWaitsForRowsWithoutHolding()
{
    struct RowsOnTheirWay : RowSource {
        explicit RowsOnTheirWay(const RowSource &rows) : rows(rows) {}
        QStringList columnNames() const override { return rows.columnNames(); }
        bool fetch(int row) const override { return rows.fetch(row); }
        using RowSource::value;
        QVariant value(int row, int column) const override { return rows.value(row, column); }
        bool rowsAtHand() const override { return arrived; }
        const RowSource &rows;
        bool arrived = false;
    };
    Sample sample(names(600));
    RowsOnTheirWay rows(*sample.source);
    sample.report.setSource(&rows);
    ReportPreview preview(sample.report, nullptr, QStringLiteral("Relatório"));
    QCOMPARE(preview.pagesLaidOut(), 1); // page 1 waits for its rows
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QTest::qWait(20);
    QCOMPARE(preview.pagesLaidOut(), 1);
    QVERIFY(!preview.allLaidOut());
    rows.arrived = true;
    QTRY_VERIFY_WITH_TIMEOUT(preview.allLaidOut(), 60000);
    QCOMPARE(preview.pagesLaidOut(), int(sample.report.layout().size()));
}

// A spooled page reads back with every field the painter uses, also where a band's items
// differ from the band before of the same kind (another count, colour, size or picture).
void TestPdf::spoolKeepsEveryField()
{
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    auto item = [](const QString &text, double top) {
        ReportItem i;
        i.kind = ItemKind::DataText;
        i.text = text;
        i.left = 10;
        i.top = top;
        return i;
    };
    std::vector<ReportPage> pages(2);
    for (int p = 0; p < 2; ++p) {
        ReportPage &page = pages[size_t(p)];
        page.paper = QSizeF(210, 297);
        PlacedBand title{BandKind::Title, -1, QRectF(10, 10, 190, 20), QColor(), {}};
        title.items.push_back(ReportItem::pictureBox(QStringLiteral("Logo"), 150, 10, 30, 15));
        title.items.back().picture = logo;
        title.items.push_back(item(QStringLiteral("Relatório"), 12));
        title.items.back().kind = ItemKind::Label;
        title.items.back().bold = true;
        page.bands.push_back(title);
        for (int r = 0; r < 4; ++r) {
            PlacedBand detail{BandKind::Detail, r, QRectF(10, 30 + r * 5.6, 190, 5.6),
                              r % 2 ? QColor(230, 230, 230) : QColor(), {}};
            detail.items.push_back(item(QStringLiteral("ÁGUA %1").arg(r + p * 10), 30.8 + r * 5.6));
            if (r != 2) { // one row with one item fewer
                detail.items.push_back(item(r == 1 ? QString() : QStringLiteral("R$ 1.234,5%1").arg(r), 30.8 + r * 5.6));
                detail.items.back().alignment = Qt::AlignRight;
                detail.items.back().fontPoints = r == 3 ? 5.9 : 7;
                detail.items.back().color = r == 3 ? QColor(Qt::blue) : QColor(Qt::black);
                detail.items.back().fontFamily = r == 3 ? QStringLiteral("Courier") : QStringLiteral("Arial");
            }
            detail.items.push_back(ReportItem::shape(10, 36.4 + r * 5.6, 190, 0, 0.1 * (r + 1)));
            page.bands.push_back(detail);
        }
    }
    PageSpool spool;
    for (const ReportPage &page : pages)
        QVERIFY(spool.append(page));
    QCOMPARE(spool.count(), 2);
    auto f = [](double v) { return double(float(v)); }; // kept as floats
    for (int p = 1; p >= 0; --p) {
        const ReportPage got = spool.page(p), &want = pages[size_t(p)];
        QCOMPARE(got.paper, want.paper);
        QCOMPARE(got.bands.size(), want.bands.size());
        for (size_t b = 0; b < want.bands.size(); ++b) {
            const PlacedBand &gb = got.bands[b], &wb = want.bands[b];
            QCOMPARE(int(gb.kind), int(wb.kind));
            QCOMPARE(gb.row, wb.row);
            QCOMPARE(gb.rect.top(), f(wb.rect.top()));
            QCOMPARE(gb.background, wb.background);
            QCOMPARE(gb.items.size(), wb.items.size());
            for (size_t k = 0; k < wb.items.size(); ++k) {
                const ReportItem &g = gb.items[k], &w = wb.items[k];
                const QByteArray where = QStringLiteral("page %1 band %2 item %3").arg(p).arg(b).arg(k).toUtf8();
                QVERIFY2(g.kind == w.kind && g.text == w.text && g.alignment == w.alignment, where);
                QVERIFY2(g.left == f(w.left) && g.top == f(w.top) && g.width == f(w.width) && g.height == f(w.height), where);
                QVERIFY2(g.fontFamily == w.fontFamily && g.fontPoints == f(w.fontPoints) && g.bold == w.bold, where);
                QVERIFY2(g.color == w.color && g.background == w.background && g.penWidth == f(w.penWidth), where);
                QVERIFY2(g.picture.cacheKey() == w.picture.cacheKey(), where);
            }
        }
    }
}

// A run lays out each page on the storage of the page handed back before; the pages are
// those laid out on fresh storage, also where a row changes what the row before had
// (an amount printed smaller, the stripes).
void TestPdf::pagesOnReusedStorageAreTheSame()
{
    Sample sample(names(300));
    sample.report.item(QStringLiteral("valor"))->fitWidth = 16; // the larger amounts print smaller
    std::vector<ReportPage> fresh, reused;
    {
        ReportRun run(sample.report);
        for (ReportPage page; run.next(page); page = ReportPage())
            fresh.push_back(page);
    }
    {
        ReportRun run(sample.report);
        ReportPage page;
        while (run.next(page))
            reused.push_back(page);
    }
    QVERIFY(fresh.size() > 3);
    QCOMPARE(reused.size(), fresh.size());
    int smaller = 0;
    for (size_t p = 0; p < fresh.size(); ++p) {
        QCOMPARE(reused[p].bands.size(), fresh[p].bands.size());
        for (size_t b = 0; b < fresh[p].bands.size(); ++b) {
            const PlacedBand &r = reused[p].bands[b], &f = fresh[p].bands[b];
            QVERIFY(r.kind == f.kind && r.row == f.row && r.rect == f.rect && r.background == f.background);
            QCOMPARE(r.items.size(), f.items.size());
            for (size_t k = 0; k < f.items.size(); ++k) {
                const ReportItem &a = r.items[k], &e = f.items[k];
                const QByteArray where = QStringLiteral("page %1 band %2 item %3").arg(p).arg(b).arg(k).toUtf8();
                QVERIFY2(a.kind == e.kind && a.name == e.name && a.text == e.text && a.column == e.column, where);
                QVERIFY2(a.left == e.left && a.top == e.top && a.width == e.width && a.height == e.height, where);
                QVERIFY2(a.fontFamily == e.fontFamily && a.fontPoints == e.fontPoints && a.bold == e.bold, where);
                QVERIFY2(a.color == e.color && a.background == e.background && a.penWidth == e.penWidth, where);
                QVERIFY2(a.alignment == e.alignment && a.fitWidth == e.fitWidth, where);
                QVERIFY2(a.picture.cacheKey() == e.picture.cacheKey(), where);
                smaller += e.fontPoints < 7;
            }
        }
    }
    QVERIFY(smaller > 0);
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "pt_BR.UTF-8");
    TarveloApplication app(argc, argv);
    TestPdf t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_pdf.moc"
