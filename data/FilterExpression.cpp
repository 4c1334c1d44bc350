/*
 * Compiles a filter text, a small SQL WHERE subset (AND, OR, NOT, parentheses, comparisons, LIKE,
 * IS NULL, UPPER, LOWER, TRIM), into a predicate over raw rows of a RowLayout. The Lexer splits
 * the text into tokens, and a recursive-descent Parser builds a tree of Nodes over Operands. Some
 * shapes become nodes that read the stored bytes or integer directly instead of building a Value
 * per row: LIKE or = between a text column and a constant, and = between an integer column and a
 * constant. Errors are thrown as DataError while compiling, and the nodes keep references to the
 * layout.
 */
#include "FilterExpression.h"
#include "DataError.h"
#include <QDate>
#include <QTime>
#include <cstring>
#include <optional>
#include <variant>

namespace {

// ---------- tokens ----------

enum class Tok { End, Ident, String, Number, LParen, RParen, Comma, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

// The lexer keeps a reference to the text, so the text must outlive it; each next() skips
// whitespace and returns one token, or End once the text is used up.
class Lexer {
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    Token next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        if (m_i >= m_s.size())
            return {Tok::End, {}};
        const QChar c = m_s[m_i];
        if (c == '(') { ++m_i; return {Tok::LParen, "("}; }
        if (c == ')') { ++m_i; return {Tok::RParen, ")"}; }
        if (c == ',') { ++m_i; return {Tok::Comma, ","}; }
        // In a quoted text, two quotes in a row are one quote in the value, so 'it''s' gives it's;
        // reaching the end of input before the closing quote throws.
        if (c == '\'') {
            QString out;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    throw DataError(QStringLiteral("Filtro inválido: texto sem aspas de fechamento."));
                if (m_s[m_i] == '\'') {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == '\'') {
                        out += '\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                out += m_s[m_i++];
            }
            return {Tok::String, out};
        }
        // A minus counts as a sign only directly before a digit, so -5 is one number while - 5
        // throws as an unexpected character. Digits and dots are taken as they come and converted
        // later.
        if (c.isDigit() || (c == '-' && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            const qsizetype start = m_i++;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == '.'))
                ++m_i;
            return {Tok::Number, m_s.mid(start, m_i - start)};
        }
        if (c.isLetter() || c == '_' || c == '"') {
            // A double-quoted name is taken verbatim up to the next double quote, with no
            // escaping; bare names take letters, digits, _ and $.
            if (c == '"') {
                const qsizetype end = m_s.indexOf('"', m_i + 1);
                if (end < 0)
                    throw DataError(QStringLiteral("Filtro inválido: nome sem aspas de fechamento."));
                QString name = m_s.mid(m_i + 1, end - m_i - 1);
                m_i = end + 1;
                return {Tok::Ident, name};
            }
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == '_' || m_s[m_i] == '$'))
                ++m_i;
            return {Tok::Ident, m_s.mid(start, m_i - start)};
        }
        // Two-character operators are tried first, so that <= is not read as < followed by =.
        static const char *ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
        for (const char *op : ops) {
            const QLatin1StringView v(op);
            if (QStringView(m_s).mid(m_i).startsWith(v)) {
                m_i += v.size();
                return {Tok::Op, QString(v)};
            }
        }
        throw DataError(QStringLiteral("Filtro inválido: caractere inesperado '%1'.").arg(c));
    }

private:
    const QString &m_s;
    qsizetype m_i = 0;
};

// ---------- values ----------

struct Null {};
using Value = std::variant<Null, double, QString, QDate, QTime>;

bool isNull(const Value &v) { return std::holds_alternative<Null>(v); }

// ---------- expression tree ----------

struct Operand {
    virtual ~Operand() = default;
    // This is called with a null row only on operands whose isConstant() is true, which is how the
    // parser folds and inspects constants.
    virtual Value eval(const uint8_t *row) const = 0;
    virtual bool isConstant() const { return false; }
    // Set for plain column references (and UPPER of one), to allow fast text paths.
    virtual int column() const { return -1; }
    virtual bool upper() const { return false; }
};

struct Constant : Operand {
    Value v;
    explicit Constant(Value val) : v(std::move(val)) {}
    Value eval(const uint8_t *) const override { return v; }
    bool isConstant() const override { return true; }
};

struct ColumnRef : Operand {
    const RowLayout &layout;
    int col;
    ColumnRef(const RowLayout &l, int c) : layout(l), col(c) {}
    int column() const override { return col; }
    // Numbers of every width become double, dates and times become their Qt types, and DateTime,
    // String and Blob columns come back as text.
    Value eval(const uint8_t *row) const override
    {
        if (layout.isNull(row, col))
            return Null{};
        switch (layout.type(col)) {
        case FieldType::Integer: return double(layout.int32At(row, col));
        case FieldType::Float: return layout.doubleAt(row, col);
        case FieldType::LargeInt: return layout.value(row, col).toDouble();
        case FieldType::Date: return layout.value(row, col).toDate();
        case FieldType::Time: return layout.value(row, col).toTime();
        default: return layout.value(row, col).toString();
        }
    }
};

struct Function : Operand {
    enum Kind { Upper, Lower, Trim } kind;
    std::unique_ptr<Operand> arg;
    Function(Kind k, std::unique_ptr<Operand> a) : kind(k), arg(std::move(a)) {}
    // Only UPPER passes its column through, so LOWER(col) and TRIM(col) take the general paths.
    int column() const override { return kind == Upper ? arg->column() : -1; }
    bool upper() const override { return kind == Upper && arg->column() >= 0; }
    Value eval(const uint8_t *row) const override
    {
        Value v = arg->eval(row);
        const QString *s = std::get_if<QString>(&v);
        // Numbers, dates and NULL pass through unchanged; only text is converted.
        if (!s)
            return v;
        switch (kind) {
        case Upper: return s->toUpper();
        case Lower: return s->toLower();
        case Trim: return s->trimmed();
        }
        return v;
    }
};

struct Node {
    virtual ~Node() = default;
    virtual bool eval(const uint8_t *row) const = 0;
};

struct AndNode : Node {
    std::unique_ptr<Node> a, b;
    bool eval(const uint8_t *row) const override { return a->eval(row) && b->eval(row); }
};
struct OrNode : Node {
    std::unique_ptr<Node> a, b;
    bool eval(const uint8_t *row) const override { return a->eval(row) || b->eval(row); }
};
struct NotNode : Node {
    std::unique_ptr<Node> a;
    bool eval(const uint8_t *row) const override { return !a->eval(row); }
};
struct IsNullNode : Node {
    std::unique_ptr<Operand> a;
    bool negate = false;
    // negate turns IS NULL into IS NOT NULL.
    bool eval(const uint8_t *row) const override { return isNull(a->eval(row)) != negate; }
};

std::optional<double> toNumber(const Value &v)
{
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (auto s = std::get_if<QString>(&v)) {
        bool ok = false;
        const double d = s->trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

std::optional<QDate> toDate(const Value &v)
{
    if (auto d = std::get_if<QDate>(&v))
        return *d;
    if (auto s = std::get_if<QString>(&v)) {
        // The formats are tried in order: the zero-padded day first, then a single-digit day and
        // month, then the ISO form with the year first.
        for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
            const QDate d = QDate::fromString(s->trimmed(), QLatin1StringView(f));
            if (d.isValid())
                return d;
        }
    }
    return std::nullopt;
}

std::optional<QTime> toTime(const Value &v)
{
    if (auto t = std::get_if<QTime>(&v))
        return *t;
    if (auto s = std::get_if<QString>(&v)) {
        // Seconds are optional, and H:mm also accepts a one-digit hour.
        for (const char *f : {"HH:mm:ss", "HH:mm", "H:mm"}) {
            const QTime t = QTime::fromString(s->trimmed(), QLatin1StringView(f));
            if (t.isValid())
                return t;
        }
    }
    return std::nullopt;
}

// -1, 0, 1; nullopt when the values cannot be compared (then the row does not match).
std::optional<int> compareValues(const Value &a, const Value &b)
{
    if (isNull(a) || isNull(b))
        return std::nullopt;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // The kind is chosen by precedence, number over date over time over text. A text column
    // against 12 is compared as numbers and a text against a date as dates; a conversion that
    // fails gives no match.
    if (std::holds_alternative<double>(a) || std::holds_alternative<double>(b)) {
        auto x = toNumber(a), y = toNumber(b);
        if (!x || !y)
            return std::nullopt;
        return sign(*x, *y);
    }
    if (std::holds_alternative<QDate>(a) || std::holds_alternative<QDate>(b)) {
        auto x = toDate(a), y = toDate(b);
        if (!x || !y)
            return std::nullopt;
        return sign(*x, *y);
    }
    if (std::holds_alternative<QTime>(a) || std::holds_alternative<QTime>(b)) {
        auto x = toTime(a), y = toTime(b);
        if (!x || !y)
            return std::nullopt;
        return sign(*x, *y);
    }
    // Only two texts reach this line, since NULL and the other kinds were handled above; the
    // compare goes by UTF-16 code unit and is case-sensitive.
    const int c = std::get<QString>(a).compare(std::get<QString>(b), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct CompareNode : Node {
    enum Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };
    std::unique_ptr<Operand> a, b;
    Op op = Equal; // decided once, not per row

    void setOp(const QString &text)
    {
        // The lexer yields only the seven operator texts, so >= is the only text that reaches the
        // last branch.
        op = text == QLatin1String("=")                                     ? Equal
             : text == QLatin1String("<>") || text == QLatin1String("!=") ? NotEqual
             : text == QLatin1String("<")                                  ? Less
             : text == QLatin1String(">")                                  ? Greater
             : text == QLatin1String("<=")                                 ? LessOrEqual
                                                                           : GreaterOrEqual;
    }
    bool eval(const uint8_t *row) const override
    {
        const auto c = compareValues(a->eval(row), b->eval(row));
        if (!c)
            return false; // NULL or values of different kinds: no match, as in SQL
        switch (op) {
        case Equal: return *c == 0;
        case NotEqual: return *c != 0;
        case Less: return *c < 0;
        case Greater: return *c > 0;
        case LessOrEqual: return *c <= 0;
        case GreaterOrEqual: return *c >= 0;
        }
        return false;
    }
};

template <typename Ch>
bool likeMatch(const Ch *t, size_t tn, const Ch *p, size_t pn)
{
    // Iterative wildcard match with single backtrack point.
    size_t ti = 0, pi = 0, star = size_t(-1), mark = 0;
    // % matches any run of characters and _ exactly one, with no escape character. On a mismatch
    // the match goes back to just after the last %, which then covers one more text character: %ab
    // against aab fails at the second a, retries from index 1 and matches.
    while (ti < tn) {
        if (pi < pn && (p[pi] == Ch('_') || p[pi] == t[ti])) {
            ++ti;
            ++pi;
        } else if (pi < pn && p[pi] == Ch('%')) {
            star = pi++;
            mark = ti;
        } else if (star != size_t(-1)) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // Trailing % signs match the empty rest.
    while (pi < pn && p[pi] == Ch('%'))
        ++pi;
    return pi == pn;
}

// A needle in a short text (a description, a reference): memchr to each place its first
// byte occurs, then a compare. For texts of a few dozen bytes this beats memmem, whose
// set-up per call costs more than the search.
bool containsBytes(const char *text, size_t n, const char *needle, size_t m)
{
    if (m == 0)
        return true;
    if (n < m)
        return false;
    // end is one past the last place a match can start, so memchr never looks beyond n - m and
    // memcmp never reads past the text.
    const char *end = text + (n - m) + 1;
    for (const char *p = text; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, needle[0], size_t(end - p)));
        if (!p)
            return false;
        // The first byte already matched at p, so only the remaining m - 1 bytes are compared; on
        // a mismatch the loop resumes one byte later.
        if (std::memcmp(p + 1, needle + 1, m - 1) == 0)
            return true;
    }
    return false;
}

bool isAscii(QByteArrayView b)
{
    for (char c : b)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

enum class Scan { Found, NotFound, Unsure };

// Looks for an upper-case needle in the upper case of UTF-8 text, upper-casing as it goes
// so that an early match ends the work. It maps the characters whose upper case stays one
// Latin-1 character (every Portuguese letter); on any other character (µ, ß, ÿ, beyond
// Latin-1) before a match it answers Unsure and the caller takes the general path.
Scan upperContains(QByteArrayView text, QByteArrayView needle)
{
    const qsizetype m = needle.size(), n = text.size();
    if (m == 0)
        return Scan::Found;
    // Each character is written back with the same byte count, so the output never outgrows the
    // input; texts over 512 bytes are left to the general path.
    uchar buf[512];
    if (n > qsizetype(sizeof buf))
        return Scan::Unsure;
    const auto *t = reinterpret_cast<const uchar *>(text.data());
    const uchar last = uchar(needle[m - 1]);
    qsizetype o = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar c = t[i];
        if (c < 0x80) {
            // ASCII a-z move to A-Z, and other ASCII bytes stay as they are.
            buf[o++] = (c >= 'a' && c <= 'z') ? uchar(c - 32) : c;
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < n) {
            const uchar d = t[i + 1];
            if ((c == 0xC2 && d == 0xB5) || (c == 0xC3 && (d == 0x9F || d == 0xBF)))
                return Scan::Unsure;
            buf[o++] = c;
            // C3 A0..BE become C3 80..9E, the same letter in upper case, so à (C3 A0) becomes À
            // (C3 80). C3 B7 stays, and bytes after C2 are copied unchanged.
            buf[o++] = (c == 0xC3 && d >= 0xA0 && d != 0xB7) ? uchar(d - 0x20) : d; // à..þ but ÷
            i += 2;
        } else {
            return Scan::Unsure;
        }
        // The check runs after every character, so a match is found as soon as its last byte is
        // written; the needle is compared byte for byte as given.
        if (o >= m && buf[o - 1] == last && std::memcmp(buf + o - m, needle.data(), size_t(m)) == 0)
            return Scan::Found;
    }
    return Scan::NotFound;
}

// LIKE on a text column (or UPPER of one) with a constant pattern: works on the stored
// UTF-8 bytes directly for ASCII patterns and for "%text%" (the search boxes' form).
struct ColumnLikeNode : Node {
    const RowLayout &layout;
    int col;
    bool upper;
    QString pattern;         // already upper-cased when `upper`
    QByteArray asciiPattern; // set when the pattern is ASCII
    QByteArray contains;     // set when the pattern is %literal% without other wildcards
    QByteArray containsUtf8; // the same for any literal, in UTF-8
    bool negate = false;

    ColumnLikeNode(const RowLayout &l, int c, bool up, QString pat) : layout(l), col(c), upper(up), pattern(std::move(pat))
    {
        const QByteArray utf8 = pattern.toUtf8();
        // Any %literal% pattern without inner wildcards becomes a byte search. %% gives an empty
        // but non-null needle, which every non-null value contains.
        if (utf8.size() >= 2 && utf8.startsWith('%') && utf8.endsWith('%')) {
            const QByteArray inner = utf8.mid(1, utf8.size() - 2);
            if (!inner.contains('%') && !inner.contains('_'))
                containsUtf8 = inner.isNull() ? QByteArray("") : inner;
        }
        // ASCII patterns also keep their bytes for the copy-and-match path below.
        if (isAscii(utf8)) {
            asciiPattern = utf8;
            if (utf8.size() >= 2 && utf8.startsWith('%') && utf8.endsWith('%')) {
                const QByteArray inner = utf8.mid(1, utf8.size() - 2);
                if (!inner.contains('%') && !inner.contains('_'))
                    contains = inner;
            }
        }
    }

    bool match(const uint8_t *row) const
    {
        // A NULL value never matches the pattern.
        if (layout.isNull(row, col))
            return false;
        const QByteArrayView b = layout.bytes(row, col);
        // This path is tried first; under UPPER, an Unsure from upperContains falls through to the
        // general path at the end.
        if (!containsUtf8.isNull()) {
            // UTF-8 never matches inside a character, so a byte search is exact.
            if (!upper)
                return containsBytes(b.data(), size_t(b.size()), containsUtf8.constData(), size_t(containsUtf8.size()));
            const Scan s = upperContains(b, containsUtf8);
            if (s != Scan::Unsure)
                return s == Scan::Found;
        } else if (!asciiPattern.isNull() && isAscii(b)) {
            char buf[512];
            QByteArray heap;
            char *t = buf;
            if (b.size() > qsizetype(sizeof buf)) {
                heap.resize(b.size());
                t = heap.data();
            }
            if (upper) {
                for (qsizetype i = 0; i < b.size(); ++i) {
                    const char ch = b[i];
                    t[i] = (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
                }
            } else {
                std::memcpy(t, b.data(), size_t(b.size()));
            }
            if (!contains.isNull())
                return containsBytes(t, size_t(b.size()), contains.constData(), size_t(contains.size()));
            return likeMatch<char>(t, size_t(b.size()), asciiPattern.constData(), size_t(asciiPattern.size()));
        }
        // The general path decodes to UTF-16, upper-cases with Qt when needed, and matches with
        // sqlLike.
        QString s = QString::fromUtf8(b);
        if (upper)
            s = s.toUpper();
        return sqlLike(s, pattern);
    }

    bool eval(const uint8_t *row) const override { return match(row) != negate; }
};

// A text column equal to a text: the stored UTF-8 bytes compared with the text's, which
// is what comparing the two strings gives, without making a string of every row.
struct ColumnEqualsTextNode : Node {
    const RowLayout &layout;
    int col;
    QByteArray text;
    ColumnEqualsTextNode(const RowLayout &l, int c, QByteArray t) : layout(l), col(c), text(std::move(t)) {}
    bool eval(const uint8_t *row) const override
    {
        // This is exact byte equality, the same as a case-sensitive string compare: a NULL never
        // matches, and spaces count.
        return !layout.isNull(row, col) && layout.bytes(row, col) == QByteArrayView(text);
    }
};

// An integer column equal to a number: the stored integer compared directly.
struct ColumnEqualsIntegerNode : Node {
    const RowLayout &layout;
    int col;
    double number;
    ColumnEqualsIntegerNode(const RowLayout &l, int c, double n) : layout(l), col(c), number(n) {}
    bool eval(const uint8_t *row) const override
    {
        // This node is built only for Integer columns, and the constant stays a double, so 12.5
        // matches no row.
        return !layout.isNull(row, col) && double(layout.int32At(row, col)) == number;
    }
};

struct LikeNode : Node {
    std::unique_ptr<Operand> a, b;
    bool negate = false;
    bool eval(const uint8_t *row) const override
    {
        const Value x = a->eval(row), y = b->eval(row);
        const QString *s = std::get_if<QString>(&x);
        const QString *p = std::get_if<QString>(&y);
        // If either side is not text (a number, a date or NULL), the row does not match, for NOT
        // LIKE as well.
        if (!s || !p)
            return false;
        return sqlLike(*s, *p) != negate;
    }
};

// ---------- parser ----------

class Parser {
public:
    Parser(const QString &text, const QStringList &cols, const RowLayout &layout)
        : m_lex(text), m_cols(cols), m_layout(layout)
    {
        // The constructor reads the first token, so m_tok always holds the token not yet consumed.
        advance();
    }

    std::unique_ptr<Node> parse()
    {
        auto n = parseOr();
        // Anything left after a whole expression is an error, such as a second condition without
        // AND or OR.
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("texto inesperado '%1'").arg(m_tok.text));
        return n;
    }

private:
    [[noreturn]] void fail(const QString &why) { throw DataError(QStringLiteral("Filtro inválido: %1.").arg(why)); }

    void advance() { m_tok = m_lex.next(); }
    // Keywords are identifiers compared case-insensitively, so and, And and AND are the same.
    bool isWord(const char *w) const { return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0; }

    std::unique_ptr<Node> parseOr()
    {
        // OR binds loosest, then AND, then NOT, then a single comparison, and chains group to the
        // left.
        auto left = parseAnd();
        while (isWord("OR")) {
            advance();
            auto n = std::make_unique<OrNode>();
            n->a = std::move(left);
            n->b = parseAnd();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("AND")) {
            advance();
            auto n = std::make_unique<AndNode>();
            n->a = std::move(left);
            n->b = parseNot();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isWord("NOT")) {
            advance();
            auto n = std::make_unique<NotNode>();
            n->a = parseNot();
            return n;
        }
        // A ( at the start of a condition is always read as a grouped condition, so only the
        // right-hand operand of a comparison may be parenthesized.
        if (m_tok.kind == Tok::LParen) {
            advance();
            auto n = parseOr();
            expect(Tok::RParen, ")");
            return n;
        }
        return parseComparison();
    }

    void expect(Tok k, const char *what)
    {
        if (m_tok.kind != k)
            fail(QStringLiteral("esperado '%1'").arg(QLatin1StringView(what)));
        advance();
    }

    std::unique_ptr<Operand> parseOperand()
    {
        if (m_tok.kind == Tok::LParen) {
            advance();
            auto o = parseOperand();
            expect(Tok::RParen, ")");
            return o;
        }
        if (m_tok.kind == Tok::String) {
            auto c = std::make_unique<Constant>(m_tok.text);
            advance();
            return c;
        }
        if (m_tok.kind == Tok::Number) {
            auto c = std::make_unique<Constant>(m_tok.text.toDouble());
            advance();
            return c;
        }
        if (m_tok.kind == Tok::Ident) {
            const QString name = m_tok.text;
            advance();
            // A name directly followed by ( is a call, and only UPPER, LOWER and TRIM are known.
            if (m_tok.kind == Tok::LParen) {
                Function::Kind kind;
                if (name.compare("UPPER", Qt::CaseInsensitive) == 0) kind = Function::Upper;
                else if (name.compare("LOWER", Qt::CaseInsensitive) == 0) kind = Function::Lower;
                else if (name.compare("TRIM", Qt::CaseInsensitive) == 0) kind = Function::Trim;
                else fail(QStringLiteral("função desconhecida '%1'").arg(name));
                advance();
                auto arg = parseOperand();
                expect(Tok::RParen, ")");
                std::unique_ptr<Operand> f = std::make_unique<Function>(kind, std::move(arg));
                // A constant argument is evaluated now: UPPER('abc') becomes the constant ABC,
                // which lets the byte-level nodes below apply.
                if (static_cast<Function *>(f.get())->arg->isConstant())
                    return std::make_unique<Constant>(f->eval(nullptr)); // fold UPPER('...')
                return f;
            }
            // NULL becomes a constant Null, so X = NULL matches no row; IS NULL is the test for
            // it.
            if (name.compare("NULL", Qt::CaseInsensitive) == 0)
                return std::make_unique<Constant>(Null{});
            // The name is upper-cased before the lookup, quoted names included, so a column is
            // found only if columnNames holds its name in upper case.
            const int col = int(m_cols.indexOf(name.toUpper()));
            if (col < 0)
                fail(QStringLiteral("campo '%1' não encontrado").arg(name));
            return std::make_unique<ColumnRef>(m_layout, col);
        }
        fail(QStringLiteral("esperado um campo ou um valor"));
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseOperand();
        if (isWord("IS")) {
            advance();
            auto n = std::make_unique<IsNullNode>();
            if (isWord("NOT")) {
                n->negate = true;
                advance();
            }
            if (!isWord("NULL"))
                fail(QStringLiteral("esperado NULL"));
            advance();
            n->a = std::move(left);
            return n;
        }
        bool negate = false;
        // NOT after an operand is allowed only as NOT LIKE.
        if (isWord("NOT")) {
            negate = true;
            advance();
            if (!isWord("LIKE"))
                fail(QStringLiteral("esperado LIKE"));
        }
        if (isWord("LIKE")) {
            advance();
            auto right = parseOperand();
            const int col = left->column();
            // A text column, or UPPER of one, against a constant text pattern gets the byte-level
            // node; every other LIKE is evaluated on Values.
            if (col >= 0 && right->isConstant() && m_layout.type(col) == FieldType::String) {
                const Value p = right->eval(nullptr);
                if (auto s = std::get_if<QString>(&p)) {
                    auto n = std::make_unique<ColumnLikeNode>(m_layout, col, left->upper(), *s);
                    n->negate = negate;
                    return n;
                }
            }
            auto n = std::make_unique<LikeNode>();
            n->a = std::move(left);
            n->b = std::move(right);
            n->negate = negate;
            return n;
        }
        if (m_tok.kind != Tok::Op)
            fail(QStringLiteral("esperado um operador de comparação"));
        const QString op = m_tok.text;
        advance();
        auto right = parseOperand();
        const int col = left->column();
        // = between a plain text column and a constant text compares stored bytes. UPPER(col), or
        // a numeric constant, goes on to the general compare.
        if (op == QLatin1String("=") && col >= 0 && !left->upper() && right->isConstant() &&
            m_layout.type(col) == FieldType::String) {
            const Value v = right->eval(nullptr);
            if (auto text = std::get_if<QString>(&v))
                return std::make_unique<ColumnEqualsTextNode>(m_layout, col, text->toUtf8());
        }
        if (col >= 0 && right->isConstant() &&
            (m_layout.type(col) == FieldType::Integer || m_layout.type(col) == FieldType::Float ||
             m_layout.type(col) == FieldType::LargeInt)) {
            // A quoted number against a number column ("CODIGO = ('12')") is converted
            // once; a text that is no number matches no row, as it would row by row.
            const Value v = right->eval(nullptr);
            if (std::holds_alternative<QString>(v)) {
                const std::optional<double> d = toNumber(v);
                // A quoted number is converted once: CODIGO = '12' compares with 12, and CODIGO =
                // 'x' compares with NULL, which matches nothing.
                right = d ? std::make_unique<Constant>(*d) : std::make_unique<Constant>(Null{});
            }
            const Value n = right->eval(nullptr);
            // Only = on a plain Integer column gets the direct integer compare; Float and LargeInt
            // columns, and the other operators, use CompareNode.
            if (op == QLatin1String("=") && m_layout.type(col) == FieldType::Integer && !left->upper())
                if (auto d = std::get_if<double>(&n))
                    return std::make_unique<ColumnEqualsIntegerNode>(m_layout, col, *d);
        }
        auto n = std::make_unique<CompareNode>();
        n->setOp(op);
        n->a = std::move(left);
        n->b = std::move(right);
        return n;
    }

    Lexer m_lex;
    Token m_tok;
    // These are references: the parser lives only inside compile(), while the caller's list and
    // layout exist.
    const QStringList &m_cols;
    const RowLayout &m_layout;
};

} // namespace

bool sqlLike(QStringView text, QStringView pattern)
{
    // The match is case-sensitive on UTF-16 code units, so a character outside the Basic
    // Multilingual Plane counts as two for _.
    return likeMatch<char16_t>(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()),
                               reinterpret_cast<const char16_t *>(pattern.utf16()), size_t(pattern.size()));
}

FilterExpression::Predicate FilterExpression::compile(const QString &text, const QStringList &columnNames,
                                                      const RowLayout &layout)
{
    Parser parser(text, columnNames, layout);
    // The tree moves into a shared_ptr held by the lambda, so copies of the predicate share one
    // tree. Parse errors throw here, not on evaluation, and the layout the nodes reference must
    // outlive the predicate.
    std::shared_ptr<Node> root = parser.parse();
    return [root](const uint8_t *row) { return root->eval(row); };
}

QString FilterExpression::quoted(const QString &text)
{
    QString s = text;
    // Each quote is doubled, the reverse of the lexer's rule, so it's becomes 'it''s'.
    s.replace('\'', QStringLiteral("''"));
    return '\'' + s + '\'';
}
