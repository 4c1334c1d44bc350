#include "ReportText.h"
#include "ReportItem.h"
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace ReportText {

namespace {

bool dropped(char16_t c)
{
    return c == 0x00AD || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

bool blank(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x00A0 || c == 0x2007 || c == 0x202F || c == 0x2028
           || c == 0x2029;
}

// A family at 100 points on a 72 dpi device: sizes in millimetres that no screen changes.
const QFontMetricsF &metrics100(const QString &family, bool bold)
{
    thread_local std::map<std::pair<QString, bool>, std::unique_ptr<QFontMetricsF>> cache;
    auto &m = cache[{family, bold}];
    if (!m) {
        thread_local QImage device = [] {
            QImage d(1, 1, QImage::Format_RGB32);
            d.setDotsPerMeterX(2835);
            d.setDotsPerMeterY(2835);
            return d;
        }();
        QFont f(family);
        f.setPointSizeF(100);
        f.setBold(bold);
        m = std::make_unique<QFontMetricsF>(f, &device);
    }
    return *m;
}

double mm(double measure100, double points) { return measure100 * points / 100 * 25.4 / 72; }

// The text's width from the advances of its characters, without shaping, for texts of
// printable ASCII (the amounts); -1 for any other text. Kerning moves it by far less
// than the margin fit() leaves it.
double roughWidth100(const QString &text, const QString &family, bool bold)
{
    thread_local std::map<std::pair<QString, bool>, std::array<double, 128>> cache;
    auto [it, added] = cache.try_emplace({family, bold});
    std::array<double, 128> &advance = it->second;
    if (added)
        for (int c = 0; c < 128; ++c)
            advance[size_t(c)] = c >= 0x20 && c < 0x7F ? metrics100(family, bold).horizontalAdvance(QChar(c)) : -1;
    double sum = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 128 || advance[c] < 0)
            return -1;
        sum += advance[c];
    }
    return sum;
}

} // namespace

QString normalized(const QString &text)
{
    // Most texts are plain: they pass untouched and uncopied.
    bool plain = true, composed = true;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x20 && c < 0x7F)
            continue;
        if (dropped(c) || blank(c))
            plain = false;
        if (c >= 0x300) // below it there is nothing to compose
            composed = false;
    }
    if (plain && composed)
        return text;
    QString out = composed ? text : text.normalized(QString::NormalizationForm_C);
    if (!plain) {
        qsizetype to = 0;
        for (qsizetype from = 0; from < out.size(); ++from) {
            const char16_t c = out[from].unicode();
            if (dropped(c))
                continue;
            out[to++] = blank(c) ? QChar(u' ') : out[from];
        }
        out.truncate(to);
    }
    return out;
}

double width(const QString &text, const QString &family, double points, bool bold)
{
    return mm(metrics100(family, bold).horizontalAdvance(text), points);
}

double ascent(const QString &family, double points, bool bold)
{
    return mm(metrics100(family, bold).ascent(), points);
}

void fit(ReportItem &item)
{
    if (item.fitWidth <= 0 || item.text.isEmpty())
        return;
    // Most amounts are far narrower than their room: those need no shaping.
    const double rough = roughWidth100(item.text, item.fontFamily, item.bold);
    if (rough >= 0 && mm(rough, item.fontPoints) * 1.25 <= item.fitWidth)
        return;
    const double wide = width(item.text, item.fontFamily, item.fontPoints, item.bold);
    if (wide <= item.fitWidth)
        return;
    const double points = std::floor(item.fontPoints * item.fitWidth / wide * 10) / 10;
    item.top += ascent(item.fontFamily, item.fontPoints, item.bold) - ascent(item.fontFamily, points, item.bold);
    item.fontPoints = points;
}

} // namespace ReportText
