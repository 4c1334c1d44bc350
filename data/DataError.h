#pragma once
#include <stdexcept>
#include <QString>

// A failure of the data layer. Its text is what the general error box shows.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString &message, int nativeCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode) {}
    QString message() const { return m_message; }
    int nativeCode() const { return m_nativeCode; }

    // Code of the failure raised when a write touched no row: another workstation
    // changed or deleted the row since it was read.
    static constexpr int kChangedElsewhere = -1001;
    static DataError changedElsewhere()
    {
        return DataError(QStringLiteral("O registro não foi encontrado no banco de dados: foi alterado ou excluído "
                                        "em outra estação. Os dados foram recarregados."),
                         kChangedElsewhere);
    }

private:
    QString m_message;
    int m_nativeCode;
};
