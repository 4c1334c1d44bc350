/*
 * Shows a report in a dialog while it is still being laid out. The constructor lays out page 1,
 * and a zero-interval timer lays out the rest in slices of up to kSliceMs, storing pages in
 * m_spool. Navigation lays out on demand when the user asks for a page not made yet. The current
 * page is painted into a QImage at the zoom in use, and a small recently-used list keeps drawn
 * pages. Printing and saving PDF go through pages(), which replays the stored pages and continues
 * the same run, so nothing is laid out twice. A failed run or a full spool stops layout but keeps
 * the pages already made.
 */
#include "WaitCursor.h"
#include "ReportPreview.h"
#include "RowSource.h"
#include "Dialogs.h"
#include "QPainterCanvas.h"
#include "Report.h"
#include "ReportFiles.h"
#include "ReportPainter.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtMath>
#include <limits>

// The page shown, drawn once per page and zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget *parent) : QWidget(parent) { setAutoFillBackground(false); }
    void setImage(const QImage &image)
    {
        m_image = image;
        const QSizeF size = image.deviceIndependentSize();
        // deviceIndependentSize divides by the image's pixel ratio, so the widget gets the page's
        // logical size plus kMargin on each side.
        setFixedSize(qCeil(size.width()) + 2 * kMargin, qCeil(size.height()) + 2 * kMargin);
        update();
    }
    static constexpr int kMargin = 12;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_image.isNull())
            p.drawImage(QPointF(kMargin, kMargin), m_image);
    }

private:
    QImage m_image;
};

namespace {

// How long one slice of background layout may hold the window.
constexpr int kSliceMs = 30;
// How often a window waiting for the engine's rows looks whether they have come.
constexpr int kWaitForRowsMs = 10;

} // namespace

ReportPreview::ReportPreview(Report &report, QWidget *parent, const QString &title)
    : QDialog(parent), m_report(report), m_title(title), m_run(std::make_unique<ReportRun>(report))
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(900, 700); // when the window system does not maximise (a resize after would undo it)
    setWindowState(Qt::WindowMaximized);

    auto *bar = new QToolBar(this);
    auto action = [&](const char *name, const QString &text, const QString &icon, auto handler) {
        QAction *a = bar->addAction(QIcon::fromTheme(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    actImprimir = action("actImprimir", QStringLiteral("Imprimir"), QStringLiteral("document-print"),
                         [this] { imprimir(); });
    actSalvarPdf = action("actSalvarPdf", QStringLiteral("Salvar PDF"), QStringLiteral("document-save"),
                          [this] { salvarPdf(); });
    bar->addSeparator();
    actLargura = action("actLargura", QStringLiteral("Largura da página"), QStringLiteral("zoom-fit-width"),
                        [this] { setZoom(m_zoom, true); });
    actAmpliar = action("actAmpliar", QStringLiteral("Ampliar"), QStringLiteral("zoom-in"),
                        [this] { setZoom(m_zoom * 1.25, false); });
    actReduzir = action("actReduzir", QStringLiteral("Reduzir"), QStringLiteral("zoom-out"),
                        [this] { setZoom(m_zoom / 1.25, false); });
    bar->addSeparator();
    actPrimeira = action("actPrimeira", QStringLiteral("Primeira página"), QStringLiteral("go-first"),
                         [this] { showPage(0); });
    actAnterior = action("actAnterior", QStringLiteral("Página anterior"), QStringLiteral("go-previous"),
                         [this] { showPage(m_current - 1); });
    spnPagina = new QSpinBox(bar);
    spnPagina->setObjectName(QStringLiteral("spnPagina"));
    spnPagina->setRange(1, 1);
    // With keyboard tracking off, valueChanged fires on Enter or focus loss, so typing "12" does
    // not first jump to page 1.
    spnPagina->setKeyboardTracking(false);
    bar->addWidget(spnPagina);
    lblPaginas = new QLabel(bar);
    lblPaginas->setObjectName(QStringLiteral("lblPaginas"));
    lblPaginas->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(lblPaginas);
    actProxima = action("actProxima", QStringLiteral("Próxima página"), QStringLiteral("go-next"),
                        [this] { showPage(m_current + 1); });
    actUltima = action("actUltima", QStringLiteral("Última página"), QStringLiteral("go-last"), [this] {
        // The last page is known only when the whole report has been laid out.
        layOutAll();
        showPage(m_spool.count() - 1);
    });
    connect(spnPagina, &QSpinBox::valueChanged, this, [this](int v) {
        // updateCount sets the value with signals blocked, so only user edits arrive here. The
        // comparison skips values that already match the current page.
        if (v - 1 != m_current)
            showPage(v - 1);
    });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPagina"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    // Viewport resizes are watched so that width fitting can redraw the page.
    m_scroll->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    m_layoutTimer = new QTimer(this);
    // An interval of 0 runs a slice each time the event loop is free.
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, [this] { layOutSlice(); });

    layOutNext(); // page 1 now; the rest while the user reads
    updateCount();
    redraw();
    if (!allLaidOut())
        m_layoutTimer->start();
}

ReportPreview::~ReportPreview() = default;

// A failed run or a full spool also counts as done, so the timer stops and navigation stops asking
// for more pages.
bool ReportPreview::allLaidOut() const { return m_spoolFailed || m_runFailed || m_run->finished(); }

bool ReportPreview::layOutNext()
{
    if (allLaidOut())
        return false;
    // One page object, m_laidOut, is passed to every next() call so the run recycles its storage.
    ReportPage &page = m_laidOut;
    try {
        if (!m_run->next(page))
            return false;
    } catch (...) {
        // Rows that could not be read: the pages so far stay, said to be incomplete, and
        // the failure goes on to be shown.
        m_runFailed = true;
        m_layoutTimer->stop();
        updateCount();
        // The failure propagates to whoever asked for the page: the timer slot, showPage or
        // pages().
        throw;
    }
    if (!m_spool.append(page)) {
        m_spoolFailed = true; // no room for more pages: the ones laid out stay readable
        return false;
    }
    return true;
}

void ReportPreview::layOutSlice()
{
    QElapsedTimer clock;
    clock.start();
    const RowSource *rows = m_report.source();
    bool atHand = true;
    // The loop stops when the slice time is up, the source has no rows at hand, or no page is
    // left. atHand keeps its last value when time runs out first, so the next slice then follows
    // at interval 0.
    while (clock.elapsed() < kSliceMs && (atHand = !rows || rows->rowsAtHand()) && layOutNext()) {
    }
    updateCount();
    if (allLaidOut())
        m_layoutTimer->stop();
    else // while the engine works on the rows (a sort), look again now and then, not in a spin
        m_layoutTimer->setInterval(atHand ? 0 : kWaitForRowsMs);
}

void ReportPreview::layOutAll()
{
    if (allLaidOut())
        return;
    {
        // The wait cursor is restored before the count is updated.
        const WaitCursor wait;
        while (layOutNext()) {
        }
    }
    updateCount();
    m_layoutTimer->stop();
}

void ReportPreview::updateCount()
{
    // n is at least 1, so the label never reads "de 0".
    const int n = std::max(1, m_spool.count());
    const QSignalBlocker block(spnPagina);
    // While pages are still coming, the spin box accepts any number; showPage lays out as far as
    // it can and then clamps.
    spnPagina->setMaximum(allLaidOut() ? n : std::numeric_limits<int>::max());
    spnPagina->setValue(m_current + 1);
    lblPaginas->setText(m_runFailed    ? QStringLiteral("de %1 (relatório incompleto)").arg(n)
                        : allLaidOut() ? QStringLiteral("de %1").arg(n)
                                       : QStringLiteral("de ..."));
    actAnterior->setEnabled(m_current > 0);
    actPrimeira->setEnabled(m_current > 0);
    // Next and last stay enabled while more pages may come.
    actProxima->setEnabled(m_current + 1 < m_spool.count() || !allLaidOut());
    actUltima->setEnabled(m_current + 1 < m_spool.count() || !allLaidOut());
}

void ReportPreview::showPage(int index)
{
    if (index < 0)
        index = 0;
    if (index >= m_spool.count() && !allLaidOut()) {
        const WaitCursor wait;
        // Asking for index 9 with 3 pages stored lays out pages until ten exist or the run ends.
        while (index >= m_spool.count() && layOutNext()) {
        }
    }
    // Clamped to the last stored page, or 0 when there are none.
    index = std::min(index, std::max(0, m_spool.count() - 1));
    const bool moved = index != m_current;
    m_current = index;
    updateCount();
    redraw();
    if (moved)
        m_scroll->verticalScrollBar()->setValue(0);
}

double ReportPreview::pixelsPerMm() const
{
    if (m_fitWidth) {
        // The viewport width without both margins is spread over the paper width, with a floor of
        // 1 pixel per millimetre. An 862 px viewport on 210 mm paper gives (862 - 24) / 210 ≈
        // 3.99.
        const int width = m_scroll->viewport()->width() - 2 * PageView::kMargin;
        return std::max(1.0, width / m_report.paper.width());
    }
    // Zoom 1 is 96 pixels per inch: 96 / 25.4 ≈ 3.78 pixels per millimetre.
    return m_zoom * 96 / 25.4;
}

const QImage &ReportPreview::drawn(int index)
{
    const double scale = pixelsPerMm();
    // Any change of scale makes every cached image stale.
    if (scale != m_drawnScale) {
        m_drawn.clear();
        m_drawnScale = scale;
    }
    // A hit moves to the front, and new images enter at the front. Trimming the back keeps the
    // kDrawnPages most recently shown pages.
    for (auto it = m_drawn.begin(); it != m_drawn.end(); ++it)
        if (it->first == index) {
            auto latest = std::move(*it);
            m_drawn.erase(it);
            m_drawn.push_front(std::move(latest));
            return m_drawn.front().second;
        }
    // The device pixel ratio is passed so the page is drawn at full resolution on high-density
    // screens.
    m_drawn.emplace_front(index, drawPage(m_spool.page(index), scale, devicePixelRatioF()));
    while (m_drawn.size() > size_t(kDrawnPages))
        m_drawn.pop_back();
    return m_drawn.front().second;
}

QImage ReportPreview::drawPage(const ReportPage &page, double pixelsPerMm, double ratio)
{
    const double scale = pixelsPerMm * ratio;
    // At 3.78 pixels per millimetre and ratio 2, an A4 page is qRound(210 × 7.56) = 1588 pixels
    // wide.
    QImage image(qRound(page.paper.width() * scale), qRound(page.paper.height() * scale), QImage::Format_RGB32);
    // The canvas takes its unit from the resolution.
    image.setDotsPerMeterX(qRound(scale * 1000));
    image.setDotsPerMeterY(qRound(scale * 1000));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QPainterCanvas canvas(painter);
        ReportPainter().paintPage(page, canvas);
    }
    // The ratio is set after painting, so the image's logical size is the paper size times
    // pixelsPerMm.
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage ReportPreview::drawnPage() const { return m_drawn.empty() ? QImage() : m_drawn.front().second; }

void ReportPreview::redraw()
{
    if (m_spool.count() == 0)
        return;
    m_view->setImage(drawn(m_current));
}

void ReportPreview::setZoom(double zoom, bool fitWidth)
{
    // The scale pixelsPerMm gives now is turned back into a zoom, so later zooming starts from it.
    // The clamp keeps the zoom between 0.25 and 6, and zooming in or out turns width fitting off.
    if (fitWidth)
        zoom = pixelsPerMm() * 25.4 / 96;
    m_fitWidth = fitWidth;
    m_zoom = std::clamp(zoom, 0.25, 6.0);
    redraw();
}

// The page follows the viewport, which the first show resizes after the window itself.
bool ReportPreview::eventFilter(QObject *watched, QEvent *e)
{
    // Only width fitting depends on the viewport size; other resizes leave the image as it is.
    if (watched == m_scroll->viewport() && e->type() == QEvent::Resize && m_fitWidth)
        redraw();
    return QDialog::eventFilter(watched, e);
}

void ReportPreview::keyPressEvent(QKeyEvent *e)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    switch (e->key()) {
    case Qt::Key_PageDown:
        // PageDown at the bottom of a page turns to the next page; elsewhere it scrolls one page
        // step.
        if (bar->value() >= bar->maximum())
            showPage(m_current + 1);
        else
            bar->setValue(bar->value() + bar->pageStep());
        return;
    case Qt::Key_PageUp:
        // PageUp at the top goes to the previous page and shows its bottom. showPage has just
        // scrolled to 0, and the value is then moved to the maximum.
        if (bar->value() <= bar->minimum() && m_current > 0) {
            showPage(m_current - 1);
            bar->setValue(bar->maximum());
        } else {
            bar->setValue(bar->value() - bar->pageStep());
        }
        return;
    case Qt::Key_Home:
        // Only with Ctrl do Home and End jump to the first or last page; otherwise they go to the
        // dialog.
        if (e->modifiers() & Qt::ControlModifier)
            return showPage(0);
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier)
            return actUltima->trigger();
        break;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

ReportOutput::Pages ReportPreview::pages()
{
    // The lambda captures the dialog, so it is valid only while the preview exists. Stored pages
    // are sent first, and more are laid out when the sink reaches the end. It returns how many
    // were sent, and failures from layOutNext pass through to the writer.
    return [this](const ReportOutput::PageSink &sink) {
        int i = 0;
        for (;; ++i) {
            if (i >= m_spool.count() && !layOutNext())
                break;
            sink(m_spool.page(i));
        }
        updateCount();
        if (allLaidOut())
            m_layoutTimer->stop();
        return i;
    };
}

void ReportPreview::salvarPdf()
{
    // The default folder is created so the save dialog can open in it.
    QDir().mkpath(ReportFiles::folder());
    QString path = Dialogs::instance().saveFileName(this, QStringLiteral("Salvar relatório em PDF"),
                                                    QStringLiteral("PDF (*.pdf)"),
                                                    ReportFiles::newFilePath(m_title, QStringLiteral(".pdf")));
    if (path.isEmpty())
        return;
    // A name typed without the extension gets ".pdf" added, in any letter case.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    QString why;
    bool written;
    {
        const WaitCursor wait;
        // pages() is passed so the PDF uses the same layout as the preview.
        written = ReportOutput::writePdf(m_report, pages(), path, m_title, &why);
    }
    if (!written)
        Dialogs::instance().error(
            this, QStringLiteral("Não foi possível gravar o arquivo %1 (%2). Nenhum arquivo foi alterado.").arg(path, why));
}

void ReportPreview::imprimir()
{
    const WaitCursor wait;
    ReportOutput::printOnDefaultPrinter(m_report, pages(), this, m_title);
}
