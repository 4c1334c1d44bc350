/*
 * Reports progress of long work in a window-modal dialog that has no cancel button and is made
 * only when a parent is given, showing after 400 ms; step() fills "%1" with the count and
 * processes events at most every 100 ms.
 */
#include "ReportProgress.h"
#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>
#include "Formats.h"

ReportProgress::ReportProgress(QWidget *parent, const QString &text) : m_text(text)
{
    m_since.start();
    if (!parent)
        return;
    m_box = new QProgressDialog(parent);
    m_box->setWindowTitle(QCoreApplication::applicationName());
    m_box->setCancelButton(nullptr);
    m_box->setRange(0, 0);
    m_box->setMinimumDuration(400);
    m_box->setWindowModality(Qt::WindowModal);
    m_box->setLabelText(text.arg(0));
}

ReportProgress::~ReportProgress() { delete m_box; }

void ReportProgress::step(int count)
{
    if (m_since.elapsed() < 100)
        return;
    m_since.restart();
    if (m_box)
        m_box->setLabelText(m_text.arg(Formats::locale().toString(count)));
    QCoreApplication::processEvents();
}
