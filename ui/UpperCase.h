#pragma once
#include <QValidator>

class QLineEdit;

// Turns typed and pasted letters into upper case, accented letters included.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

namespace UpperCase {
// Installs (on) or removes (off) the upper-case conversion on any line edit.
void apply(QLineEdit *edit, bool on = true);
bool isOn(const QLineEdit *edit);
} // namespace UpperCase
