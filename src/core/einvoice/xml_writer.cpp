/*
 * Builds the exchange file in one pass over the document, appending encoded bytes to a buffer in
 * the order the elements must stand. Writer keeps the buffer, the state of the current start tag,
 * the place named in messages and the faults found; the free functions each write one kind of
 * element through it. A bad character does not stop the pass: it is recorded, and writeXml looks
 * at the faults at the end, returning either the bytes or one failure listing them.
 */
#include "einvoice/xml_writer.h"

#include "data/codepage.h"

#include <QHash>
#include <QStringList>

namespace einvoice {
namespace {

using data::Decimal;

// Money with its two decimals; a quantity or a price as stored, without trailing zeros.
QString money(const Decimal& d) { return d.rescaled(2).toQString(); }
// The check for a point protects whole numbers: "10.500" becomes "10.5" and "5.00" becomes "5",
// but "100" keeps its zeros.
QString plain(const Decimal& d) {
    QString t = d.toQString();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}
// An invalid date gives an empty string, so callers test optional dates before writing them.
QString date(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// A forward-only XML writer that does not check nesting: the caller pairs each open with a close
// of the same tag, and writes attributes straight after open, before a child or text.
class Writer {
public:
    Writer() : cp_(data::Codepage::get(data::Codepage::Cp1251)) {
        out_.reserve(8192);
        // The declared encoding has to agree with the code page chosen for cp_, since the texts
        // are encoded with it.
        out_ += "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
    }

    // Where the texts written next stand, for the messages ("в строке 2", "у покупателя").
    void setPlace(const QString& place) { place_ = place; }

    void open(const char* tag) {
        // The parent's start tag is left unfinished so that attributes can still be added; its
        // first child ends it here.
        if (inStart_) out_ += ">\n";
        out_ += '<';
        name(tag);
        inStart_ = true;
    }
    // An attribute; `label` names the field in a message.
    void attr(const char* attribute, const QString& text, const char* label) {
        out_ += ' ';
        name(attribute);
        out_ += "=\"";
        escaped(text, label);
        out_ += '"';
    }
    void attrIf(const char* attribute, const QString& text, const char* label) {
        if (!text.isEmpty()) attr(attribute, text, label);
    }
    // The end of an element: "/>" when it holds nothing, else its closing tag.
    void close(const char* tag) {
        // Still inside the start tag means no child or text was written. A child's own close or
        // textElement leaves the flag false, so the parent then gets a full closing tag.
        if (inStart_) {
            out_ += "/>\n";
            inStart_ = false;
            return;
        }
        out_ += "</";
        name(tag);
        out_ += ">\n";
    }
    // An element holding only a text.
    void textElement(const char* tag, const QString& text, const char* label) {
        open(tag);
        // Ends the start tag without a line break, so that no blank becomes part of the text.
        out_ += '>';
        inStart_ = false;
        escaped(text, label);
        out_ += "</";
        name(tag);
        out_ += ">\n";
    }

    const QStringList& faults() const { return faults_; }
    // Moves the buffer out, so it is to be called once, after the last element is closed.
    QByteArray bytes() { return std::move(out_); }

private:
    // The element and attribute names are the program's constants, encoded once each.
    void name(const char* utf8) {
        // The key is the pointer, not the characters, so a name must be a literal that lives as
        // long as the program; a reused buffer would bring back the bytes of an earlier name. One
        // table per thread needs no lock.
        static thread_local QHash<const char*, QByteArray> encoded;
        auto it = encoded.find(utf8);
        if (it == encoded.end()) it = encoded.insert(utf8, cp_.encode(QString::fromUtf8(utf8)));
        out_ += *it;
    }

    void escaped(const QString& text, const char* label) {
        QString lost;
        // Encoding comes before escaping: the loop below works on single windows-1251 bytes, and
        // the characters that have no byte there are collected in `lost`.
        const QByteArray bytes = cp_.encode(text, &lost);
        if (!lost.isEmpty()) {
            QStringList named;
            for (QChar c : lost) {
                const QString one = QStringLiteral("«%1» (U+%2)").arg(c).arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
                // A character that occurs several times in the text is named once in the message.
                if (!named.contains(one)) named << one;
            }
            // Surrogate pairs arrive as two halves; the message names them as they are.
            fault(label, QStringLiteral("знак %1 нельзя записать в кодировке windows-1251").arg(named.join(QStringLiteral(", "))));
        }
        for (char ch : bytes) {
            // Cyrillic letters lie above 0x7f and are negative where char is signed; compared as
            // plain char they would pass for control characters below 0x20.
            const auto b = static_cast<unsigned char>(ch);
            switch (ch) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            case '"': out_ += "&quot;"; break;
            // Tab, line feed and carriage return are written as references because an XML parser
            // turns the bare characters into blanks when it reads an attribute.
            case '\t': out_ += "&#9;"; break;
            case '\n': out_ += "&#10;"; break;
            case '\r': out_ += "&#13;"; break;
            default:
                if (b < 0x20 || b == 0x7f) {
                    // The character is left out of the buffer and writing goes on, so later faults
                    // are found too; the recorded fault keeps the buffer from being returned.
                    fault(label, QStringLiteral("управляющий знак с кодом %1 нельзя записать в файл").arg(int(b)));
                } else {
                    out_ += ch;
                }
            }
        }
    }
    // Joins place, field and reason. With the place "в строке 2" and the label "Товар" the message
    // starts "в строке 2 в поле «Товар»"; with no place it starts at "в поле".
    void fault(const char* label, const QString& what) {
        const QString where = place_.isEmpty() ? QString() : place_ + QLatin1Char(' ');
        faults_ << QStringLiteral("%1в поле «%2» %3.").arg(where, QString::fromUtf8(label), what);
    }

    const data::Codepage& cp_;
    QByteArray out_;
    // True from open until the first child, text or close: the start tag still lacks its ">".
    bool inStart_ = false;
    QString place_;
    QStringList faults_;
};

void person(Writer& w, const PersonName& p) {
    w.open("ФИО");
    w.attr("Фамилия", p.surname, "Фамилия");
    w.attr("Имя", p.name, "Имя");
    w.attrIf("Отчество", p.patronymic, "Отчество");
    w.close("ФИО");
}

// Leaves its place set on return, so the caller resets it before writing fields that belong to no
// party.
void party(Writer& w, const char* tag, const Party& p, const QString& place) {
    w.setPlace(place);
    w.open(tag);
    w.open("ИдСв");
    // An entrepreneur is written with the split personal name and no КПП; an organisation with its
    // name as one text and КПП when there is one.
    if (p.entrepreneur) {
        w.open("СвИП");
        w.attr("ИННФЛ", p.inn, "ИНН");
        person(w, p.person);
        w.close("СвИП");
    } else {
        w.open("СвЮЛУч");
        w.attr("НаимОрг", p.name, "Наименование");
        w.attr("ИННЮЛ", p.inn, "ИНН");
        w.attrIf("КПП", p.kpp, "КПП");
        w.close("СвЮЛУч");
    }
    w.close("ИдСв");
    w.open("Адрес");
    w.open("АдрИнф");
    w.attr("КодСтр", QStringLiteral("643"), "Код страны");
    w.attr("НаимСтран", QStringLiteral("Россия"), "Страна");
    w.attr("АдрТекст", p.address, "Адрес");
    w.close("АдрИнф");
    w.close("Адрес");
    w.close(tag);
}

void vat(Writer& w, const char* tag, const std::optional<Decimal>& amount) {
    w.open(tag);
    // No amount and a zero amount differ: an empty optional gives the text "без НДС", while zero
    // is written as the sum 0.00.
    if (amount) w.textElement("СумНал", money(*amount), "Сумма НДС");
    else w.textElement("БезНДС", QStringLiteral("без НДС"), "Сумма НДС");
    w.close(tag);
}

void line(Writer& w, const Line& l) {
    w.setPlace(QStringLiteral("в строке %1").arg(l.number));
    w.open("СведТов");
    w.attr("НомСтр", QString::number(l.number), "Номер строки");
    w.attr("НаимТов", l.name, "Товар");
    w.attrIf("ОКЕИ_Тов", l.okei, "Код единицы измерения");
    w.attrIf("НаимЕдИзм", l.unit, "Единица измерения");
    // An absent quantity, price or cost leaves its attribute out rather than writing zero.
    if (l.quantity) w.attr("КолТов", plain(*l.quantity), "Количество");
    if (l.price) w.attr("ЦенаТов", plain(*l.price), "Цена");
    if (l.withoutVat) w.attr("СтТовБезНДС", money(*l.withoutVat), "Стоимость без налога");
    w.attr("НалСт", l.rate, "Налоговая ставка");
    w.attr("СтТовУчНал", money(l.withVat), "Стоимость с налогом");
    // Either value is enough to open the element; with both empty it would stand without
    // attributes, so it is skipped.
    if (!l.countryCode.isEmpty() || !l.declaration.isEmpty()) {
        w.open("СвДТ");
        w.attrIf("КодПроисх", l.countryCode, "Код страны происхождения");
        w.attrIf("НомерДТ", l.declaration, "Номер таможенной декларации");
        w.close("СвДТ");
    }
    if (!l.countryName.isEmpty()) {
        w.open("ДопСведТов");
        w.textElement("КрНаимСтрПр", l.countryName, "Страна происхождения");
        w.close("ДопСведТов");
    }
    w.open("Акциз");
    if (l.excise) w.textElement("СумАкциз", money(*l.excise), "Акциз");
    else w.textElement("БезАкциз", QStringLiteral("без акциза"), "Акциз");
    w.close("Акциз");
    vat(w, "СумНал", l.vat);
    w.close("СведТов");
}

}  // namespace

// The order of the calls is the order of elements in the file, so moving a block changes the
// document's structure.
data::Result<QByteArray> writeXml(const Document& d, const QString& prefix) {
    Writer w;
    w.open("Файл");
    w.attr("ИдФайл", d.fileId, "Имя файла");
    w.attr("ВерсФорм", QStringLiteral("5.03"), "Версия формата");
    w.attr("ВерсПрог", d.program, "Версия программы");
    w.open("Документ");
    w.attr("КНД", QStringLiteral("1115131"), "КНД");
    w.attr("Функция", QStringLiteral("СЧФ"), "Функция");
    w.attr("ДатаИнфПр", date(d.formedOn), "Дата формирования");
    w.attr("ВремИнфПр", d.formedAt.toString(QStringLiteral("HH.mm.ss")), "Время формирования");

    w.open("СвСчФакт");
    w.attr("НомерДок", d.number, "Номер счета-фактуры");
    w.attr("ДатаДок", date(d.date), "Дата счета-фактуры");
    if (d.correction) {
        w.open("ИспрДок");
        w.attr("НомИспр", QString::number(*d.correction), "Номер исправления");
        w.attr("ДатаИспр", date(d.correctionDate), "Дата исправления");
        w.close("ИспрДок");
    }
    party(w, "СвПрод", d.seller, QStringLiteral("у продавца"));
    // Without the reset, a fault in a field that follows would be blamed on the seller.
    w.setPlace(QString());
    // The flag wins over a filled `consignor`: the short "он же" form is written and that record
    // is not used.
    if (d.consignorIsSeller) {
        w.open("ГрузОт");
        w.textElement("ОнЖе", QStringLiteral("он же"), "Грузоотправитель");
        w.close("ГрузОт");
    } else if (d.consignor) {
        w.open("ГрузОт");
        party(w, "ГрузОтпр", *d.consignor, QStringLiteral("у грузоотправителя"));
        w.close("ГрузОт");
    }
    if (d.consignee) party(w, "ГрузПолуч", *d.consignee, QStringLiteral("у грузополучателя"));
    w.setPlace(QString());
    // A number or a date alone is enough for the element; each is then written only if present.
    if (!d.paymentNumber.isEmpty() || d.paymentDate.isValid()) {
        w.open("СвПРД");
        w.attrIf("НомерПРД", d.paymentNumber, "К платежно-расчетному документу");
        if (d.paymentDate.isValid()) w.attr("ДатаПРД", date(d.paymentDate), "Дата платежно-расчетного документа");
        w.close("СвПРД");
    }
    // The name alone decides: a shipment number or date without it is not written.
    if (!d.shipmentName.isEmpty()) {
        w.open("ДокПодтвОтгрНом");
        w.attr("РеквНаимДок", d.shipmentName, "Документ об отгрузке");
        w.attr("РеквНомерДок", d.shipmentNumber, "Номер документа об отгрузке");
        w.attr("РеквДатаДок", date(d.shipmentDate), "Дата документа об отгрузке");
        w.close("ДокПодтвОтгрНом");
    }
    party(w, "СвПокуп", d.buyer, QStringLiteral("у покупателя"));
    w.setPlace(QString());
    w.open("ДенИзм");
    w.attr("КодОКВ", d.currencyCode, "Код валюты");
    w.attr("НаимОКВ", d.currencyName, "Валюта");
    w.close("ДенИзм");
    if (d.advance) {
        w.open("ДопСвФХЖ1");
        w.attr("СпОбстФСЧФ", QStringLiteral("2"), "Специальные обстоятельства");
        w.close("ДопСвФХЖ1");
    }
    w.close("СвСчФакт");

    w.open("ТаблСчФакт");
    for (const Line& l : d.lines) line(w, l);
    w.setPlace(QString());
    w.open("ВсегоОпл");
    if (d.totalWithoutVat) w.attr("СтТовБезНДСВсего", money(*d.totalWithoutVat), "Всего без налога");
    w.attr("СтТовУчНалВсего", money(d.totalWithVat), "Всего с налогом");
    // The total follows the same rule as a line: an empty `totalVat` is written as "без НДС".
    vat(w, "СумНалВсего", d.totalVat);
    w.close("ВсегоОпл");
    w.close("ТаблСчФакт");

    for (const Signer& s : d.signers) {
        w.setPlace(QStringLiteral("у подписанта"));
        w.open("Подписант");
        w.attrIf("Должн", s.position, "Должность");
        w.attr("СпосПодтПолном", QStringLiteral("1"), "Способ подтверждения полномочий");
        person(w, s.person);
        w.close("Подписант");
    }
    w.close("Документ");
    w.close("Файл");

    // Checked after the whole document is written, so one failure carries the faults of the
    // header, lines and signers together, each on its own line and headed by the prefix.
    if (!w.faults().isEmpty()) {
        QStringList lines;
        for (const QString& f : w.faults()) lines << prefix + f;
        return data::Status::failure(lines.join(QLatin1Char('\n')));
    }
    return w.bytes();
}

}  // namespace einvoice
