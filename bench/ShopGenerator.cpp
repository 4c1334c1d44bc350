/*
 * Builds a complete sample shop in a copy of the business database template. generate copies the
 * template to a temporary file, a Generator writes every table through one BulkWriter, and the
 * file is renamed into place once the writer has finished. Generator writes the registers first
 * and then plans products in memory. It then writes the stock movements, which update each planned
 * product's stock, and only after that writes the product rows with the stock those movements
 * left. Helper functions build formatted Brazilian identifiers, phone numbers, postcodes and names
 * from a seeded Random.
 */
#include "ShopGenerator.h"
#include "BulkWriter.h"
#include "DataError.h"
#include "Random.h"
#include "Vocabulary.h"
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#ifndef TARVELO_TEMPLATE_PATH
#error "TARVELO_TEMPLATE_PATH must name the business database template"
#endif
#ifndef CONFIG_TEMPLATE_PATH
#error "CONFIG_TEMPLATE_PATH must name the settings database template"
#endif

using namespace Vocabulary;

// Fields in declaration order are name, groups, subgroups, suppliers, clients, cost centres,
// products and movements, so the small shop has 20 groups, 2000 products and 50000 movements.
ShopSize ShopSize::small() { return {QStringLiteral("small"), 20, 100, 50, 300, 10, 2000, 50000}; }
ShopSize ShopSize::large() { return {QStringLiteral("large"), 50, 400, 500, 5000, 30, 100000, 2000000}; }

// Sets *out only for the two known names; any other name returns false and leaves *out as it was.
bool ShopSize::byName(const QString &name, ShopSize *out)
{
    if (name == QLatin1String("small"))
        *out = small();
    else if (name == QLatin1String("large"))
        *out = large();
    else
        return false;
    return true;
}

namespace ShopGenerator {

// Only builds the path; generate produces this file last, by renaming its temporary copy.
QString databasePath(const QString &folder) { return QDir(folder).filePath(QStringLiteral("TARVELO.GDB")); }

namespace {

// Fixed seed for the register and movement draws; planProducts uses the next seed, so product
// attributes do not depend on how many draws the registers took.
constexpr uint64_t kSeed = 20240611;

// Column widths are characters; cut at a word boundary when possible.
QString fit(const QString &s, int width)
{
    if (s.size() <= width)
        return s;
    // lastIndexOf starts at index width, so a space just after the kept part still counts: "ABC
    // DEF GHI" at width 7 finds the space at 7 and returns "ABC DEF".
    const qsizetype space = s.lastIndexOf(u' ', width);
    // A space in the first half would waste too much width, so the text is then simply cut at
    // width.
    return (space > width / 2 ? s.left(space) : s.left(width)).trimmed();
}

// Lower-case ASCII for e-mail and web addresses: "JOÃO ARAÚJO" -> "joaoaraujo".
QString slug(const QString &s)
{
    QString out;
    // Form D splits an accented letter into its base letter and a combining mark; the mark is not
    // a letter or digit and is above 0x80, so only the base letter stays, and spaces and
    // punctuation are dropped too.
    for (QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            out += c.toLower();
    return out;
}

QString digits(Random &r, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + r.below(10));
    return s;
}

// Weighted sum of the first weights.size() digits modulo 11; a remainder of 0 or 1 gives digit 0,
// otherwise 11 minus the remainder, e.g. a remainder of 4 gives 7.
int checkDigit(const QString &d, const std::vector<int> &weights)
{
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += (d[qsizetype(i)].unicode() - u'0') * weights[i];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

QString cnpj(Random &r)
{
    // Eight random digits plus 0001 make the twelve digits the first check digit weighs; the
    // second check digit weighs those twelve plus the first check digit.
    QString d = digits(r, 8) + QStringLiteral("0001");
    d += QChar(u'0' + checkDigit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QChar(u'0' + checkDigit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // Groups the fourteen digits as 2.3.3/4-2.
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

QString cpf(Random &r)
{
    QString d = digits(r, 9);
    // Weights run down from first: 10..2 over nine digits for the first check digit, then 11..2
    // over ten digits once it is appended; the sum times ten modulo 11 gives the digit, with 10
    // mapped to 0.
    auto dv = [&](int first) {
        int sum = 0;
        for (int i = 0; i < d.size(); ++i)
            sum += (d[i].unicode() - u'0') * (first - i);
        const int rest = sum * 10 % 11;
        return rest == 10 ? 0 : rest;
    };
    d += QChar(u'0' + dv(10));
    d += QChar(u'0' + dv(11));
    // Groups the eleven digits as 3.3.3-2.
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

QString ean13(int product)
{
    // 789 is Brazil's GS1 prefix; 7919 is prime, so codes never repeat.
    QString d = QStringLiteral("789%1").arg(qint64(product) * 7919 % 1000000000, 9, 10, QChar(u'0'));
    // The nine zero-padded digits after 789 make twelve; digits at even positions weigh 1 and odd
    // ones 3, and the check digit lifts the sum to a multiple of ten, so a sum of 87 gives 3 and a
    // sum of 90 gives 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (d[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    return d + QChar(u'0' + (10 - sum % 10) % 10);
}

// Mobile numbers get a leading 9 and four plus four digits, with the space after the area code
// dropped when compact; landlines start with 2 to 5 and always keep the space.
QString phone(Random &r, const QString &ddd, bool mobile, bool compact)
{
    if (mobile)
        return QStringLiteral("(%1)%2%3-%4").arg(ddd, compact ? "" : " ", "9" + digits(r, 4), digits(r, 4));
    return QStringLiteral("(%1) %2-%3").arg(ddd, QString::number(r.between(2, 5)) + digits(r, 3), digits(r, 4));
}

// Derives an area code in 11..98 from the city's postcode prefix: a prefix of 30 gives 30*7 = 210,
// 210 % 88 = 34, plus 11 = 45.
QString ddd(const City &c) { return QString::number(11 + (c.cepPrefix.toInt() * 7) % 88); }

QString cep(Random &r, const City &c) { return c.cepPrefix + digits(r, 3) + QStringLiteral("-") + digits(r, 3); }

template <typename T>
const T &pick(Random &r, const QList<T> &list)
{
    return list[r.below(int(list.size()))];
}
template <typename T>
const T &pick(Random &r, const std::vector<T> &list)
{
    return list[size_t(r.below(int(list.size())))];
}

// Rounds to two decimals, e.g. 3.14159 becomes 314.159, rounds to 314 and gives 3.14.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

// One or two first names and one or two surnames, a second surname sometimes joined by DA, cut to
// the 50-character column.
QString personName(Random &r)
{
    QString n = pick(r, firstNames());
    if (r.chance(0.3))
        n += u' ' + pick(r, firstNames());
    n += u' ' + pick(r, surnames());
    if (r.chance(0.6))
        n += (r.chance(0.2) ? QStringLiteral(" DA ") : QStringLiteral(" ")) + pick(r, surnames());
    return fit(n, 50);
}

// Null values that still carry a type, so a null cell keeps its column's type for the writer.
const QVariant kNullInt = QVariant(QMetaType::fromType<int>());
const QVariant kNullText = QVariant(QMetaType::fromType<QString>());
const QVariant kNullDouble = QVariant(QMetaType::fromType<double>());
const QVariant kNullDate = QVariant(QMetaType::fromType<QDate>());

// The caller builds s before the chance draw, so the value's own random draws happen whether or
// not the cell ends up null.
QVariant maybe(Random &r, double p, const QString &s) { return r.chance(p) ? QVariant(s) : kNullText; }

// Per-product state shared by movements and products: group is a zero-based index, and stock is
// the running balance the movements update.
struct Product {
    int group = 0, subgroup = 0, supplier = 0;
    double buy = 0, sell = 0, minimum = 0, maximum = 0, stock = 0;
    bool fractional = false;
};

// m_rng is shared by the registers and the movements, so the draws of each depend on the order in
// which they run.
class Generator {
public:
    Generator(const ShopSize &size, BulkWriter &w, const std::function<void(const QString &)> &log)
        : m_size(size), m_w(w), m_log(log), m_rng(kSeed)
    {
    }

    // Movements must follow planProducts, which gives them prices and limits, and precede
    // products, whose rows record the stock the movements leave; index upkeep on the two large
    // tables is off while they are written and is switched back on as its own timed step.
    void run()
    {
        timed("registers", [&] {
            company();
            groups();
            suppliers();
            clients();
            costCentres();
        });
        timed("products (in memory)", [&] { planProducts(); });
        m_w.setIndexesActive("TMOVIMENTACAO", false);
        m_w.setIndexesActive("TPRODUTO", false);
        timed("movements", [&] { movements(); });
        timed("products", [&] { products(); });
        timed("indexes", [&] {
            m_w.setIndexesActive("TMOVIMENTACAO", true);
            m_w.setIndexesActive("TPRODUTO", true);
        });
    }

private:
    // Logs the step's duration in seconds with one decimal.
    void timed(const char *what, const std::function<void()> &f)
    {
        QElapsedTimer t;
        t.start();
        f();
        m_log(QStringLiteral("  %1: %2 s").arg(QLatin1String(what)).arg(t.elapsed() / 1000.0, 0, 'f', 1));
    }

    const City &city() { return pick(m_rng, cities()); }

    void company()
    {
        Random &r = m_rng;
        // The company always sits in the vocabulary's first city.
        const City &c = cities()[0];
        m_w.begin("TEMPRESA", {"CODIGO", "RAZAO_SOCIAL", "NOME_FANTASIA", "CNPJ", "ENDERECO", "CIDADE", "BAIRRO",
                               "TELEFONE1", "TELEFONE2", "EMAIL", "SITE", "UF"});
        m_w.row({1, QStringLiteral("CASA DAS FERRAGENS SÃO JOÃO LTDA"), QStringLiteral("FERRAGENS SÃO JOÃO"), cnpj(r),
                 QStringLiteral("AVENIDA GETÚLIO VARGAS, 1520"), c.name, QStringLiteral("CENTRO"),
                 phone(r, ddd(c), false, true), phone(r, ddd(c), false, true),
                 QStringLiteral("contato@ferragenssaojoao.com.br"), QStringLiteral("www.ferragenssaojoao.com.br"), c.uf});
        m_w.end();
    }

    // Integer division with a floor of one: 100 subgroups over 20 groups gives 5 per group, and
    // any remainder is not written.
    int subgroupsPerGroup() const { return std::max(1, m_size.subgroups / m_size.groups); }

    void groups()
    {
        const auto &fam = families();
        m_w.begin("TGRUPO", {"CODIGO", "DESCRICAO"});
        for (int g = 0; g < m_size.groups; ++g)
            m_w.row({g + 1, fam[size_t(g) % fam.size()].group});
        m_w.end();

        // Each group's first subgroups are its nouns; the rest are the usual shop sections.
        const int per = subgroupsPerGroup();
        m_w.begin("TSUBGRUPO", {"CODIGO", "DESCRICAO", "GRUPO"});
        for (int g = 0; g < m_size.groups; ++g) {
            const ProductFamily &f = fam[size_t(g) % fam.size()];
            for (int k = 0; k < per; ++k) {
                // Sections beyond the family's nouns cycle through extraSubgroups with the group
                // name appended; with 3 nouns and 5 per group, k = 3 and 4 take extra sections 0
                // and 1.
                const QString name = k < f.nouns.size()
                    ? f.nouns[k]
                    : extraSubgroups()[(k - f.nouns.size()) % extraSubgroups().size()] + QStringLiteral(" - ") + f.group;
                // Codes are g*per + k + 1, the same formula products uses, so zero-based group 2
                // with k = 1 and 5 per group is subgroup 12.
                m_w.row({g * per + k + 1, fit(name, 50), g + 1});
            }
        }
        m_w.end();
    }

    void suppliers()
    {
        Random &r = m_rng;
        m_w.begin("TFORNECEDOR", {"CODIGO", "DESCRICAO", "CNPJ", "RAZAO_SOCIAL", "NOME_CONTATO", "TELEFONE1", "TELEFONE2",
                                  "CELULAR", "FAX", "EMAIL", "ENDERECO", "BAIRRO", "CIDADE", "PAIS_NACAO", "SITE", "CEP", "UF",
                                  "INSCRICAO_ESTADUAL", "OBSERVACAO"});
        for (int i = 1; i <= m_size.suppliers; ++i) {
            const City &c = city();
            const QString owner = pick(r, surnames());
            // One or two surnames plus a company word; the legal name adds LTDA or EIRELI, and the
            // web and mail domain is the name's slug.
            QString name = r.chance(0.3) ? owner + QStringLiteral(" & ") + pick(r, surnames()) : owner;
            name = fit(name + u' ' + pick(r, companyWords()), 50);
            const QString legal = fit(name + (r.chance(0.7) ? QStringLiteral(" LTDA") : QStringLiteral(" EIRELI")), 50);
            const QString domain = slug(name).left(30) + QStringLiteral(".com.br");
            // A braced list is evaluated left to right, so the row's draws happen in column order.
            m_w.row({i, name, cnpj(r), legal, personName(r), phone(r, ddd(c), false, true),
                     maybe(r, 0.5, phone(r, ddd(c), false, true)), maybe(r, 0.8, phone(r, ddd(c), true, true)),
                     maybe(r, 0.1, phone(r, ddd(c), false, true)),
                     QStringLiteral("vendas@") + domain,
                     fit(pick(r, streets()) + QStringLiteral(", ") + QString::number(r.between(10, 4999)), 80),
                     pick(r, districts()), c.name, QStringLiteral("BRASIL"), QStringLiteral("www.") + domain, cep(r, c),
                     c.uf, digits(r, 3) + u'.' + digits(r, 3) + u'.' + digits(r, 3) + u'.' + digits(r, 3),
                     maybe(r, 0.2, QStringLiteral("PRAZO DE ENTREGA %1 DIAS ÚTEIS. PEDIDO MÍNIMO R$ %2,00.")
                                       .arg(r.between(2, 15))
                                       .arg(r.between(1, 20) * 50))});
        }
        m_w.end();
    }

    void clients()
    {
        Random &r = m_rng;
        m_w.begin("TCLIENTE", {"CODIGO", "NOME", "ENDERECO", "CIDADE", "UF", "BAIRRO", "CPF", "RG", "EMAIL", "TELEFONE1",
                               "TELEFONE2", "CELULAR", "DATANASC", "CEP", "OBSERVACAO", "EMAILCOMUNICADOR", "TIPO_PESSOA",
                               "CNPJ"});
        // Birth dates are born0 plus below(20000) days.
        const QDate born0(1950, 1, 1);
        for (int i = 1; i <= m_size.clients; ++i) {
            const City &c = city();
            // About 12% of clients are companies: they get a CNPJ and JURÍDICA, and no CPF, RG or
            // birth date.
            const bool company = r.chance(0.12);
            const QString name = company ? fit(pick(r, surnames()) + u' ' + pick(r, companyWords()) + QStringLiteral(" LTDA"), 50)
                                         : personName(r);
            // The address uses the slugged first and last words of the name plus a number from 1
            // to 99.
            const QString mail = slug(name.section(u' ', 0, 0)) + u'.' + slug(name.section(u' ', -1))
                + QString::number(r.between(1, 99)) + (r.chance(0.5) ? QStringLiteral("@gmail.com") : QStringLiteral("@hotmail.com"));
            m_w.row({i, name, fit(pick(r, streets()) + QStringLiteral(", ") + QString::number(r.between(1, 3999)), 100),
                     c.name, c.uf, pick(r, districts()), company ? kNullText : QVariant(cpf(r)),
                     company ? kNullText : QVariant(digits(r, 2) + u'.' + digits(r, 3) + u'.' + digits(r, 3) + u'-' + digits(r, 1)),
                     maybe(r, 0.7, mail), phone(r, ddd(c), false, false), maybe(r, 0.3, phone(r, ddd(c), false, false)),
                     maybe(r, 0.85, phone(r, ddd(c), true, false)),
                     company ? kNullDate : QVariant(born0.addDays(r.below(20000))), cep(r, c),
                     maybe(r, 0.1, QStringLiteral("CLIENTE DESDE %1. PAGAMENTO À VISTA.").arg(r.between(1995, 2021))),
                     maybe(r, 0.15, slug(name.section(u' ', 0, 0)) + QStringLiteral("@empresa.com.br")),
                     company ? QStringLiteral("JURÍDICA") : QStringLiteral("FÍSICA"), company ? QVariant(cnpj(r)) : kNullText});
        }
        m_w.end();
    }

    void costCentres()
    {
        m_w.begin("CENTRO_CUSTO", {"CODIGO", "DESCRICAO"});
        // Descriptions cycle through the vocabulary's cost centres when more are asked for.
        for (int i = 1; i <= m_size.costCentres; ++i)
            m_w.row({i, Vocabulary::costCentres()[(i - 1) % Vocabulary::costCentres().size()]});
        m_w.end();
    }

    // Product attributes the movements need; the rows are written after the movements,
    // when the current stock is known.
    void planProducts()
    {
        // Its own generator, separate from m_rng; its first draw seeds products(), so product text
        // does not depend on how many draws the movements took.
        Random r(kSeed + 1);
        // One slot more than products, so a product code indexes its own entry; slot 0 is unused.
        m_products.resize(size_t(m_size.products) + 1);
        m_productRng = r.next();
        const auto &fam = families();
        for (int p = 1; p <= m_size.products; ++p) {
            Product &pr = m_products[size_t(p)];
            pr.group = r.below(m_size.groups);
            const ProductFamily &f = fam[size_t(pr.group) % fam.size()];
            // Squaring the unit draw favours the cheap end: with prices 10 to 110 and a draw of
            // 0.5, the buying price is 10 + 100*0.25 = 35.
            pr.buy = cents(f.minPrice + (f.maxPrice - f.minPrice) * std::pow(r.unit(), 2.0));
            // The selling price is 25% to 90% above the buying price, and the maximum stock is 5
            // to 20 times the minimum.
            pr.sell = cents(pr.buy * (1.25 + 0.65 * r.unit()));
            pr.minimum = r.between(2, 20);
            pr.maximum = pr.minimum * r.between(5, 20);
            pr.supplier = 1 + r.skewed(m_size.suppliers, 1.5);
            // Only families marked fractional can have fractional products, and then only half of
            // them; those move in steps of 0.5.
            pr.fractional = f.fractional && r.chance(0.5);
        }
        // Popular products are spread over the codes, not bunched at the start.
        m_popularity.resize(size_t(m_size.products));
        std::iota(m_popularity.begin(), m_popularity.end(), 1);
        // Fisher-Yates shuffle of codes 1..products; movements map their skewed draw through this
        // list, so the favoured positions land on scattered codes.
        for (int i = m_size.products - 1; i > 0; --i)
            std::swap(m_popularity[size_t(i)], m_popularity[size_t(r.below(i + 1))]);
    }

    void movements()
    {
        Random &r = m_rng;
        // Working days (no Sundays) over three years.
        std::vector<QDate> days;
        // Every day in the range except Sundays; each movement's date is one of these.
        for (QDate d(2022, 1, 3); d <= QDate(2024, 12, 31); d = d.addDays(1))
            if (d.dayOfWeek() != Qt::Sunday)
                days.push_back(d);
        const int64_t total = m_size.movements;
        m_w.begin("TMOVIMENTACAO", {"CODIGO", "PRODUTO", "GRUPO", "SUBGRUPO", "QUANTIDADE", "PRECO_UNITARIO", "PRECO_TOTAL",
                                    "FORNECEDOR", "DATA", "HORARIO", "CLIENTE", "NOTA_COMPRA", "TIPO", "CENTRO_CUSTO"});
        const QString entrada = QStringLiteral("ENTRADA"), saida = QStringLiteral("SAIDA");
        int saleNumber = 1000;
        // perDay is the most movements any single day gets: total divided by days, rounded up.
        const int64_t perDay = (total + int64_t(days.size()) - 1) / int64_t(days.size());
        for (int64_t i = 0; i < total; ++i) {
            // Movement i falls on day floor(i*days/total), and first is the lowest i on that day.
            // With 10 movements over 4 days, perDay is 3 and day 1 holds i = 3 and 4 with first =
            // 3, so i = 4 gets minute 450 + 1*660/3 = 670, which is 11:10. Because i - first stays
            // below perDay, minutes stay below 1110.
            const size_t day = size_t(i * int64_t(days.size()) / total);
            const int64_t first = (int64_t(day) * total + int64_t(days.size()) - 1) / int64_t(days.size());
            // Spread the day's movements over 07:30 to 18:30, in order.
            const int minute = 450 + int((i - first) * 660 / perDay);
            const int code = int(i + 1);
            const int p = m_popularity[size_t(r.skewed(m_size.products, 2.0))];
            Product &pr = m_products[size_t(p)];
            const double step = pr.fractional ? 0.5 : 1.0;
            // Restock when less than one step is left, when stock is at or below the minimum times
            // a random 0.5 to 1.5, or at random 3% of the time; a sale therefore always has at
            // least one step in stock.
            const bool entry = pr.stock < step || pr.stock <= pr.minimum * (0.5 + r.unit()) || r.chance(0.03);
            double qty;
            if (entry) {
                // Restock to about the maximum, in whole steps.
                const double want = std::max(step, pr.maximum * (0.6 + 0.4 * r.unit()) - pr.stock);
                // For example, maximum 100, stock 3 and a draw of 0.5 want 100*0.8 - 3 = 77; a
                // fractional product wanting 77.2 gets ceil(154.4)*0.5 = 77.5.
                qty = std::ceil(want / step) * step;
                pr.stock += qty;
            } else {
                // The sale size is capped at the smaller of the stock held and a sixth of the
                // maximum (at least 1), counted in steps and never below one step: maximum 60,
                // stock 7 and step 1 give min(7, 10) = 7 steps.
                const int most = std::max(1, int(std::min(pr.stock, std::max(1.0, pr.maximum / 6)) / step));
                qty = (1 + r.skewed(most, 1.8)) * step;
                pr.stock -= qty;
            }
            // Entries are bought at the product's buying price give or take 5%; sales always use
            // the selling price.
            const double unitPrice = entry ? cents(pr.buy * (0.95 + 0.1 * r.unit())) : pr.sell;
            QVariant supplier = kNullInt, client = kNullInt, invoice = kNullText, centre = kNullInt;
            if (entry) {
                // Entries mostly come from the product's own supplier and carry a purchase invoice
                // number; sales get a client and, 60% of the time, the next sale number counting
                // up from 1001.
                supplier = r.chance(0.85) ? pr.supplier : 1 + r.below(m_size.suppliers);
                invoice = QString::number(r.between(1000, 999999));
            } else {
                client = 1 + r.skewed(m_size.clients, 1.7);
                if (r.chance(0.6))
                    invoice = QString::number(++saleNumber);
            }
            // Cost centres are set on about 10% of entries and 30% of sales.
            if (r.chance(entry ? 0.1 : 0.3))
                centre = 1 + r.below(m_size.costCentres);
            // GRUPO and SUBGRUPO are left null on every movement.
            m_w.row({code, p, kNullInt, kNullInt, qty, unitPrice, cents(unitPrice * qty), supplier, days[day],
                     QTime(minute / 60, minute % 60), client, invoice, entry ? entrada : saida, centre});
            // Progress line every 500000 movements, so the small shop logs none.
            if (code % 500000 == 0)
                m_log(QStringLiteral("  ... %1 movements").arg(code));
        }
        m_w.end();
    }

    void products()
    {
        // Seeded from the draw planProducts kept, not from m_rng.
        Random r(m_productRng);
        const int per = subgroupsPerGroup();
        const auto &fam = families();
        const auto &ext = extraSubgroups();
        m_w.begin("TPRODUTO", {"CODIGO", "CODIGOBARRAS", "DESCRICAO", "REFERENCIA", "ESTOQUEINICIAL", "ESTOQUE_MINIMO",
                               "ESTOQUE_MAXIMO", "PRECO_COMPRA", "PRECO_VENDA", "ESTOQUEATUAL", "UNIDADE", "FORNECEDOR",
                               "GRUPO", "SUBGRUPO", "POS_PRATELEIRA", "OBS", "COR", "MODELO", "TAMANHO"});
        for (int p = 1; p <= m_size.products; ++p) {
            const Product &pr = m_products[size_t(p)];
            const ProductFamily &f = fam[size_t(pr.group) % fam.size()];
            // Only nouns that have a subgroup of their own can be chosen, since groups() writes
            // just per subgroups for each group.
            const int nouns = std::min(int(f.nouns.size()), per);
            const int noun = r.below(nouns);
            // Most products sit in their noun's subgroup; some in the group's other sections.
            int sub = noun;
            // When the group has extra sections, 12% of its products go to one of them instead of
            // their noun's subgroup.
            if (per > nouns && r.chance(0.12))
                sub = nouns + r.below(per - nouns);
            QString qualifier = pick(r, f.qualifiers);
            if (f.nouns[noun].contains(qualifier)) // no "FITA ADESIVA ADESIVA"
                qualifier = f.qualifiers[(f.qualifiers.indexOf(qualifier) + 1) % f.qualifiers.size()];
            QString text = f.nouns[noun] + u' ' + qualifier + u' ' + pick(r, f.measures);
            if (r.chance(0.55))
                text += u' ' + pick(r, brands());
            // Products in an extra section whose name starts with KITS get a KIT prefix.
            if (sub >= nouns && ext[(sub - nouns) % ext.size()].startsWith(QLatin1String("KITS")))
                text = QStringLiteral("KIT ") + text;
            QString unit;
            // Fractional products prefer KG, then M2, else M; other products take the family's
            // first unit 60% of the time, and otherwise any of its units.
            if (pr.fractional)
                unit = f.units.contains(QStringLiteral("KG")) ? QStringLiteral("KG")
                     : f.units.contains(QStringLiteral("M2")) ? QStringLiteral("M2") : QStringLiteral("M");
            else
                unit = r.chance(0.6) ? f.units[0] : pick(r, f.units);
            const QString ref = QStringLiteral("%1%2-%3")
                                    .arg(QChar(u'A' + r.below(26)))
                                    .arg(QChar(u'A' + r.below(26)))
                                    .arg(r.between(100, 99999));
            const QString shelf = QStringLiteral("CORREDOR %1 / PRAT. %2%3")
                                      .arg(r.between(1, 24), 2, 10, QChar(u'0'))
                                      .arg(QChar(u'A' + r.below(8)))
                                      .arg(r.between(1, 9));
            static const QStringList sizes = {"P", "M", "G", "GG", "ÚNICO", "PEQUENO", "MÉDIO", "GRANDE"};
            // Initial stock is 0 and current stock is the balance the movements left, so
            // ESTOQUEATUAL equals the product's entries minus its sales in TMOVIMENTACAO; about
            // 10% of products have no barcode.
            m_w.row({p, r.chance(0.9) ? QVariant(ean13(p)) : kNullText, fit(text, 50), maybe(r, 0.7, ref), 0.0,
                     pr.minimum, pr.maximum, pr.buy, pr.sell, pr.stock, unit, pr.supplier, pr.group + 1,
                     pr.group * per + sub + 1, maybe(r, 0.8, shelf), maybe(r, 0.1, pick(r, notes())),
                     maybe(r, 0.3, pick(r, colours())),
                     maybe(r, 0.2, QStringLiteral("MOD. %1-%2").arg(QChar(u'A' + r.below(26))).arg(r.between(10, 999))),
                     maybe(r, 0.15, pick(r, sizes))});
        }
        m_w.end();
    }

    ShopSize m_size;
    BulkWriter &m_w;
    std::function<void(const QString &)> m_log;
    Random m_rng;
    uint64_t m_productRng = 0;
    std::vector<Product> m_products;
    std::vector<int> m_popularity;
};

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so any old target is removed first; the copy is then given
    // owner and group read and write.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw DataError(QStringLiteral("Não foi possível copiar %1 para %2.").arg(from, to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

} // namespace

void generate(const ShopSize &size, const QString &folder, const std::function<void(const QString &)> &log)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw DataError(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
    const QString target = databasePath(folder);
    const QString work = target + QStringLiteral(".tmp");
    copyFile(QStringLiteral(TARVELO_TEMPLATE_PATH), work);
    {
        // The writer's block ends before the rename, so the writer is destroyed after finish and
        // before the file is moved.
        BulkWriter writer(work);
        Generator(size, writer, log).run();
        QElapsedTimer t;
        t.start();
        writer.finish();
        log(QStringLiteral("  closing: %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));
    }
    // QFile::rename does not replace an existing file, so any older database is removed first; if
    // the rename still fails, the .tmp file is left behind.
    QFile::remove(target);
    if (!QFile::rename(work, target))
        throw DataError(QStringLiteral("Não foi possível renomear %1.").arg(work));
    const QString config = QDir(folder).filePath(QStringLiteral("CONFIG.GDB"));
    // An existing settings database is kept; the template is copied only when none is there.
    if (!QFile::exists(config))
        copyFile(QStringLiteral(CONFIG_TEMPLATE_PATH), config);
}

} // namespace ShopGenerator
