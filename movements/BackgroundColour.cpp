/*
 * Turns a colour text, read from the first line of a file, into a QColor. A name from the table or
 * a number, either decimal or hexadecimal after '$', becomes a 32-bit value. Values whose high
 * byte is 0xFF pick a palette colour by their low byte, and two marker values answer an invalid
 * QColor. Any other value is read as blue-green-red bytes, and an unreadable text answers no
 * colour at all.
 */
#include "BackgroundColour.h"
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>

namespace BackgroundColour {

namespace {

// The low byte is red and the third byte blue, so 0x0000FF gives red 255 and 0xFF0000 gives blue
// 255.
QColor fromBgr(quint32 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// System colours by their index in the old platform's table, taken from the palette.
std::optional<QColor> systemColour(int index)
{
    // Indexes not listed answer nothing, and fromValue() then falls back to the window colour; 19
    // and 24 are fixed colours rather than palette entries.
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case 1: return p.color(QPalette::Window);              // clBackground
    case 2: return p.color(QPalette::Highlight);           // clActiveCaption
    case 3: return p.color(QPalette::Inactive, QPalette::Highlight); // clInactiveCaption
    case 4: return p.color(QPalette::Window);              // clMenu
    case 5: return p.color(QPalette::Base);                // clWindow
    case 7: return p.color(QPalette::Text);                // clMenuText
    case 8: return p.color(QPalette::WindowText);          // clWindowText
    case 9: return p.color(QPalette::HighlightedText);     // clCaptionText
    case 13: return p.color(QPalette::Highlight);          // clHighlight
    case 14: return p.color(QPalette::HighlightedText);    // clHighlightText
    case 15: return p.color(QPalette::Button);             // clBtnFace
    case 16: return p.color(QPalette::Dark);               // clBtnShadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text); // clGrayText
    case 18: return p.color(QPalette::ButtonText);         // clBtnText
    case 19: return QColor(212, 208, 200);                 // clInactiveCaptionText
    case 20: return p.color(QPalette::Light);              // clBtnHighlight
    case 23: return p.color(QPalette::ToolTipText);        // clInfoText
    case 24: return QColor(255, 255, 225);                 // clInfoBk
    default: return std::nullopt;
    }
}

const QHash<QString, qint64> &names()
{
    // Keys are lower case, since parse() lowers the text before looking it up.
    static const QHash<QString, qint64> table = {
        {"clblack", 0x000000},     {"clmaroon", 0x000080},       {"clgreen", 0x008000},   {"clolive", 0x008080},
        {"clnavy", 0x800000},      {"clpurple", 0x800080},       {"clteal", 0x808000},    {"clgray", 0x808080},
        {"clsilver", 0xC0C0C0},    {"clred", 0x0000FF},          {"cllime", 0x00FF00},    {"clyellow", 0x00FFFF},
        {"clblue", 0xFF0000},      {"clfuchsia", 0xFF00FF},      {"claqua", 0xFFFF00},    {"clwhite", 0xFFFFFF},
        {"clltgray", 0xC0C0C0},    {"cldkgray", 0x808080},       {"clmoneygreen", 0xC0DCC0},
        {"clskyblue", 0xF0CAA6},   {"clcream", 0xF0FBFF},        {"clmedgray", 0xA4A0A0},
        {"clnone", 0x1FFFFFFF},    {"cldefault", 0x20000000},
        {"clscrollbar", 0xFF000000}, {"clbackground", 0xFF000001}, {"clactivecaption", 0xFF000002},
        {"clinactivecaption", 0xFF000003}, {"clmenu", 0xFF000004}, {"clwindow", 0xFF000005},
        {"clwindowframe", 0xFF000006}, {"clmenutext", 0xFF000007}, {"clwindowtext", 0xFF000008},
        {"clcaptiontext", 0xFF000009}, {"clactiveborder", 0xFF00000A}, {"clinactiveborder", 0xFF00000B},
        {"clappworkspace", 0xFF00000C}, {"clhighlight", 0xFF00000D}, {"clhighlighttext", 0xFF00000E},
        {"clbtnface", 0xFF00000F}, {"clbtnshadow", 0xFF000010}, {"clgraytext", 0xFF000011},
        {"clbtntext", 0xFF000012}, {"clinactivecaptiontext", 0xFF000013}, {"clbtnhighlight", 0xFF000014},
        {"cl3ddkshadow", 0xFF000015}, {"cl3dlight", 0xFF000016}, {"clinfotext", 0xFF000017},
        {"clinfobk", 0xFF000018},
    };
    return table;
}

std::optional<QColor> fromValue(qint64 value)
{
    // Negative inputs wrap to their 32-bit form: -16777201 becomes 0xFF00000F, which takes the
    // palette's button colour through index 15.
    const quint32 v = quint32(value);
    if (v == 0x1FFFFFFF || v == 0x20000000)
        return QColor(); // clNone, clDefault: the default colours stay
    // Only the low byte chooses the entry; the middle bytes are ignored.
    if ((v & 0xFF000000) == 0xFF000000) {
        if (const auto c = systemColour(int(v & 0xFF)))
            return c;
        // For example 0xFF000000 has index 0, which systemColour() does not list, so it gets the
        // window colour.
        return QGuiApplication::palette().color(QPalette::Window);
    }
    return fromBgr(v & 0xFFFFFF);
}

} // namespace

std::optional<QColor> parse(const QString &text)
{
    // Names match in any letter case: "CLRED" finds the same entry as "clred".
    if (const auto it = names().constFind(text.toLower()); it != names().constEnd())
        return fromValue(*it);
    bool ok = false;
    qint64 value = 0;
    // After '$' the rest is read in base 16, so "$FF" gives 255.
    if (text.startsWith(u'$'))
        value = text.mid(1).toLongLong(&ok, 16);
    else if (!text.isEmpty() && !text.contains(u' ') && !text.startsWith(u'+'))
        value = text.toLongLong(&ok, 10);
    // Both signed and unsigned 32-bit forms are allowed; "$100000000" is 4294967296, above the
    // top, and gives no colour.
    if (!ok || value < -0x80000000LL || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return fromValue(value);
}

FileResult read(const QString &path)
{
    FileResult r;
    QFile f(path);
    // A file that cannot be opened answers the default result.
    if (!f.open(QIODevice::ReadOnly))
        return r;
    // Only the first line counts; its line ending, "\n", "\r" or both, is cut off.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    r.firstLine = QString::fromLocal8Bit(line);
    // An empty first line also answers with present false; a non-empty line that does not parse is
    // present with no colour.
    if (r.firstLine.isEmpty())
        return r;
    r.present = true;
    r.colour = parse(r.firstLine);
    return r;
}

} // namespace BackgroundColour
