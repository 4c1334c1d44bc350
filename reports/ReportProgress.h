#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Progress of long report work (reading rows, laying out pages, writing a sheet): a
// small box that shows up after a moment and keeps the windows painted meanwhile.
class ReportProgress {
public:
    ReportProgress(QWidget *parent, const QString &text);
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    // "%1" in the text is replaced by the count (of rows) reached.
    void setText(const QString &text) { m_text = text; }
    void step(int count);
    auto callback() { return [this](int count) { step(count); }; }

private:
    QPointer<QProgressDialog> m_box;
    QString m_text;
    QElapsedTimer m_since;
};
