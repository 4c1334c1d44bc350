/*
 * Turns an invoice XML stream into an NfeDocument in one forward pass, or gives a Portuguese
 * message saying why it was refused. readFile checks that the file exists, its size and that it
 * opens, then hands it to read, which runs a Parser. readRoot accepts only an nfeProc or NFe root.
 * startElement keeps a path of open element names and copies the wanted leaf texts according to
 * their parent element, and finish validates what was gathered. Item numbers stay as raw text per
 * item and are converted and checked in checkItems only after the whole file has been read.
 */
#include "NfeReader.h"
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QHash>
#include <QXmlStreamReader>

namespace {

const QString kNotNfe = QStringLiteral("O arquivo não é uma NF-e (nota fiscal eletrônica em XML).");

// Decimal numbers as the layout writes them: dot as decimal point, no grouping.
std::optional<double> decimal(const QString &text)
{
    // Only digits with an optional sign and a dot fraction pass, so "1,5", "1e3" or "1.000,00" are
    // refused rather than read by locale; " 12.50 " trims to "12.50" and gives 12.5.
    static const QRegularExpression form(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale keeps the dot as the decimal point whatever the user's locale is.
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional(v) : std::nullopt;
}

// Drops every non-digit, so a CNPJ written with dots, slash and dash becomes its bare digits.
QString digitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

// A GTIN is 8, 12, 13 or 14 digits; "SEM GTIN" and anything else mean none.
QString gtin(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{8}|\\d{12}|\\d{13}|\\d{14})$"));
    const QString t = text.trimmed();
    // An unusable code gives an empty string, which checkItems takes as the cue to try cEANTrib.
    return form.match(t).hasMatch() ? t : QString();
}

// Holds the whole read state for one stream. m_path lists the open elements from the root down,
// and its last entry is the parent that startElement matches against.
class Parser {
public:
    explicit Parser(QIODevice &device) : m_xml(&device) {}

    NfeReader::Result run()
    {
        // On success readRoot has already pushed the root, so the main loop starts inside it.
        if (!readRoot())
            return fail(m_error.isEmpty() ? kNotNfe : m_error);
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (!startElement())
                    return fail(m_error);
            } else if (token == QXmlStreamReader::EndElement) {
                // Every element not consumed as a leaf was pushed at its start, so each EndElement
                // here pops its own name.
                m_path.removeLast();
            } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
                // Entity references can appear anywhere in content, so the check made before the
                // root is repeated through the whole pass.
                return fail(QStringLiteral("O arquivo traz declarações de DTD ou entidades, que uma NF-e não tem: "
                                           "não foi lido."));
            }
        }
        // atEnd() is also true after a well-formedness error, so the error must be checked here
        // before finish runs.
        if (m_xml.hasError())
            return fail(QStringLiteral("O arquivo não é um XML válido (%1, linha %2): não foi lido.")
                            .arg(m_xml.errorString())
                            .arg(m_xml.lineNumber()));
        return finish();
    }

private:
    static NfeReader::Result fail(const QString &error) { return {std::nullopt, error}; }

    bool readRoot()
    {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
                m_error = QStringLiteral("O arquivo traz declarações de DTD ou entidades, que uma NF-e não tem: "
                                         "não foi lido.");
                return false;
            }
            if (token == QXmlStreamReader::StartElement) {
                const QString root = m_xml.name().toString();
                // Any other root leaves m_error empty, so run reports kNotNfe.
                if (root != QLatin1String("nfeProc") && root != QLatin1String("NFe"))
                    return false;
                m_path << root;
                return true;
            }
        }
        return false; // not XML at all, or empty: not an invoice either
    }

    // Empty only before the root is pushed; this is the element a leaf is taken to belong to.
    QString parent() const { return m_path.isEmpty() ? QString() : m_path.last(); }
    // True if the named element is open anywhere above, not only as the direct parent.
    bool inside(const char *name) const { return m_path.contains(QLatin1String(name)); }

    // Reads a leaf element's text; the element is then closed.
    QString text() { return m_xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed(); }

    bool startElement()
    {
        const QString name = m_xml.name().toString();
        const QString up = parent();
        // Only infNFe directly under NFe counts. Its Id minus a leading "NFe" becomes the key, and
        // each one found adds to m_invoices so finish can refuse a file with none or several.
        if (name == QLatin1String("infNFe") && up == QLatin1String("NFe")) {
            const QString id = m_xml.attributes().value(QLatin1String("Id")).toString();
            m_key = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
            ++m_invoices;
        } else if (up == QLatin1String("ide") && inside("infNFe")) {
            if (name == QLatin1String("nNF"))
                return leaf(m_doc.number);
            if (name == QLatin1String("serie"))
                return leaf(m_doc.series);
            if (name == QLatin1String("dhEmi") || name == QLatin1String("dEmi"))
                return leaf(m_issued);
        } else if (up == QLatin1String("emit")) {
            NfeSupplier &s = m_doc.supplier;
            // A tag-to-field table: the first matching tag is read as a leaf and returned, and an
            // unknown tag falls through to be pushed on the path.
            const std::pair<const char *, QString *> fields[] = {
                {"CNPJ", &s.cnpj}, {"xNome", &s.name}, {"xFant", &s.tradeName}, {"IE", &s.stateRegistration}};
            for (auto [tag, target] : fields)
                if (name == QLatin1String(tag))
                    return leaf(*target);
        } else if (up == QLatin1String("enderEmit")) {
            NfeSupplier &s = m_doc.supplier;
            const std::pair<const char *, QString *> fields[] = {
                {"xLgr", &s.street}, {"nro", &s.number},      {"xCpl", &s.complement}, {"xBairro", &s.district},
                {"xMun", &s.city},   {"UF", &s.state},        {"CEP", &s.postalCode},  {"xPais", &s.country},
                {"fone", &s.phone}};
            for (auto [tag, target] : fields)
                if (name == QLatin1String(tag))
                    return leaf(*target);
        } else if (name == QLatin1String("det") && up == QLatin1String("infNFe")) {
            m_doc.items.emplace_back();
            m_doc.items.back().number = m_xml.attributes().value(QLatin1String("nItem")).toInt();
            m_raw.emplace_back();
        } else if (up == QLatin1String("prod") && inside("det")) {
            static const char *const tags[] = {"cProd", "cEAN", "cEANTrib", "xProd", "uCom", "qCom", "vUnCom", "vProd"};
            for (const char *tag : tags)
                if (name == QLatin1String(tag)) {
                    QString value;
                    if (!leaf(value))
                        return false;
                    m_raw.back()[name] = value;
                    return true;
                }
        } else if (up == QLatin1String("infProt")) {
            if (name == QLatin1String("cStat"))
                return leaf(m_doc.status);
            if (name == QLatin1String("xMotivo"))
                return leaf(m_doc.statusText);
            if (name == QLatin1String("chNFe"))
                return leaf(m_protocolKey);
        }
        // Leaves read by leaf() are never pushed, because readElementText already consumed their
        // end element; only elements reaching this point get a later EndElement pop.
        m_path << name;
        return true;
    }

    bool leaf(QString &target)
    {
        target = text();
        // A read error inside a leaf becomes the same message run gives for invalid XML, and false
        // makes run return it at once.
        if (m_xml.hasError()) {
            m_error = QStringLiteral("O arquivo não é um XML válido (%1, linha %2): não foi lido.")
                          .arg(m_xml.errorString())
                          .arg(m_xml.lineNumber());
            return false;
        }
        return true;
    }

    NfeReader::Result finish()
    {
        // Exactly one infNFe, a number and at least one item are required; anything else is not
        // treated as an invoice.
        if (m_invoices != 1 || m_doc.number.isEmpty() || m_doc.items.empty())
            return fail(kNotNfe);
        // Compiled on each call, unlike the static patterns; the key quoted in the message is cut
        // to 60 characters.
        if (!QRegularExpression(QStringLiteral("^\\d{44}$")).match(m_key).hasMatch())
            return fail(QStringLiteral("A chave de acesso da NF-e (\"%1\") não tem 44 dígitos: o arquivo não foi lido.")
                            .arg(m_key.left(60)));
        m_doc.key = m_key;
        // A formatted 18-character CNPJ keeps its 14 digits and passes, while an absent one
        // becomes empty and fails.
        m_doc.supplier.cnpj = digitsOnly(m_doc.supplier.cnpj);
        if (m_doc.supplier.cnpj.size() != 14)
            return fail(QStringLiteral("A NF-e não traz o CNPJ do emitente: o arquivo não foi lido."));
        // "2024-03-05T14:30:00-03:00" (4.00) or "2024-03-05" (older layouts).
        m_doc.issueDate = QDate::fromString(m_issued.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!m_doc.issueDate.isValid())
            return fail(QStringLiteral("A data de emissão da NF-e (\"%1\") não é válida: o arquivo não foi lido.")
                            .arg(m_issued.left(40)));
        // mid(11, 5) takes "14:30" from the dated-and-timed form. For a date-only value it is
        // empty, so issueTime stays invalid, and that is not an error.
        m_doc.issueTime = QTime::fromString(m_issued.mid(11, 5), QStringLiteral("HH:mm"));
        // Items are checked only after key, CNPJ and date, so the first problem in that order is
        // the one reported.
        if (auto problem = checkItems())
            return fail(*problem);
        // Needs status "100" or "150" and, when a protocol key was read, the same key as the
        // invoice. A protocol for another key leaves the invoice unauthorised, which the import
        // flow lets the user override.
        m_doc.authorised = (m_doc.status == QLatin1String("100") || m_doc.status == QLatin1String("150")) &&
                           (m_protocolKey.isEmpty() || m_protocolKey == m_key);
        return {std::move(m_doc), {}};
    }

    // The items' values, read when the whole file has been seen.
    std::optional<QString> checkItems()
    {
        for (size_t i = 0; i < m_doc.items.size(); ++i) {
            NfeItem &item = m_doc.items[i];
            const QHash<QString, QString> &raw = m_raw[i];
            const auto value = [&](const char *tag) { return raw.value(QString::fromLatin1(tag)); };
            // An item without a usable nItem takes its 1-based position.
            if (item.number <= 0)
                item.number = int(i) + 1;
            item.code = value("cProd");
            item.description = value("xProd");
            item.unit = value("uCom");
            // cEAN wins; cEANTrib is used only when cEAN is absent or not a valid GTIN.
            item.barcode = gtin(value("cEAN"));
            if (item.barcode.isEmpty())
                item.barcode = gtin(value("cEANTrib"));
            const std::pair<const char *, double *> numbers[] = {
                {"qCom", &item.quantity}, {"vUnCom", &item.unitPrice}, {"vProd", &item.total}};
            // A missing tag gives empty text, which decimal rejects, so all three numbers are
            // required.
            for (auto [tag, target] : numbers) {
                const auto v = decimal(value(tag));
                if (!v)
                    return QStringLiteral("O item %1 (\"%2\") da NF-e tem um valor inválido em %3 (\"%4\"): o "
                                          "arquivo não foi lido.")
                        .arg(item.number)
                        .arg(item.description, QString::fromLatin1(tag), value(tag).left(30));
                *target = *v;
            }
            if (item.code.isEmpty() || item.description.isEmpty())
                return QStringLiteral("O item %1 da NF-e não traz o código ou a descrição do produto: o arquivo "
                                      "não foi lido.")
                    .arg(item.number);
            // A zero or negative quantity is refused. A zero unit price or total passes, since
            // only negatives fail the next check.
            if (item.quantity <= 0)
                return QStringLiteral("O item %1 (\"%2\") da NF-e tem quantidade zero ou negativa: o arquivo não "
                                      "foi lido.")
                    .arg(item.number)
                    .arg(item.description);
            if (item.unitPrice < 0 || item.total < 0)
                return QStringLiteral("O item %1 (\"%2\") da NF-e tem valor negativo: o arquivo não foi lido.")
                    .arg(item.number)
                    .arg(item.description);
        }
        return std::nullopt;
    }

    QXmlStreamReader m_xml;
    QStringList m_path;
    NfeDocument m_doc;
    // m_key is the raw Id, checked in finish, and m_issued the raw date text; m_error is set by
    // readRoot or leaf for run to report.
    QString m_key, m_issued, m_protocolKey, m_error;
    int m_invoices = 0;
    std::vector<QHash<QString, QString>> m_raw; // per item: tag -> text
};

} // namespace

// A fresh Parser on each call, so no state carries over between files.
NfeReader::Result NfeReader::read(QIODevice &device) { return Parser(device).run(); }

NfeReader::Result NfeReader::readFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {std::nullopt, QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(path)};
    // A file of 8 000 000 bytes is over kMaxFileSize and reported as 7 MB, since integer division
    // drops the fraction.
    if (info.size() > kMaxFileSize)
        return {std::nullopt, QStringLiteral("O arquivo \"%1\" tem %2 MB, grande demais para uma NF-e: não foi lido.")
                                  .arg(info.fileName())
                                  .arg(info.size() / (1024 * 1024))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(path, file.errorString())};
    return read(file);
}
