#pragma once
#include "PageSpool.h"
#include "ReportOutput.h"
#include <QDialog>
#include <QImage>
#include <deque>
#include <memory>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;
class Report;
class ReportRun;
class PageView;

// The preview of a report. Page 1 shows as soon as it is laid out; the other pages are
// laid out while the user reads, a slice at a time between events, into a spool on disk.
// Only the few pages around the one shown are kept drawn, so memory does not grow with
// the report. Printing and "Salvar PDF" paint the spooled pages and go on laying out
// the rest as they need them. Opens maximised, the page at the window's width.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(Report &report, QWidget *parent, const QString &title);
    ~ReportPreview() override;

    int currentPage() const { return m_current; } // 0-based
    void showPage(int index);                     // lays out up to it when needed
    int pagesLaidOut() const { return m_spool.count(); }
    bool allLaidOut() const;
    void layOutAll();
    bool fitsWidth() const { return m_fitWidth; }
    double zoom() const { return m_zoom; } // 1: the paper's own size on a 96 dpi screen
    int drawnPages() const { return int(m_drawn.size()); }
    QImage drawnPage() const;   // the page shown, as drawn now
    double drawnScale() const { return m_drawnScale; } // its pixels per millimetre
    // A page as the preview draws it (`ratio`: device pixels per pixel).
    static QImage drawPage(const ReportPage &page, double pixelsPerMm, double ratio = 1);
    ReportOutput::Pages pages(); // every page in turn, laid out as they are needed

    QAction *actPrimeira, *actAnterior, *actProxima, *actUltima;
    QAction *actLargura, *actAmpliar, *actReduzir;
    QAction *actImprimir, *actSalvarPdf;
    QSpinBox *spnPagina;
    QLabel *lblPaginas; // "de N", "de ..." while pages are still being laid out

    static constexpr int kDrawnPages = 3;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool layOutNext();
    void layOutSlice();
    void updateCount();
    void redraw();
    const QImage &drawn(int index);
    double pixelsPerMm() const;
    void setZoom(double zoom, bool fitWidth);
    void salvarPdf();
    void imprimir();

    Report &m_report;
    QString m_title;
    std::unique_ptr<ReportRun> m_run;
    PageSpool m_spool;
    ReportPage m_laidOut; // the page last laid out, its storage used again for the next
    bool m_spoolFailed = false;
    bool m_runFailed = false; // the rows could not all be read
    QTimer *m_layoutTimer;
    QScrollArea *m_scroll;
    PageView *m_view;
    int m_current = 0;
    bool m_fitWidth = true;
    double m_zoom = 1;
    std::deque<std::pair<int, QImage>> m_drawn; // the latest first
    double m_drawnScale = 0;
};
