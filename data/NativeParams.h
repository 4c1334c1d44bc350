#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// A statement's named parameters (":name") for the Firebird C API: the text with each
// name turned into the engine's positional "?", and the values bound into the input
// descriptor of the prepared statement. Values: integers, doubles, texts, dates, times
// and NULL (a null QVariant).
class NativeParams {
public:
    explicit NativeParams(const QString &sql);

    // `sql` with each parameter name turned into "?", the names appended to `names` in
    // order of appearance. Quoted texts and names are not looked into; in an EXECUTE
    // BLOCK only the parameter list is, its body's ":name" being the block's variables.
    static QString positional(const QString &sql, QStringList *names);
    ~NativeParams();
    NativeParams(const NativeParams &) = delete;
    NativeParams &operator=(const NativeParams &) = delete;

    // The text to prepare, in UTF-8.
    const QByteArray &text() const { return m_text; }
    const QStringList &names() const { return m_names; }

    // Describes the prepared statement's inputs, or takes the description kept in
    // `kept` (filled when empty); false with `status` set when the engine refuses.
    bool describe(intptr_t *status, unsigned int *statement, QByteArray *kept);
    // Binds `params` by name; throws DataError for a missing value, a count that does
    // not match the statement or a type it cannot send.
    void bind(const QVariantMap &params, const QString &sql);
    // The input descriptor (an XSQLDA) to execute with; nullptr when the statement has none.
    void *input() const { return m_names.isEmpty() ? nullptr : m_in.get(); }

private:
    struct Free {
        void operator()(void *p) const { std::free(p); }
    };
    QByteArray m_text;
    QStringList m_names;
    std::unique_ptr<void, Free> m_in; // XSQLDA
    std::vector<QByteArray> m_buffers;
    std::vector<short> m_nulls;
};
