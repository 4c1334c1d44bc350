/*
 * Upper-cases a line edit's text through a validator. The validator always answers Acceptable, so
 * it only rewrites the text and never rejects input. apply() and isOn() find the validator by its
 * type on the edit.
 */
#include "UpperCase.h"
#include <QLineEdit>

QValidator::State UpperCaseValidator::validate(QString &input, int &pos) const
{
    const QString upper = input.toUpper();
    // If the upper-case text has the same length, it replaces the whole input. Otherwise the input
    // is redone one character at a time. For example, "straße" gives "STRASSE", which is 7
    // characters against 6, so each letter is raised but the ß is left as typed.
    if (upper.size() == input.size())
        input = upper;
    else {
        // A letter whose capital is longer ("ß"): upper-case the rest, keep it as typed.
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QString u = QString(input[i]).toUpper();
            if (u.size() == 1)
                input[i] = u[0];
        }
    }
    // The length of the text never changes here, so the cursor position needs no adjustment.
    Q_UNUSED(pos)
    return Acceptable;
}

namespace UpperCase {

void apply(QLineEdit *edit, bool on)
{
    const QValidator *current = edit->validator();
    const bool has = qobject_cast<const UpperCaseValidator *>(current) != nullptr;
    if (on && !has)
        edit->setValidator(new UpperCaseValidator(edit));
    else if (!on && has) {
        // The validator is detached from the edit before it is deleted, so the edit never holds a
        // pointer to a freed validator. A new validator is parented to the edit, so it is freed
        // along with the edit.
        edit->setValidator(nullptr);
        delete current;
    }
}

bool isOn(const QLineEdit *edit) { return qobject_cast<const UpperCaseValidator *>(edit->validator()) != nullptr; }

} // namespace UpperCase
