#include "ReportText.h"
#include "ReportItem.h"
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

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

// The advances of the printable ASCII characters of a family at 100 points, and the
// kerning of each pair of them, measured once (each pair as it is first met): for such
// texts the shaped width is exactly their sum, without shaping the text.
struct AsciiMetrics {
    std::array<double, 128> advance{};
    std::vector<double> kerning = std::vector<double>(95 * 95, std::nan(""));
};

AsciiMetrics &asciiMetrics(const QString &family, bool bold)
{
    thread_local std::map<std::pair<QString, bool>, AsciiMetrics> cache;
    auto [it, added] = cache.try_emplace({family, bold});
    if (added)
        for (int c = 0; c < 128; ++c)
            it->second.advance[size_t(c)] = c >= 0x20 && c < 0x7F ? metrics100(family, bold).horizontalAdvance(QChar(c)) : -1;
    return it->second;
}

bool printableAscii(const QString &text)
{
    for (QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() >= 0x7F)
            return false;
    return true;
}

// The width of a text of printable ASCII from the advances of its characters alone: the
// shaped width differs from it only by the kerning, by far less than the margin fit()
// leaves it.
double roughWidth100(const QString &text, const AsciiMetrics &m)
{
    double sum = 0;
    for (QChar ch : text)
        sum += m.advance[ch.unicode()];
    return sum;
}

// The shaped width of a text of printable ASCII: advances plus the kerning of each pair.
double asciiWidth100(const QString &text, const QString &family, bool bold, AsciiMetrics &m)
{
    double sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        sum += m.advance[c];
        if (i == 0)
            continue;
        const char16_t before = text[i - 1].unicode();
        double &kern = m.kerning[size_t((before - 0x20) * 95 + (c - 0x20))];
        if (std::isnan(kern)) {
            const QFontMetricsF &metrics = metrics100(family, bold);
            const QChar chars[] = {QChar(before), QChar(c)};
            const QString pair(chars, 2);
            kern = metrics.horizontalAdvance(pair) - m.advance[before] - m.advance[c];
        }
        sum += kern;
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
    double wide;
    if (printableAscii(item.text)) {
        AsciiMetrics &m = asciiMetrics(item.fontFamily, item.bold);
        // Most amounts are far narrower than their room: those need no more measuring.
        if (mm(roughWidth100(item.text, m), item.fontPoints) * 1.25 <= item.fitWidth)
            return;
        wide = mm(asciiWidth100(item.text, item.fontFamily, item.bold, m), item.fontPoints);
    } else {
        wide = width(item.text, item.fontFamily, item.fontPoints, item.bold);
    }
    if (wide <= item.fitWidth)
        return;
    const double points = std::floor(item.fontPoints * item.fitWidth / wide * 10) / 10;
    item.top += ascent(item.fontFamily, item.fontPoints, item.bold) - ascent(item.fontFamily, points, item.bold);
    item.fontPoints = points;
}

} // namespace ReportText
