#pragma once
#include <QLineEdit>

// A line edit with an entry mask in the notation the field definitions use
// ("!99/99/0000;1;_" for dates, "!90:00;1;_" for times): '0' a required digit, '9' an
// optional digit, '_' the blank shown. text() gives the formatted text with blanks as
// spaces, so an empty date reads "  /  /    ".
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget *parent = nullptr);

    void setEditMask(const QString &mask); // "" removes the mask
    QString editMask() const { return m_editMask; }

    // Formatted text: literals kept, blank positions as spaces. Without a mask, the
    // plain text. (Hides QLineEdit::text on purpose.)
    QString text() const;
    // Accepts formatted text ("  /  /    " empties the edit) or plain text.
    void setText(const QString &text);
    // True when no position of the mask has been filled (or the edit is empty).
    bool isEmptyText() const;

    // Field mask notation to Qt's input mask notation.
    static QString toInputMask(const QString &editMask);

private:
    QString m_editMask;
};
