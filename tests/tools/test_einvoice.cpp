// The electronic invoice: invoices of the tables written as the tax service's XML files,
// each file validated against the schema and read back; the checks that keep a file from
// being written; and the two journal-tool commands.
#include "support/einvoice_file.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

#include "data/table_lease.h"
#include "einvoice/invoice_files.h"

#include <QDir>
#include <QtTest>

using testing_support::Fields;

namespace {

// A fixed moment, so that the cases can name the stamp literally: the file must read back
// 02.03.2026 and 09.05.07. Day, month, hour, minute and second all have one digit here, which puts
// the zero padding under test as well.
const QDateTime kFormed(QDate(2026, 3, 2), QTime(9, 5, 7));

// A plain 2026 invoice of an organization to an organization, with both signers.
Fields baseInvoice(int nomer) {
    // The number has to stay the first entry, because fill() takes it from front() without looking
    // at the field's name. The consignor repeats the seller's name and address, which the first
    // case reads back as "он же"; the consignee has the buyer's name but another address, so it is
    // expected written out in full, with the buyer's ИНН.
    return {{QStringLiteral("nomer"), nomer},
            {QStringLiteral("dats"), QDate(2026, 2, 10)},
            {QStringLiteral("postav"), QStringLiteral("ООО \"Продавец\"")},
            {QStringLiteral("adpost"), QStringLiteral("г. Москва, ул. Примерная, д. 1")},
            {QStringLiteral("innpost"), QStringLiteral("7701234560")},
            {QStringLiteral("kpppost"), QStringLiteral("770101001")},
            {QStringLiteral("dir"), QStringLiteral("Иванов Иван Иванович")},
            {QStringLiteral("bux"), QStringLiteral("Петрова А.Б.")},
            {QStringLiteral("grusoot"), QStringLiteral("ООО \"Продавец\"")},
            {QStringLiteral("adgrusoot"), QStringLiteral("г. Москва, ул. Примерная, д. 1")},
            {QStringLiteral("pokup"), QStringLiteral("АО «Покупатель»")},
            {QStringLiteral("adpokup"), QStringLiteral("Московская обл., г. Химки, ул. Тестовая, д. 2")},
            {QStringLiteral("innpokup"), QStringLiteral("5009876546")},
            {QStringLiteral("kpppokup"), QStringLiteral("500101001")},
            {QStringLiteral("grusopol"), QStringLiteral("АО «Покупатель»")},
            {QStringLiteral("adgrusopol"), QStringLiteral("г. Химки, склад № 3")},
            {QStringLiteral("kdok"), QStringLiteral("п/п 15")},
            {QStringLiteral("datkdok"), QDate(2026, 2, 9)},
            {QStringLiteral("valnam"), QStringLiteral("российский рубль")},
            {QStringLiteral("valkod"), QStringLiteral("643")}};
}

// Lays `changes` over a copy of `base`. A field already there keeps its place and takes the new
// value, and an unknown one goes to the end, so an invoice's number stays in front through any
// number of layers.
Fields withFields(Fields base, const Fields& changes) {
    for (const auto& [name, value] : changes) {
        bool replaced = false;
        // The entries are bound by reference, since the value is written into `base` itself.
        for (auto& [n, v] : base)
            if (n == name) v = value, replaced = true;
        // An added field is seen by the changes that follow it, so a name given twice in `changes`
        // ends up as one entry with the later value, not as two.
        if (!replaced) base.emplace_back(name, value);
    }
    // The parameter is the function's own copy, so the caller's fields, such as the shared
    // kLine22, stay as they were.
    return base;
}

// A line: name, rate, quantity, price, cost, VAT, cost with VAT.
Fields line(const char* tovar, const char* stnds, const char* kolvo, const char* cena, const char* stoim,
            const char* sumnalog, const char* stoimnds, const Fields& more = {}) {
    // Nothing is computed here: cost, VAT and cost with VAT are stored as the caller gives them,
    // so a case has to keep them in step itself. `more` is laid on last, so it can add a field
    // such as akciz or replace one of the defaults, for instance the unit.
    return withFields({{QStringLiteral("tovar"), tovar},
                       {QStringLiteral("edizm"), "шт"},
                       {QStringLiteral("kod1"), "796"},
                       {QStringLiteral("kolvo"), kolvo},
                       {QStringLiteral("cena"), cena},
                       {QStringLiteral("stoim"), stoim},
                       {QStringLiteral("stnds"), stnds},
                       {QStringLiteral("sumnalog"), sumnalog},
                       {QStringLiteral("stoimnds"), stoimnds}},
                      more);
}

// One row of the invoices() test. With `fault` empty the file must be written and agree with
// `expect`; with `fault` set the writer must refuse and `expect` is not looked at.
struct Case {
    // Also a key: invoices() picks out three cases by this text to give them extra treatment, so a
    // case renamed here has to be renamed there too.
    const char* name;
    Fields invoice;                 // changes to the plain invoice
    std::vector<Fields> lines;
    // Zero-based: {1} marks the second of three lines, and the file then numbers the remaining two
    // 1 and 2.
    std::vector<int> deleted;       // indexes of lines marked deleted
    // Values of repeated elements are joined with "|" in the order of the file, so "2|3" means two
    // lines with quantities 2 and 3. For an attribute, "∅" is expected where the element stands
    // without it, and an empty text where the element itself is not there. Keys left out are not
    // compared.
    QMap<QString, QString> expect;  // read back: "Tag@Attr" or "Tag" -> values
    // Compared by containment, so the end of a message may be left out. One text with a line break
    // in it demands that both faults are reported together and in that order, not just the first
    // one found.
    QString fault;                  // a part of the message when no file may be written
};

// The figures agree with each other: 2 × 1000 = 2000 without VAT, 22 % of it is 440, together
// 2440. Cases that are not about the line itself share it.
const Fields kLine22 = line("Товар", "22.00", "2", "1000", "2000", "440", "2440");

// Called once to name the rows and again for each row run, with the index as the only link between
// the calls, so the list must come out the same and in the same order each time.
std::vector<Case> cases() {
    // СумНал lists the VAT of each line and then the total: 440 and 30 give 440.00|30.00|470.00. A
    // line without VAT has БезНДС in its place, so the nine lines of the rate forms give eight
    // amounts and the total 100.00; when no line has VAT, the total becomes БезНДС too. Where the
    // rate is included, 18/118 on a cost of 118 with VAT 18 leaves 100.00 without VAT.
    return {
        {"22 % and 10 %, shipment",
         {},
         {kLine22, line("Книга", "10.00", "3", "100", "300", "30", "330")},
         {},
         {{"СведТов@НалСт", "22%|10%"}, {"СведТов@КолТов", "2|3"}, {"СведТов@ЦенаТов", "1000|100"},
          {"СведТов@СтТовБезНДС", "2000.00|300.00"}, {"СведТов@СтТовУчНал", "2440.00|330.00"},
          {"СведТов@ОКЕИ_Тов", "796|796"}, {"СведТов@НаимЕдИзм", "шт|шт"},
          {"СумНал", "440.00|30.00|470.00"}, {"ВсегоОпл@СтТовБезНДСВсего", "2300.00"},
          {"ВсегоОпл@СтТовУчНалВсего", "2770.00"},
          {"СвСчФакт@НомерДок", "1"}, {"СвСчФакт@ДатаДок", "10.02.2026"},
          {"Документ@ДатаИнфПр", "02.03.2026"}, {"Документ@ВремИнфПр", "09.05.07"},
          {"СвЮЛУч@НаимОрг", "ООО \"Продавец\"|АО «Покупатель»|АО «Покупатель»"},  // seller, consignee, buyer
          {"СвЮЛУч@ИННЮЛ", "7701234560|5009876546|5009876546"},
          {"АдрИнф@АдрТекст", "г. Москва, ул. Примерная, д. 1|г. Химки, склад № 3|Московская обл., г. Химки, ул. Тестовая, д. 2"},
          {"АдрИнф@КодСтр", "643|643|643"},
          {"ОнЖе", "он же"},
          {"СвПРД@НомерПРД", "п/п 15"}, {"СвПРД@ДатаПРД", "09.02.2026"},
          {"ДокПодтвОтгрНом@РеквНомерДок", "1"}, {"ДокПодтвОтгрНом@РеквДатаДок", "10.02.2026"},
          {"ДенИзм@КодОКВ", "643"}, {"ДенИзм@НаимОКВ", "российский рубль"},
          {"Подписант@Должн", "Руководитель организации|Главный бухгалтер"},
          {"ФИО@Фамилия", "Иванов|Петрова"}, {"ФИО@Имя", "Иван|А."}, {"ФИО@Отчество", "Иванович|Б."},
          {"БезАкциз", "без акциза|без акциза"}, {"ИспрДок@НомИспр", ""}, {"ДопСвФХЖ1@СпОбстФСЧФ", ""}},
         {}},
        {"the other rate forms",
         {},
         {line("а", "18.00", "1", "100", "100", "18", "118"), line("б", "18/118", "1", "118", "118", "18", "118"),
          line("в", "20%", "1", "100", "100", "20", "120"), line("г", "22/122", "1", "122", "122", "22", "122"),
          line("д", "5", "1", "100", "100", "5", "105"), line("е", "7/107", "1", "107", "107", "7", "107"),
          line("ж", "10/110", "1", "110", "110", "10", "110"), line("з", "0", "1", "100", "100", "0", "100"),
          line("и", "без НДС", "1", "100", "100", "0", "100")},
         {},
         {{"СведТов@НалСт", "18%|18/118|20%|22/122|5%|7/107|10/110|0%|без НДС"},
          // With the rate included the value without VAT is the cost less its VAT.
          {"СведТов@СтТовБезНДС", "100.00|100.00|100.00|100.00|100.00|100.00|100.00|100.00|100.00"},
          {"СведТов@СтТовУчНал", "118.00|118.00|120.00|122.00|105.00|107.00|110.00|100.00|100.00"},
          {"СумНал", "18.00|18.00|20.00|22.00|5.00|7.00|10.00|0.00|100.00"}, {"БезНДС", "без НДС"},
          {"ВсегоОпл@СтТовБезНДСВсего", "900.00"}, {"ВсегоОпл@СтТовУчНалВсего", "1000.00"}},
         {}},
        {"every line without VAT",
         {},
         {line("а", "без НДС", "1", "100", "100", "0", "100")},
         {},
         {{"БезНДС", "без НДС|без НДС"}, {"СумНал", ""}},
         {}},
        {"advance invoice",
         {{QStringLiteral("avans"), true}},
         {line("Предоплата по договору 5", "22/122", "0", "0", "12200", "2200", "12200")},
         {},
         {{"СведТов@НалСт", "22/122"}, {"СведТов@КолТов", "∅"}, {"СведТов@ЦенаТов", "∅"},
          {"СведТов@СтТовБезНДС", "∅"}, {"СведТов@ОКЕИ_Тов", "∅"}, {"СведТов@СтТовУчНал", "12200.00"},
          {"СумНал", "2200.00|2200.00"}, {"ВсегоОпл@СтТовБезНДСВсего", "∅"}, {"ВсегоОпл@СтТовУчНалВсего", "12200.00"},
          {"ДопСвФХЖ1@СпОбстФСЧФ", "2"}, {"ДокПодтвОтгрНом@РеквНомерДок", ""}},
         {}},
        {"correction, foreign currency, excise",
         {{QStringLiteral("nomer1"), QStringLiteral("2")}, {QStringLiteral("dats1"), QDate(2026, 2, 20)},
          {QStringLiteral("valkod"), QStringLiteral("840")}, {QStringLiteral("valnam"), QStringLiteral("Доллар США")}},
         {line("Вино", "22.00", "10", "50", "500", "110", "610", {{QStringLiteral("akciz"), "12.5"}})},
         {},
         {{"ИспрДок@НомИспр", "2"}, {"ИспрДок@ДатаИспр", "20.02.2026"}, {"ДенИзм@КодОКВ", "840"},
          {"ДенИзм@НаимОКВ", "Доллар США"}, {"СумАкциз", "12.50"}, {"БезАкциз", ""}},
         {}},
        {"country and customs declaration",
         {},
         {line("Телефон", "22.00", "1", "10000", "10000", "2200", "12200",
               {{QStringLiteral("kod2"), "156"}, {QStringLiteral("strana"), "КИТАЙ"},
                {QStringLiteral("nomtam"), "10702070/010126/0001234"}})},
         {},
         {{"СвДТ@КодПроисх", "156"}, {"СвДТ@НомерДТ", "10702070/010126/0001234"}, {"КрНаимСтрПр", "КИТАЙ"}},
         {}},
        {"texts to escape",
         {{QStringLiteral("pokup"), QStringLiteral("ООО \"А&Б\" <опт>")}, {QStringLiteral("grusopol"), QString()}},
         {line("Болт & гайка <М8> \"особые\" «лучшие» 'с шайбой'", "22.00", "1", "10", "10", "2.2", "12.2")},
         {},
         {{"СведТов@НаимТов", "Болт & гайка <М8> \"особые\" «лучшие» 'с шайбой'"},
          {"СвЮЛУч@НаимОрг", "ООО \"Продавец\"|ООО \"А&Б\" <опт>"}, {"ГрузПолуч@КодОКВ", ""}},
         {}},
        {"entrepreneur without КПП, signer by initials",
         {{QStringLiteral("postav"), QStringLiteral("ИП Сидоров Сергей Петрович")},
          {QStringLiteral("grusoot"), QStringLiteral("ИП Сидоров Сергей Петрович")},
          {QStringLiteral("innpost"), QStringLiteral("500100732259")}, {QStringLiteral("kpppost"), QString()},
          {QStringLiteral("dir"), QStringLiteral("С.П. Сидоров")}, {QStringLiteral("bux"), QString()}},
         {kLine22},
         {},
         {{"СвИП@ИННФЛ", "500100732259"}, {"СвИП@КПП", "∅"}, {"ФИО@Фамилия", "Сидоров|Сидоров"},
          {"ФИО@Имя", "Сергей|С."}, {"ФИО@Отчество", "Петрович|П."},
          {"Подписант@Должн", "Индивидуальный предприниматель"}},
         {}},
        {"consignor and consignee of the directories",
         {{QStringLiteral("grusoot"), QStringLiteral("ООО \"Склад\"")}, {QStringLiteral("kgrusoot"), QStringLiteral("С1")},
          {QStringLiteral("adgrusoot"), QStringLiteral("г. Тверь, ул. Складская, 4")},
          {QStringLiteral("grusopol"), QStringLiteral("ООО \"Получатель\"")}, {QStringLiteral("kgrusopol"), QStringLiteral("П2")}},
         {kLine22},
         {},
         {{"ГрузОтпр", ""}, {"СвЮЛУч@ИННЮЛ", "7701234560|6901000011|7702000012|5009876546"},
          {"СвЮЛУч@КПП", "770101001|690101001|770201001|500101001"}, {"ОнЖе", ""}},
         {}},
        {"deleted lines left out",
         {},
         {kLine22, line("Удалённый", "22.00", "5", "100", "500", "110", "610"), line("Книга", "10.00", "3", "100", "300", "30", "330")},
         {1},
         {{"СведТов@НаимТов", "Товар|Книга"}, {"СведТов@НомСтр", "1|2"}, {"ВсегоОпл@СтТовУчНалВсего", "2770.00"}},
         {}},
        // The tables hold windows-1251 only; the name is changed on its way to the file.
        {"a character outside windows-1251",
         {},
         {line("Датчик", "22.00", "1", "10", "10", "2.2", "12.2")},
         {},
         {},
         QStringLiteral("Счет-фактура № 1: в строке 1 в поле «Товар» знак «✓» (U+2713) нельзя записать в кодировке windows-1251.")},
        {"the seller's ИНН missing",
         {{QStringLiteral("innpost"), QString()}},
         {kLine22},
         {},
         {},
         QStringLiteral("Счет-фактура № 1: у продавца не указан ИНН")},
        {"an organization's КПП missing",
         {{QStringLiteral("kpppokup"), QString()}},
         {kLine22},
         {},
         {},
         QStringLiteral("Счет-фактура № 1: у покупателя не указан КПП")},
        {"no signer",
         {{QStringLiteral("dir"), QString()}},
         {kLine22},
         {},
         {},
         QStringLiteral("Счет-фактура № 1: не указан руководитель, который подписывает файл")},
        {"a rate the format lacks, an address missing",
         {{QStringLiteral("adpokup"), QString()}},
         {line("а", "15.00", "1", "100", "100", "15", "115")},
         {},
         {},
         QStringLiteral("Счет-фактура № 1: у покупателя не указан адрес.\n"
                        "Счет-фактура № 1: в строке 1 ставка НДС «15.00» не из ставок файла")},
        {"a consignor of no directory record",
         {{QStringLiteral("grusoot"), QStringLiteral("ООО \"Чужой склад\"")}},
         {kLine22},
         {},
         {},
         QStringLiteral("Счет-фактура № 1: у грузоотправителя не указан ИНН")},
    };
}

// Every file written: valid by the schema, its ИдФайл its own name, its totals the sums of
// its lines.
void checkFile(const QString& path) {
    // The schema comes first, so a malformed file is reported by the validator's own words before
    // any value is compared. A failed check returns from this function only: the test is marked
    // failed, but the caller carries on.
    const QString faults = testing_support::schemaFaults(path);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    const testing_support::EinvoiceFile f = testing_support::readEinvoice(path);
    QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
    // Compared as a whole, so the encoding named in the file is fixed along with the version and
    // the quotes.
    QCOMPARE(f.declaration, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    // The identifier has no extension and follows whatever name the file was given: "счет" for
    // счет.xml, and the long generated name for the files of a period.
    QCOMPARE(f.attr(QStringLiteral("Файл@ИдФайл")) + QStringLiteral(".xml"), QFileInfo(path).fileName());
    QCOMPARE(f.attr(QStringLiteral("Документ@Функция")), QStringLiteral("СЧФ"));
    // The attribute must be absent, not merely empty.
    QCOMPARE(f.attr(QStringLiteral("Документ@НаимДокОпр")), QStringLiteral("∅"));
    double with = 0;
    for (const QString& v : f.attr(QStringLiteral("СведТов@СтТовУчНал")).split(u'|')) with += v.toDouble();
    // QCOMPARE compares doubles with a tolerance, so a sum of decimal fractions does not fail on
    // its last binary digits.
    QCOMPARE(f.attr(QStringLiteral("ВсегоОпл@СтТовУчНалВсего")).toDouble(), with);
    const QString without = f.attr(QStringLiteral("ВсегоОпл@СтТовБезНДСВсего"));
    // An advance invoice has no value without VAT, neither in its lines nor in the total, so there
    // is nothing to add up.
    if (without != QStringLiteral("∅")) {
        double sum = 0;
        // A "∅" among the values would convert to 0 and add nothing to the sum.
        for (const QString& v : f.attr(QStringLiteral("СведТов@СтТовБезНДС")).split(u'|')) sum += v.toDouble();
        QCOMPARE(without.toDouble(), sum);
    }
}

}  // namespace

// invoices() calls the writer directly and covers what goes into a file; tool() runs journal-tool
// as a separate process and covers exit codes, messages and which files appear. Each test works in
// its own temporary folder, filled by fill() beforehand.
class TestEinvoice : public QObject {
    Q_OBJECT

    // Fills the database of `folder` with the invoices and the directory records the
    // consignor and consignee codes name.
    static void fill(const QString& folder, const std::vector<std::pair<Fields, std::vector<Fields>>>& invoices,
                     const std::vector<int>& deleted = {}) {
        // Declared before the leases, so it is destroyed after them. All are gone when fill()
        // returns, which leaves the database closed before the test opens it again or starts the
        // tool on it.
        auto db = testing_support::openDatabase(folder);
        data::TableLease regist = db->table(u"regist");
        data::TableLease scheta = db->table(u"scheta");
        data::TableLease post = db->table(u"post");
        data::TableLease pol = db->table(u"pol");
        // A failure here leaves fill() alone, not the calling test, which then goes on with an
        // unfilled database.
        QVERIFY(regist && scheta && post && pol);
        // The ИНН and КПП of this record and the next occur nowhere else in the data. When a file
        // shows 6901000011 or 7702000012, it can only have come through the codes С1 and П2, as
        // the invoice itself has no such fields for consignor and consignee.
        testing_support::appendRecord(*post, {{QStringLiteral("kod"), "С1"}, {QStringLiteral("namep"), "ООО \"Склад\""},
                                              {QStringLiteral("inn"), "6901000011"}, {QStringLiteral("kpp"), "690101001"}});
        // The address is the one that invoices() gives the consignee in the directory case, so the
        // invoice and the record agree.
        testing_support::appendRecord(*pol, {{QStringLiteral("kod"), "П2"}, {QStringLiteral("namep"), "ООО \"Получатель\""},
                                             {QStringLiteral("adres"), "г. Москва, Складской пр., 7"},
                                             {QStringLiteral("inn"), "7702000012"}, {QStringLiteral("kpp"), "770201001"}});
        for (const auto& [invoice, lines] : invoices) {
            testing_support::appendRecord(*regist, invoice);
            // Taken by position, hence the rule that an invoice's fields begin with its number.
            const data::Value nomer = invoice.front().second;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // schfakt ties the line to its invoice. It is laid on last, so the shared kLine22
                // can serve several invoices, each copy with its own number.
                testing_support::appendRecord(*scheta, withFields(lines[i], {{QStringLiteral("schfakt"), nomer}}));
                // The mark goes to the lease's current record, which has to be the line just
                // appended, so nothing may move the lease in between. The indexes count from the
                // start of each invoice's lines and apply to every invoice in the list.
                if (std::find(deleted.begin(), deleted.end(), int(i)) != deleted.end()) QVERIFY(scheta->markDeleted());
            }
        }
    }

private slots:
    void invoices_data() {
        // The row carries an index because QFETCH needs a type known to Qt's meta-type system,
        // which Case is not made to be.
        QTest::addColumn<int>("index");
        const auto all = cases();
        for (std::size_t i = 0; i < all.size(); ++i) QTest::newRow(all[i].name) << int(i);
    }

    void invoices() {
        QFETCH(int, index);
        // A copy, not a reference: the vector is a temporary and is gone at the end of this
        // statement.
        const Case c = cases()[std::size_t(index)];
        testing_support::TempFolder folder;
        Fields invoice = withFields(baseInvoice(1), c.invoice);
        // `name` is a plain char pointer; the std::string makes this a comparison of the texts
        // instead of the addresses.
        if (c.name == std::string("consignor and consignee of the directories"))
            invoice = withFields(invoice, {{QStringLiteral("adgrusopol"), QStringLiteral("г. Москва, Складской пр., 7")}});
        fill(folder.path(), {{invoice, c.lines}}, c.deleted);

        // Opened afresh, so that the invoice is read from what fill() stored and closed, not from
        // state left in memory.
        auto db = testing_support::openDatabase(folder.path());
        data::TableLease regist = db->table(u"regist");
        data::TableLease scheta = db->table(u"scheta");
        data::TableLease post = db->table(u"post");
        data::TableLease pol = db->table(u"pol");
        // The directories go in as pointers, unlike the two invoice tables. They provide the
        // consignor's and consignee's ИНН and КПП when the invoice has their codes.
        auto source = einvoice::sourceAt(*regist, *scheta, &*post, &*pol, 1);
        QVERIFY2(source, qPrintable(source.message()));
        // Index 0 is the line that the expected message calls "строке 1".
        if (c.name == std::string("a character outside windows-1251"))
            source->lines[0].tovar = QStringLiteral("Датчик ✓ исправен");
        const QString path = folder.file(QStringLiteral("счет.xml"));
        const data::Status written = einvoice::writeInvoiceFile(*source, path, kFormed);
        // A refusal has to show in three ways: a failed status, the expected words, and nothing at
        // the path, not even a partly written file. The return keeps the checks below from reading
        // a file that is not there.
        if (!c.fault.isEmpty()) {
            QVERIFY(!written.ok());
            QVERIFY2(written.message().contains(c.fault), qPrintable(written.message()));
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        QVERIFY2(written.ok(), qPrintable(written.message()));
        // The rules common to every file come before the case's own values, which may name just
        // the few things the case is about.
        checkFile(path);
        const testing_support::EinvoiceFile f = testing_support::readEinvoice(path);
        for (auto it = c.expect.begin(); it != c.expect.end(); ++it) {
            // A key with "@" asks for an attribute, one without it for the element's text:
            // "СвСчФакт@НомерДок" goes to attr(), "СумНал" to text().
            const QString got = it.key().contains(u'@') ? f.attr(it.key()) : f.text(it.key());
            // The message includes the key, since one case compares many values and the two texts
            // alone would not tell which one differed.
            QVERIFY2(got == it.value(), qPrintable(it.key() + QStringLiteral(": ") + got + QStringLiteral(" ≠ ") + it.value()));
        }
        if (c.name == std::string("texts to escape")) {
            // Reading the XML turns the entities back into characters, so the comparison above
            // cannot show how they were written. The raw bytes can, and the markup is plain ASCII
            // in windows-1251 too.
            const QByteArray bytes = testing_support::readFile(path);
            QVERIFY(bytes.contains("&amp;"));
            QVERIFY(bytes.contains("&lt;"));
            QVERIFY(bytes.contains("&quot;"));
        }
    }

    // The commands: one invoice into a file of the user's choice, and a period into a
    // folder, where a failing invoice keeps only its own file unwritten.
    void tool() {
        testing_support::TempFolder folder;
        // Invoices 1 to 3 are dated 10, 11 and 10 February and number 4 is dated 1 March, just
        // past the period asked for below. Number 3 lacks the buyer's ИНН. The February run
        // therefore meets three invoices and may write two files.
        fill(folder.path(),
             {{baseInvoice(1), {kLine22}},
              {withFields(baseInvoice(2), {{QStringLiteral("dats"), QDate(2026, 2, 11)}}), {kLine22}},
              {withFields(baseInvoice(3), {{QStringLiteral("innpokup"), QString()}}), {kLine22}},
              {withFields(baseInvoice(4), {{QStringLiteral("dats"), QDate(2026, 3, 1)}}), {kLine22}}});
        // Cyrillic on purpose: the name has to survive the passage through the command line and
        // become the file's identifier.
        const QString one = folder.file(QStringLiteral("первый.xml"));
        auto run = testing_support::runJournalTool({QStringLiteral("-C"), folder.path(), QStringLiteral("einvoice"),
                                                    QStringLiteral("1"), one});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        checkFile(one);

        run = testing_support::runJournalTool({QStringLiteral("-C"), folder.path(), QStringLiteral("einvoice"),
                                               QStringLiteral("3"), folder.file(QStringLiteral("третий.xml"))});
        // 1 is the exit code for a request that could not be carried out, here an invoice that
        // fails its checks and below an unknown number or a folder that is not there.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Счет-фактура № 3: у покупателя не указан ИНН")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("третий.xml"))));

        run = testing_support::runJournalTool({QStringLiteral("-C"), folder.path(), QStringLiteral("einvoice"),
                                               QStringLiteral("9"), folder.file(QStringLiteral("нет.xml"))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("№ 9 не найден")), qPrintable(run.err));

        const QString out = folder.file(QStringLiteral("февраль"));
        // The folder is made beforehand, as the tool does not create it: the last run of this test
        // expects a refusal for one that does not exist.
        QVERIFY(QDir().mkdir(out));
        run = testing_support::runJournalTool({QStringLiteral("-C"), folder.path(), QStringLiteral("einvoice"),
                                               QStringLiteral("01.02.2026"), QStringLiteral("28.02.2026"), out});
        // The run counts as failed although two files were written, so a caller that looks at the
        // exit code alone still learns that something is left out.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Счет-фактура № 3: у покупателя не указан ИНН")), qPrintable(run.err));
        const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        // The buyer's ИНН and КПП come first, then the seller's: 5009876546 with 500101001,
        // 7701234560 with 770101001. The eight digits and the lower-case hexadecimal groups vary
        // between runs and are checked by shape alone.
        const QRegularExpression rule(QStringLiteral(
            "^ON_NSCHFDOPPR_5009876546500101001_7701234560770101001_\\d{8}_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.xml$"));
        QStringList numbers;
        for (const QString& name : files) {
            QVERIFY2(rule.match(name).hasMatch(), qPrintable(name));
            // Here the identifier inside the file is held against the generated name, beyond the
            // pattern just matched.
            checkFile(QDir(out).filePath(name));
            numbers << testing_support::readEinvoice(QDir(out).filePath(name)).attr(QStringLiteral("СвСчФакт@НомерДок"));
        }
        // The files come sorted by name, and the varying end of the name does not follow the
        // invoice numbers, so the numbers are put in order before they are compared.
        numbers.sort();
        QCOMPARE(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        run = testing_support::runJournalTool({QStringLiteral("-C"), folder.path(), QStringLiteral("einvoice"),
                                               QStringLiteral("01.02.2026"), QStringLiteral("28.02.2026"),
                                               folder.file(QStringLiteral("нет такой папки"))});
        // A missing target folder is an error of the whole run, told by its own message.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("не найдена")), qPrintable(run.err));
    }
};

// Runs under a QCoreApplication, so no display is needed. The private slots are found through the
// meta-object, which is also how invoices_data() is matched to invoices() by its name.
QTEST_GUILESS_MAIN(TestEinvoice)
#include "test_einvoice.moc"
