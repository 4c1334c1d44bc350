/*
 * Turns a statement's ":name" parameters into positional "?" markers and binds a map of values to
 * them in the engine's native formats. The constructor caches the turned text and the ordered
 * names per thread. describe then builds the input descriptor, either by asking the engine or by
 * copying a kept one. bind fills one buffer per marker, and those buffers stay in this object
 * until the statement executes.
 */
#include "NativeParams.h"
#include "DataError.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace {

static_assert(sizeof(ISC_STATUS) == sizeof(intptr_t));
// Statement handles are passed as unsigned int, so the engine's handle type must have that size.
static_assert(sizeof(isc_stmt_handle) == sizeof(unsigned int));

template <class T> QByteArray raw(const T &v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); }

ISC_DATE encodeDate(const QDate &d)
{
    static const QDate base(1858, 11, 17); // the engine's day zero
    // Days are counted from that base: 1858-11-18 gives 1.
    return ISC_DATE(base.daysTo(d));
}

ISC_TIME encodeTime(const QTime &t)
{
    // 00:00:01.5 is 1500 ms, sent as 15000.
    return ISC_TIME(QTime(0, 0).msecsTo(t)) * 10; // units of 1/10000 s
}

} // namespace

QString NativeParams::positional(const QString &sql, QStringList *names)
{
    // An EXECUTE BLOCK takes values only in its parameter list: ":name" in its body is
    // one of the block's own variables.
    qsizetype end = sql.size();
    static const QRegularExpression block(QStringLiteral("^\\s*EXECUTE\\s+BLOCK\\s*"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = block.match(sql); m.hasMatch()) {
        // Parameters are replaced only before end. With no '(' after BLOCK, end is where the
        // keywords stop, so none are replaced; otherwise end stops at the ')' that closes the
        // parameter list.
        end = m.capturedEnd();
        if (end < sql.size() && sql[end] == u'(') {
            int depth = 0;
            // Depth counts parentheses outside quotes, so a type such as DECIMAL(15,2) does not
            // end the list early. A list left unclosed leaves end at the text's end.
            for (QChar quote; end < sql.size(); ++end) {
                const QChar c = sql[end];
                if (!quote.isNull())
                    quote = c == quote ? QChar() : quote;
                else if (c == u'\'' || c == u'"')
                    quote = c;
                else if (c == u'(')
                    ++depth;
                else if (c == u')' && --depth == 0)
                    break;
            }
        }
    }
    auto isName = [](QChar c) { return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_'; };
    QString text;
    text.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        // Quoted texts and names are left as they are.
        if (!quote.isNull()) {
            quote = c == quote ? QChar() : quote;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u':' && i < end && (i == 0 || sql[i - 1] != u':') && i + 1 < sql.size() && isName(sql[i + 1])) {
            qsizetype to = i + 1;
            while (to < sql.size() && isName(sql[to]))
                ++to;
            if (names)
                *names << sql.mid(i + 1, to - i - 1);
            text += u'?';
            i = to;
            continue;
        }
        text += c;
        ++i;
    }
    return text;
}

NativeParams::NativeParams(const QString &sql)
{
    // The same few statements run over and over: each text is turned once per thread.
    struct Positional {
        QByteArray text;
        QStringList names;
    };
    // One cache per thread needs no lock; once it reaches 256 texts it is emptied whole instead of
    // trimmed.
    thread_local QHash<QString, Positional> turned;
    if (const auto found = turned.constFind(sql); found != turned.cend()) {
        m_text = found->text;
        m_names = found->names;
        return;
    }
    m_text = positional(sql, &m_names).toUtf8();
    if (turned.size() >= 256) // texts built from changing parts
        turned.clear();
    turned.insert(sql, {m_text, m_names});
}

NativeParams::~NativeParams() = default;

bool NativeParams::describe(intptr_t *status, unsigned int *statement, QByteArray *kept)
{
    // At least one entry, because the descriptor is allocated even when the statement has no
    // parameters.
    const int n = std::max<int>(1, int(m_names.size()));
    const size_t size = XSQLDA_LENGTH(n);
    m_in.reset(std::calloc(1, size));
    auto *in = static_cast<XSQLDA *>(m_in.get());
    // A kept copy of the same size stands in for the description and skips the engine call; its
    // size matches only when the parameter count does.
    if (kept && size_t(kept->size()) == size) {
        std::memcpy(in, kept->constData(), size);
        return true;
    }
    in->version = SQLDA_VERSION1;
    in->sqln = short(n);
    if (isc_dsql_describe_bind(status, statement, 1, in))
        return false;
    if (kept)
        *kept = QByteArray(static_cast<const char *>(m_in.get()), qsizetype(size));
    return true;
}

void NativeParams::bind(const QVariantMap &params, const QString &sql)
{
    auto *in = static_cast<XSQLDA *>(m_in.get());
    const QStringList &names = m_names;
    // A statement whose marker count differs from the number of names found is refused before any
    // buffer is made.
    if (in->sqld != names.size())
        throw DataError(QStringLiteral("Parâmetros do comando não conferem: %1").arg(sql));

    std::vector<QByteArray> &buffers = m_buffers;
    std::vector<short> &nulls = m_nulls;
    buffers.assign(names.size(), QByteArray());
    nulls.assign(names.size(), 0);
    for (int i = 0; i < names.size(); ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const auto found = params.constFind(names[i]);
        if (found == params.cend())
            throw DataError(QStringLiteral("Parâmetro '%1' sem valor.").arg(names[i]));
        const QVariant value = *found;
        QByteArray &b = buffers[size_t(i)];
        v.sqltype |= 1; // every input may be NULL
        v.sqlind = &nulls[size_t(i)];
        if (value.isNull() || !value.isValid()) {
            nulls[size_t(i)] = -1;
            // A NULL still gets a zeroed buffer of at least 8 bytes, or the declared length plus
            // two, so sqldata points at real memory.
            b.resize(std::max<int>(8, v.sqllen + 2));
            b.fill(0);
            v.sqldata = b.data();
            continue;
        }
        // Multiplies by ten to the minus scale and rounds half away from zero: 1.25 at scale -1
        // becomes 12.5 and then 13.
        auto scaled = [&](double d) { return std::llround(d * std::pow(10.0, -v.sqlscale)); };
        switch (v.sqltype & ~1) {
        case SQL_SHORT: b = raw(short(v.sqlscale < 0 ? scaled(value.toDouble()) : value.toLongLong())); break;
        case SQL_LONG: b = raw(ISC_LONG(v.sqlscale < 0 ? scaled(value.toDouble()) : value.toLongLong())); break;
        case SQL_INT64: b = raw(ISC_INT64(v.sqlscale < 0 ? scaled(value.toDouble()) : value.toLongLong())); break;
        case SQL_FLOAT: b = raw(float(value.toDouble())); break;
        case SQL_DOUBLE: b = raw(value.toDouble()); break;
        case SQL_TYPE_DATE: b = raw(encodeDate(value.toDate())); break;
        case SQL_TYPE_TIME: b = raw(encodeTime(value.toTime())); break;
        case SQL_TIMESTAMP: {
            const QDateTime dt = value.toDateTime();
            b = raw(ISC_TIMESTAMP{encodeDate(dt.date()), encodeTime(dt.time())});
            break;
        }
        case SQL_TEXT:
        case SQL_VARYING: {
            // Sent as a text of its own length; the engine refuses one too long for the column.
            const QByteArray s = value.toString().toUtf8();
            // Capped at 32765 bytes so the length fits the two-byte prefix; any bytes beyond that
            // are dropped.
            const short len = short(std::min<qsizetype>(s.size(), 32765));
            b = raw(len) + s.left(len);
            // Every text goes as VARYING with its own length, and the engine converts it to the
            // declared CHAR or VARCHAR.
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = len;
            break;
        }
        default:
            throw DataError(QStringLiteral("Tipo de parâmetro não suportado em '%1'.").arg(names[i]));
        }
        // b belongs to m_buffers, which was sized before the loop, so this pointer stays valid
        // until execution.
        v.sqldata = b.data();
    }
}
