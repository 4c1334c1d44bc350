#include "Formats.h"
#include <algorithm>
#include <charconv>
#include <cmath>

namespace Formats {

QString general(double v)
{
    if (!std::isfinite(v))
        return QString::number(v);
    // Written out directly when the digits cannot differ from the locale's: whole
    // numbers of up to 15 digits; other numbers whose shortest exact form has at most 15
    // digits and no exponent (the 15 digits rounded from the value are then that form).
    char digits[40];
    const char *end = nullptr;
    if (std::fabs(v) < 1e15 && v == std::trunc(v) && (v != 0 || !std::signbit(v))) {
        end = std::to_chars(digits, digits + sizeof digits, qint64(v)).ptr;
    } else if (std::fabs(v) >= 1e-3 && std::fabs(v) < 1e14) {
        end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed).ptr;
        int significant = 0;
        bool leading = true;
        for (const char *p = digits; p < end; ++p) {
            if (*p < '0' || *p > '9' || (leading && *p == '0'))
                continue;
            leading = false;
            ++significant;
        }
        if (significant > 15)
            end = nullptr;
    }
    // The digits with the regional decimal separator.
    auto regional = [&digits](const char *end) {
        QString out(end - digits, Qt::Uninitialized);
        QChar *o = out.data();
        for (const char *p = digits; p < end; ++p)
            *o++ = QLatin1Char(*p == '.' ? ',' : *p);
        return out;
    };
    if (end)
        return regional(end);
    if (v != 0 || !std::signbit(v)) {
        // Else no exponent and no tie at the 15th digit (where the two libraries could
        // round apart).
        const char *last = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 15).ptr;
        char wider[40];
        const char *wideEnd = std::to_chars(wider, wider + sizeof wider, v, std::chars_format::scientific, 16).ptr;
        const char *e = std::find(static_cast<const char *>(wider), wideEnd, 'e');
        const bool tie = e - wider >= 2 && e[-2] == '5' && e[-1] == '0';
        if (!tie && std::find(static_cast<const char *>(digits), last, 'e') == last)
            return regional(last);
    }
    // Made once: a locale whose options change is a copy of its own.
    static const QLocale loc = [] {
        QLocale l = locale();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return loc.toString(v, 'g', 15);
}

namespace {

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

struct NumberPattern {
    QString prefix, suffix;
    int minInteger = 0;  // required integer digits ('0' before the point)
    int minDecimals = 0; // '0' after the point
    int maxDecimals = 0; // '0' and '#' after the point
    bool grouping = false;
};

NumberPattern parse(const QString &text)
{
    NumberPattern p;
    qsizetype first = 0;
    while (first < text.size() && !isPlaceholder(text[first]))
        ++first;
    qsizetype last = text.size() - 1;
    while (last >= first && !isPlaceholder(text[last]))
        --last;
    p.prefix = text.left(first);
    p.suffix = text.mid(last + 1);
    bool afterPoint = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c == u',' && !afterPoint) {
            p.grouping = true;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++p.maxDecimals;
                if (c == u'0')
                    p.minDecimals = p.maxDecimals;
            } else if (c == u'0' || p.minInteger > 0) {
                ++p.minInteger; // every digit after the first '0' is required too
            }
        }
    }
    return p;
}

} // namespace

QString pattern(double v, const QString &text)
{
    if (!std::isfinite(v))
        return QString::number(v);
    // The same few patterns come again and again: parsed once each.
    thread_local QString lastText;
    thread_local NumberPattern last;
    if (text != lastText) {
        last = parse(text);
        lastText = text;
    }
    const NumberPattern &p = last;
    static const QLocale loc = locale();
    // Rounded in decimal text, so 2.675 stays what the user sees in the general form.
    QString digits = QString::number(std::fabs(v), 'f', p.maxDecimals);
    QString integer = digits.section(u'.', 0, 0);
    QString decimals = digits.section(u'.', 1);
    while (decimals.size() > p.minDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    // A plain scan: this runs for every amount of every report line.
    auto nonZero = [](const QString &s) { return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }); };
    const bool zero = !(nonZero(integer) || nonZero(decimals));
    if (integer == u"0" && p.minInteger == 0)
        integer.clear();
    while (integer.size() < p.minInteger)
        integer.prepend(u'0');
    if (p.grouping) {
        const QString group = loc.groupSeparator();
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, group);
    }
    QString out = p.prefix + integer;
    if (!decimals.isEmpty())
        out += loc.decimalPoint() + decimals;
    out += p.suffix;
    return v < 0 && !zero ? u'-' + out : out;
}

QString text(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return general(v.toDouble());
    case QMetaType::QDate:
        return date(v.toDate());
    case QMetaType::QTime:
        return time(v.toTime());
    case QMetaType::QDateTime:
        return dateTime(v.toDateTime());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

} // namespace Formats
