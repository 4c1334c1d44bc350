#include "MaskEdit.h"

namespace {

// Characters that Qt's input mask reads as commands; as literals they need a backslash.
bool isQtMaskCommand(QChar c) { return QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;").contains(c); }

QChar blankOf(const QString &editMask)
{
    const QStringList parts = editMask.split(';');
    if (parts.size() >= 3 && !parts[2].isEmpty())
        return parts[2][0];
    return QLatin1Char('_');
}

} // namespace

MaskEdit::MaskEdit(QWidget *parent) : QLineEdit(parent) {}

QString MaskEdit::toInputMask(const QString &editMask)
{
    if (editMask.isEmpty())
        return {};
    const QString body = editMask.section(';', 0, 0);
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        case '!': break;                              // leading blanks: no Qt counterpart needed
        case '0': out += QLatin1Char('9'); break;     // required digit
        case '9': out += QLatin1Char('0'); break;     // optional digit
        case '#': out += QLatin1Char('#'); break;
        case 'L': out += QLatin1Char('A'); break;     // required letter
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;     // required letter or digit
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;     // required character
        case 'c': out += QLatin1Char('x'); break;
        case '>': out += QLatin1Char('>'); break;
        case '<':
            if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '_': out += QLatin1Char(' '); break;     // a literal blank
        case '\\':
            if (i + 1 < body.size()) {
                const QChar lit = body[++i];
                if (isQtMaskCommand(lit))
                    out += QLatin1Char('\\');
                out += lit;
            }
            break;
        default:
            if (isQtMaskCommand(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + blankOf(editMask);
}

void MaskEdit::setEditMask(const QString &mask)
{
    if (mask == m_editMask)
        return;
    m_editMask = mask;
    setInputMask(toInputMask(mask));
}

QString MaskEdit::text() const
{
    if (m_editMask.isEmpty())
        return QLineEdit::text();
    // The display keeps every position; Qt's own text() drops the blanks and with them
    // the places of the typed digits.
    if (echoMode() != Normal)
        return QLineEdit::text();
    QString shown = displayText();
    shown.replace(blankOf(m_editMask), QLatin1Char(' '));
    return shown;
}

void MaskEdit::setText(const QString &text)
{
    if (m_editMask.isEmpty()) {
        QLineEdit::setText(text);
        return;
    }
    // Qt reads a space as an unfilled position, so "  /  /    " empties the edit.
    QLineEdit::setText(text);
}

bool MaskEdit::isEmptyText() const
{
    if (m_editMask.isEmpty())
        return QLineEdit::text().isEmpty();
    const QString body = toInputMask(m_editMask).section(';', 0, 0);
    const QString shown = text();
    // Empty when the formatted text has nothing but spaces outside the literals.
    QString literals;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
            literals += body[++i];
            continue;
        }
        if (!isQtMaskCommand(body[i]))
            literals += body[i];
    }
    for (QChar c : shown)
        if (!c.isSpace() && !literals.contains(c))
            return false;
    return true;
}
