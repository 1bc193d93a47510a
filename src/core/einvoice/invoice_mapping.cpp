/*
 * Maps an invoice read from the tables to the document the XML writer takes, checking it on the
 * way. buildDocument() fills the header, the parties, the lines, the totals and the signers in
 * turn, passing one Checks object to the helpers, which add messages to it and still return what
 * they could fill. Only at the end does a single test decide between the document and a failure
 * listing the messages, so a partly filled document never reaches the caller.
 */
#include "einvoice/invoice_mapping.h"

#include "app_version.h"
#include "einvoice/person_name.h"
#include "einvoice/rate_forms.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace einvoice {
namespace {

using data::Decimal;

// The patterns are few and fixed; each is compiled once.
bool matches(const QString& text, const char* pattern) {
    // The key is the pointer, not the text, so a pattern must be a string literal that outlives
    // the cache. One cache per thread spares a lock.
    static thread_local QHash<const char*, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    // Anchoring makes the pattern cover the whole text; without it a 12-digit number would also
    // pass the 10-digit test by its first digits.
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))));
    return it->match(text).hasMatch();
}

// A text the printed form shows as a dash ("--", "-") holds nothing.
QString value(const QString& text) {
    const QString t = text.trimmed();
    // The first character that is not a dash returns the whole trimmed text: "-5" stays "-5",
    // while "--" and a blank text both come out empty.
    for (QChar c : t)
        if (c != QLatin1Char('-')) return t;
    return QString();
}

// Collects faults instead of stopping at the first, so the user can correct an invoice in one go.
class Checks {
public:
    void fail(const QString& what) { faults_ << what; }
    bool ok() const { return faults_.isEmpty(); }
    // The prefix is repeated on each line, so a message still names its invoice when several are
    // listed together.
    QString message(const QString& prefix) const {
        QStringList lines;
        for (const QString& f : faults_) lines << prefix + f;
        return lines.join(QLatin1Char('\n'));
    }

private:
    QStringList faults_;
};

// Who the party is in the messages: "у продавца", "у покупателя" and so on.
struct Role {
    const char* of;   // "у продавца"
};

// The length of the ИНН decides the kind of party: 12 digits make an entrepreneur, whose name is
// split, and 10 an organization, which must have a КПП. The party is returned even when faults
// were found; the caller relies on `checks` to hold it back.
Party party(const Role& role, const QString& name, const QString& inn, const QString& kpp, const QString& address,
            Checks& checks) {
    Party p;
    const QString who = QString::fromUtf8(role.of);
    p.inn = value(inn);
    p.kpp = value(kpp);
    p.address = value(address);
    p.name = value(name);
    if (p.name.isEmpty()) checks.fail(QStringLiteral("%1 не указано наименование.").arg(who));
    if (p.inn.isEmpty()) {
        checks.fail(QStringLiteral("%1 не указан ИНН: нужны 10 цифр для организации или 12 для индивидуального предпринимателя.").arg(who));
    } else if (matches(p.inn, "[0-9]{12}")) {
        p.entrepreneur = true;
        // One of the first two digits must not be zero: "01" and "10" pass, "00" does not. Testing
        // this apart from the length gives a message about the digits.
        if (!matches(p.inn, "([0-9][1-9]|[1-9][0-9])[0-9]{10}"))
            checks.fail(QStringLiteral("%1 неверный ИНН «%2»: первые две цифры не могут быть «00».").arg(who, p.inn));
        p.kpp.clear();  // an entrepreneur has no КПП
        // An empty name was reported above; splitting it would add a second message for the same
        // gap.
        if (!p.name.isEmpty()) {
            const auto person = splitPersonName(entrepreneurName(p.name));
            if (person) p.person = *person;
            else
                checks.fail(QStringLiteral("%1 (индивидуального предпринимателя) в наименовании «%2» нужны фамилия и имя.").arg(who, p.name));
        }
    } else if (matches(p.inn, "([0-9][1-9]|[1-9][0-9])[0-9]{8}")) {
        if (p.kpp.isEmpty())
            checks.fail(QStringLiteral("%1 не указан КПП: у организации нужны 9 знаков.").arg(who));
        else if (!matches(p.kpp, "([0-9][1-9]|[1-9][0-9])[0-9]{2}[0-9A-Z]{2}[0-9]{3}"))
            checks.fail(QStringLiteral("%1 неверный КПП «%2»: нужны 9 знаков (четыре цифры, две цифры или заглавные латинские буквы, три цифры).").arg(who, p.kpp));
    } else {
        checks.fail(QStringLiteral("%1 неверный ИНН «%2»: нужны 10 цифр для организации или 12 для индивидуального предпринимателя.").arg(who, p.inn));
    }
    if (p.address.isEmpty()) checks.fail(QStringLiteral("%1 не указан адрес.").arg(who));
    return p;
}

// Letter case and runs of blanks do not count: " a  b" equals "A B".
bool sameName(const QString& a, const QString& b) {
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

// An empty sum means an earlier overflow and stays empty, so the caller needs to test each total
// only once, after the last line.
std::optional<Decimal> add(const std::optional<Decimal>& sum, const Decimal& v) {
    if (!sum) return std::nullopt;
    return *sum + v;
}

void checkLength(Checks& checks, const QString& text, int max, const QString& what) {
    if (text.size() > max) checks.fail(QStringLiteral("%1 длиннее %2 знаков.").arg(what).arg(max));
}

// Fills one line of the document. An unknown rate or an overflowing subtraction ends it early,
// since the amounts depend on both; a fault is recorded by then, so the short line only keeps the
// numbering going.
Line line(int number, const invoice::InvoiceLine& in, bool advance, Checks& checks) {
    Line l;
    l.number = number;
    const QString at = QStringLiteral("в строке %1 ").arg(number);
    l.name = value(in.tovar);
    if (l.name.isEmpty()) checks.fail(at + QStringLiteral("не указано наименование товара (работы, услуги)."));
    checkLength(checks, l.name, 2000, at + QStringLiteral("наименование товара"));

    const auto form = rateForm(in.stnds);
    if (!form) {
        checks.fail(at + QStringLiteral("ставка НДС «%1» не из ставок файла: нужна одна из 0%, 5%, 7%, 10%, 18%, 20%, 22%, "
                                        "5/105, 7/107, 10/110, 18/118, 20/120, 22/122 или «без НДС».").arg(in.stnds.trimmed()));
        return l;
    }
    l.rate = form->value;
    const bool included = form->kind == law::Rate::Kind::Included;
    // An exempt line leaves the amount empty, which is different from zero: a 0% line still
    // carries its amount.
    if (form->kind != law::Rate::Kind::Exempt) l.vat = in.sumnalog;
    // With the rate included in the cost, the cost is the value with VAT and the value
    // without it is the cost less its VAT.
    l.withVat = included ? in.stoim : in.stoimnds;
    const auto without = included ? in.stoim - in.sumnalog : std::optional<Decimal>(in.stoim);
    if (!without) {
        checks.fail(at + QStringLiteral("стоимость без налога не помещается в число."));
        return l;
    }
    if (l.vat && l.vat->isNegative()) checks.fail(at + QStringLiteral("сумма НДС меньше нуля: нужна сумма не меньше 0."));
    if (l.withVat.isNegative()) checks.fail(at + QStringLiteral("стоимость с налогом меньше нуля: нужна сумма не меньше 0."));
    if (!in.akciz.isZero()) l.excise = in.akciz;

    // An advance invoice leaves the quantity, price, unit and value without VAT empty, so their
    // checks are skipped too.
    if (!advance) {
        l.withoutVat = *without;
        if (without->isNegative()) checks.fail(at + QStringLiteral("стоимость без налога меньше нуля: нужна сумма не меньше 0."));
        l.unit = value(in.edizm);
        checkLength(checks, l.unit, 255, at + QStringLiteral("единица измерения"));
        if (in.kolvo.isNegative()) checks.fail(at + QStringLiteral("количество меньше нуля: нужно число больше 0."));
        // A zero quantity is allowed and means none is given: the price and the unit's code are
        // then left out, while the unit's name above is kept. A negative one has already been
        // reported.
        if (!in.kolvo.isZero() && !in.kolvo.isNegative()) {
            l.quantity = in.kolvo;
            l.price = in.cena;
            if (in.cena.isZero() || in.cena.isNegative())
                checks.fail(at + QStringLiteral("при количестве не указана цена: нужна цена больше 0."));
            // The unit's code needs a quantity beside it.
            l.okei = value(in.kod1);
            if (!l.okei.isEmpty() && !matches(l.okei, "[0-9]{3,4}"))
                checks.fail(at + QStringLiteral("неверный код единицы измерения «%1»: нужны 3 или 4 цифры по ОКЕИ.").arg(l.okei));
            if (!l.okei.isEmpty() && l.unit.isEmpty())
                checks.fail(at + QStringLiteral("при коде единицы измерения не указано ее наименование."));
        }
    }
    // The origin of the goods is taken for advance invoices as well. A name without a code is
    // accepted, a code without a name is not.
    l.countryCode = value(in.kod2);
    l.countryName = value(in.strana);
    l.declaration = value(in.nomtam);
    if (!l.countryCode.isEmpty() && !matches(l.countryCode, "[0-9]{3}"))
        checks.fail(at + QStringLiteral("неверный код страны происхождения «%1»: нужны 3 цифры по ОКСМ.").arg(l.countryCode));
    if (!l.countryCode.isEmpty() && l.countryName.isEmpty())
        checks.fail(at + QStringLiteral("при коде страны происхождения не указано ее краткое наименование."));
    checkLength(checks, l.countryName, 255, at + QStringLiteral("наименование страны"));
    checkLength(checks, l.declaration, 29, at + QStringLiteral("номер таможенной декларации"));
    return l;
}

// An empty result has two meanings: no name was given, which is not reported here, or the name
// could not be split, which is. The caller tells them apart by looking at the name again.
std::optional<Signer> signer(const QString& name, const QString& position, const QString& who, Checks& checks) {
    const QString text = value(name);
    if (text.isEmpty()) return std::nullopt;
    const auto person = splitPersonName(text);
    if (!person) {
        checks.fail(QStringLiteral("%1 «%2» не разделяется на фамилию и имя: нужны фамилия и имя (или фамилия и инициалы).").arg(who, text));
        return std::nullopt;
    }
    // The limit applies to each part by itself, not to the full name.
    for (const QString& part : {person->surname, person->name, person->patronymic})
        checkLength(checks, part, 60, who + QStringLiteral(": часть имени"));
    return Signer{position, *person};
}

}  // namespace

QString invoicePrefix(const Decimal& nomer) { return QStringLiteral("Счет-фактура № %1: ").arg(nomer.toQString()); }

// The order matters in places: the number and date are set before the shipment document copies
// them, and the seller before the signers, whose position depends on the seller's kind.
data::Result<Document> buildDocument(const InvoiceSource& source, const QDateTime& formed) {
    const invoice::InvoiceHeader& h = source.header;
    Checks checks;
    Document d;
    d.program = QStringLiteral("invoice-journal %1").arg(QLatin1String(app_version::kVersion));
    d.formedOn = formed.date();
    d.formedAt = formed.time();
    d.number = h.nomer.toQString();
    d.date = h.dats;
    if (!d.date.isValid()) checks.fail(QStringLiteral("не указана дата счета-фактуры."));

    const QString correction = value(h.nomer1);
    if (!correction.isEmpty()) {
        // Leading zeros are accepted, so "007" becomes 7; "0" and "1000" are refused. The pattern
        // keeps toInt() within range.
        if (!matches(correction, "0*[1-9][0-9]{0,2}"))
            checks.fail(QStringLiteral("неверный номер исправления «%1»: нужно целое число от 1 до 999.").arg(correction));
        else
            d.correction = correction.toInt();
        // Checked even when the number is wrong, so that both faults appear in the same message.
        d.correctionDate = h.dats1;
        if (!h.dats1.isValid()) checks.fail(QStringLiteral("не указана дата исправления."));
    }

    d.seller = party({"у продавца"}, h.postav, h.innpost, h.kpppost, h.adpost, checks);
    const QString consignor = value(h.grusoot);
    if (!consignor.isEmpty()) {
        // The consignor counts as the seller when the names agree and its address is blank or the
        // same. The same name at another address is written as a separate party.
        if (sameName(consignor, h.postav) && (value(h.adgrusoot).isEmpty() || sameName(h.adgrusoot, h.adpost))) {
            d.consignorIsSeller = true;
        } else {
            // With no directory record the numbers are empty, and party() then reports the missing
            // ИНН.
            const PartyNumbers n = source.consignor.value_or(PartyNumbers{});
            d.consignor = party({"у грузоотправителя"}, consignor, n.inn, n.kpp, h.adgrusoot, checks);
        }
    }
    const QString consignee = value(h.grusopol);
    if (!consignee.isEmpty()) {
        PartyNumbers n = source.consignee.value_or(PartyNumbers{});
        // A consignee named like the buyer borrows the buyer's numbers when the directory gives no
        // ИНН. Both are replaced together, so an ИНН is never paired with a КПП from another
        // record.
        if (sameName(consignee, h.pokup) && value(n.inn).isEmpty()) n = PartyNumbers{h.innpokup, h.kpppokup};
        d.consignee = party({"у грузополучателя"}, consignee, n.inn, n.kpp, h.adgrusopol, checks);
    }
    d.paymentNumber = value(h.kdok);
    d.paymentDate = h.datkdok;
    checkLength(checks, d.paymentNumber, 30, QStringLiteral("номер платежно-расчетного документа"));
    d.advance = h.avans;
    if (!d.advance) {
        d.shipmentName = QStringLiteral("Счет-фактура");
        d.shipmentNumber = d.number;
        d.shipmentDate = d.date;
    }
    d.buyer = party({"у покупателя"}, h.pokup, h.innpokup, h.kpppokup, h.adpokup, checks);
    d.currencyCode = value(h.valkod);
    // The default is set before the pattern check, so an empty code becomes 643 and passes.
    if (d.currencyCode.isEmpty()) d.currencyCode = QStringLiteral("643");
    d.currencyName = value(h.valnam);
    if (d.currencyName.isEmpty()) d.currencyName = QStringLiteral("Российский рубль");
    if (!matches(d.currencyCode, "[0-9]{3}"))
        checks.fail(QStringLiteral("неверный код валюты «%1»: нужны 3 цифры по ОКВ.").arg(d.currencyCode));
    checkLength(checks, d.currencyName, 100, QStringLiteral("наименование валюты"));

    if (source.lines.empty()) checks.fail(QStringLiteral("нет ни одной строки товаров (работ, услуг)."));
    // The totals start at zero, not empty, because add() treats an empty sum as an overflow.
    std::optional<Decimal> without = Decimal(0, 2), with = Decimal(0, 2), vat = Decimal(0, 2);
    // Separates an invoice whose lines are all exempt, which gets no VAT total, from one whose VAT
    // adds up to zero.
    bool anyVat = false;
    int number = 0;
    for (const invoice::InvoiceLine& in : source.lines) {
        Line l = line(++number, in, d.advance, checks);
        // Lines of an advance invoice have no such value; the sum then stays zero and is not
        // copied to the document below.
        if (l.withoutVat) without = add(without, *l.withoutVat);
        with = add(with, l.withVat);
        if (l.vat) {
            anyVat = true;
            vat = add(vat, *l.vat);
        }
        d.lines.push_back(std::move(l));
    }
    if (!without || !with || !vat) checks.fail(QStringLiteral("итоги строк не помещаются в число."));
    if (!d.advance) d.totalWithoutVat = without;
    // The fallback only gives the field a value: an overflow has been recorded above and the
    // document will not be returned.
    d.totalWithVat = with.value_or(Decimal());
    if (anyVat) d.totalVat = vat;

    const bool entrepreneur = d.seller.entrepreneur;
    // The first signer is required. When signer() returns nothing, only a blank name is reported
    // here, since a name that cannot be split has already added its own message.
    if (auto s = signer(h.dir, entrepreneur ? QStringLiteral("Индивидуальный предприниматель") : QStringLiteral("Руководитель организации"),
                        QStringLiteral("имя руководителя"), checks))
        d.signers.push_back(*s);
    else if (value(h.dir).isEmpty())
        checks.fail(QStringLiteral("не указан руководитель, который подписывает файл: нужны его фамилия и имя."));
    // The accountant is optional: a blank name adds neither a signer nor a fault.
    if (auto s = signer(h.bux, QStringLiteral("Главный бухгалтер"), QStringLiteral("имя главного бухгалтера"), checks))
        d.signers.push_back(*s);

    // The one place where the collected faults turn into a failure; a check added after it would
    // have no effect.
    if (!checks.ok()) return data::Status::failure(checks.message(invoicePrefix(h.nomer)));
    return d;
}

}  // namespace einvoice
