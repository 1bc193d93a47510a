/*
 * Holds the later editions of the invoice form as data, picks the one for an invoice date and
 * builds its goods table. editionFor maps the date to an edition, formEdition hands out its entry,
 * and columnsOf applies the entry's column edits, in list order, to a fresh copy of the 1137
 * columns. The entries sit in one static table, built on first use and only read afterwards, so a
 * reference to an entry outlives the call. Columns are found by the value they show, not by their
 * printed number, which an edit may change.
 */
#include "law/form_editions.h"

#include <algorithm>

namespace law {
namespace {

using Kind = ColumnEdit::Kind;
using V = LineValue;

// Builds an edit of a 1137 column. The trailing null group and dash are fillers: columnsOf reads
// neither for a Change, so a column's group and value cannot be altered this way.
ColumnEdit change(V column, const char* number, const char* heading, double width) {
    return {Kind::Change, column, number, heading, width, nullptr, V::Dash};
}
ColumnEdit resize(V column, double width) { return change(column, nullptr, nullptr, width); }
// Builds an edit that inserts a column, at the very start when `after` is std::nullopt. The
// default dash suits columns whose value the program does not hold; only the row number passes a
// value of its own.
ColumnEdit add(std::optional<V> after, const char* number, const char* heading, double width, const char* group = nullptr,
               V value = V::Dash) {
    return {Kind::Add, after, number, heading, width, group, value};
}

// Columns 12 and 12а must both carry this same text, since an equal group is what puts
// neighbouring columns under one heading.
const char kTraceUnit[] = "Количественная единица измерения товара, используемая в целях осуществления прослеживаемости";

// From 01.07.2021 (№ 534): the line's number first, the name 1а, the kind code 1б, the
// traceability columns 11 to 13. The widths fit 19 columns on A4 landscape; columns 13 and
// 14 hold their headings' longest word («прослеживаемости,») in the head's size.
std::vector<ColumnEdit> edits534() {
    // The row number takes over "1", so the name becomes 1а, yet later edits still find it as
    // V::Tovar. Adds with the same anchor end up in the order listed here: 12, 12а, 13. The widths
    // sum to 254.5 mm, leaving room for a further column of 22 mm.
    return {add(std::nullopt, "1", "№ п/п", 6, nullptr, V::RowNumber),
            change(V::Tovar, "1а", nullptr, 28.5),
            add(V::Tovar, "1б", "Код вида товара", 11),
            resize(V::Kod1, 8),
            resize(V::Edizm, 13),
            resize(V::Kolvo, 12),
            resize(V::Cena, 15),
            resize(V::Stoim, 18),
            resize(V::Akciz, 12),
            resize(V::Stnds, 11),
            resize(V::Sumnalog, 16),
            resize(V::Stoimnds, 18),
            resize(V::Kod2, 9),
            resize(V::Strana, 13),
            change(V::Nomtam, nullptr,
                   "Регистрационный номер декларации на товары или регистрационный номер партии товара, "
                   "подлежащего прослеживаемости",
                   23),
            add(V::Nomtam, "12", "код", 8, kTraceUnit),
            add(V::Nomtam, "12а", "условное обозначение", 11, kTraceUnit),
            add(V::Nomtam, "13",
                "Количество товара, подлежащего прослеживаемости, в количественной единице измерения товара, "
                "используемой в целях осуществления прослеживаемости",
                22)};
}

std::vector<ColumnEdit> edits1096() {
    std::vector<ColumnEdit> e = edits534();
    // Appended last, so it lands after 12, 12а and 13, which share its anchor. It brings the table
    // to 19 columns and 276.5 mm.
    e.push_back(add(V::Nomtam, "14",
                    "Стоимость товара, подлежащего прослеживаемости, без налога на добавленную стоимость, в рублях", 22));
    return e;
}

const char kEntrepreneur[] = "Индивидуальный предприниматель или иное уполномоченное лицо";
const char kCertificate[] = "(реквизиты свидетельства о государственной регистрации индивидуального предпринимателя)";
const char kContract[] = "Идентификатор государственного контракта, договора (соглашения)";
// Ed534 and the later editions use this wording; Ed981 keeps the one without «при наличии».
const char kContractSince2021[] = "Идентификатор государственного контракта, договора (соглашения) (при наличии)";
const char kShipment[] = "Документ об отгрузке № п/п ____ № ____ от ____";
const char kAdvances[] =
    "К счету-фактуре (счетам-фактурам), выставленному (выставленным) при получении оплаты, частичной оплаты или иных "
    "платежей в счет предстоящих поставок товаров (выполнения работ, оказания услуг), передачи имущественных прав "
    "№ ____ от ____, исправление № ____ от ____";

const std::vector<FormEdition>& editions() {
    // Keep the entries in ascending order of `from`, because editionFor takes the last one whose
    // date has been reached. Every Edition enumerator needs an entry, because formEdition
    // dereferences its search result directly.
    static const std::vector<FormEdition> all = {
        {Edition::Ed981, "fak981", QDate(2017, 10, 1),
         "Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137 "
         "(в редакции постановления Правительства Российской Федерации от 19 августа 2017 г. № 981)",
         {{"7", "8", kContract}},
         {change(V::Tovar, nullptr, nullptr, 43),
          add(V::Tovar, "1а", "Код вида товара", 12),
          change(V::Nomtam, nullptr, "Регистрационный номер таможенной декларации", 28)},
         "Всего к оплате", kEntrepreneur, kCertificate, true},
        {Edition::Ed534, "fak534", QDate(2021, 7, 1),
         "Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137 "
         "(в редакции постановления Правительства Российской Федерации от 2 апреля 2021 г. № 534)",
         {{"5", "5а", kShipment}, {"7", "8", kContractSince2021}},
         [] {
             std::vector<ColumnEdit> e = edits534();
             // Without column 14 the name and the declaration take its room.
             for (ColumnEdit& c : e) {
                 // The kind test matters: 1б is anchored to V::Tovar and 12, 12а and 13 to
                 // V::Nomtam, so without it they would get these widths too. The name gains 15 mm
                 // and the declaration 7 mm, together the 22 mm of column 14, and the table stays
                 // 276.5 mm wide.
                 if (c.column == V::Tovar && c.kind == Kind::Change) c.widthMm = 43.5;
                 if (c.column == V::Nomtam && c.kind == Kind::Change) c.widthMm = 30;
             }
             return e;
         }(),
         "Всего к оплате (9)", kEntrepreneur, kCertificate, false},
        {Edition::Ed1096, "fak1096", QDate(2024, 10, 1),
         "Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137 "
         "(в редакции постановления Правительства Российской Федерации от 16 августа 2024 г. № 1096)",
         {{"5", "5а", kShipment}, {"7", "8", kContractSince2021}},
         edits1096(),
         "Всего к оплате (9)", kEntrepreneur, kCertificate, false},
        {Edition::Ed2026, "fak2026", QDate(2026, 1, 1),
         "Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137 "
         "(в редакции постановлений Правительства Российской Федерации от 16 августа 2024 г. № 1096 "
         "и от 23 января 2026 г. № 26)",
         {{"5", "5а", kShipment}, {"5а", "5б", kAdvances}, {"7", "8", kContractSince2021}},
         edits1096(),
         "Всего к оплате (9)", kEntrepreneur, "(ОГРНИП и дата присвоения)", false},
    };
    return all;
}

}  // namespace

std::optional<Edition> editionFor(const QDate& dats) {
    if (!dats.isValid()) return std::nullopt;
    std::optional<Edition> found;
    // No early exit: a later entry overrides an earlier one. 15.03.2022 passes the 2017 and 2021
    // dates but not the 2024 one and ends as Ed534; a date before 01.10.2017 passes none and
    // leaves `found` empty.
    for (const FormEdition& e : editions()) {
        if (dats >= e.from) found = e.edition;
    }
    return found;
}

const FormEdition& formEdition(Edition edition) {
    const auto& all = editions();
    return *std::find_if(all.begin(), all.end(), [edition](const FormEdition& e) { return e.edition == edition; });
}

// Each LineValue occurs once in this list, which lets columnsOf use it as the key of a column. The
// list is built anew on each call, so the caller may move from it and edit it.
std::vector<FormColumn> columns1137() {
    const QString unit = QStringLiteral("Единица измерения");
    const QString country = QStringLiteral("Страна происхождения товара");
    return {
        {QStringLiteral("1"), {}, QStringLiteral("Наименование товара (описание выполненных работ, оказанных услуг), имущественного права"), 49, V::Tovar},
        {QStringLiteral("2"), unit, QStringLiteral("код"), 9, V::Kod1},
        {QStringLiteral("2а"), unit, QStringLiteral("условное обозначение (национальное)"), 19, V::Edizm},
        {QStringLiteral("3"), {}, QStringLiteral("Количество (объем)"), 15, V::Kolvo},
        {QStringLiteral("4"), {}, QStringLiteral("Цена (тариф) за единицу измерения"), 19, V::Cena},
        {QStringLiteral("5"), {}, QStringLiteral("Стоимость товаров (работ, услуг), имущественных прав без налога - всего"), 23, V::Stoim},
        {QStringLiteral("6"), {}, QStringLiteral("В том числе сумма акциза"), 17, V::Akciz},
        {QStringLiteral("7"), {}, QStringLiteral("Налоговая ставка"), 14, V::Stnds},
        {QStringLiteral("8"), {}, QStringLiteral("Сумма налога, предъявляемая покупателю"), 21, V::Sumnalog},
        {QStringLiteral("9"), {}, QStringLiteral("Стоимость товаров (работ, услуг), имущественных прав с налогом - всего"), 23, V::Stoimnds},
        {QStringLiteral("10"), country, QStringLiteral("цифровой код"), 12, V::Kod2},
        {QStringLiteral("10а"), country, QStringLiteral("краткое наименование"), 20, V::Strana},
        {QStringLiteral("11"), {}, QStringLiteral("Номер таможенной декларации"), 36, V::Nomtam},
    };
}

std::vector<FormColumn> columnsOf(const FormEdition& edition) {
    struct Placed {
        FormColumn column;
        std::optional<V> anchor;  // an added column: where it was added
        // Sets inserted columns apart: a Change skips them, and they cannot serve as an anchor.
        bool added = false;
    };
    std::vector<Placed> placed;
    for (FormColumn& c : columns1137()) placed.push_back({std::move(c), std::nullopt, false});
    for (const ColumnEdit& e : edition.columns) {
        if (e.kind == Kind::Change) {
            for (Placed& p : placed) {
                // The optional is read unchecked, so a Change must name its column.
                if (p.added || p.column.value != *e.column) continue;
                if (e.number) p.column.number = QString::fromUtf8(e.number);
                if (e.heading) p.column.heading = QString::fromUtf8(e.heading);
                if (e.widthMm > 0) p.column.widthMm = e.widthMm;
            }
            continue;
        }
        // Stays 0 for an add without an anchor, and also if no 1137 column shows the anchor's
        // value. In Ed1096 V::Nomtam is at index 14 once the row number and 1б are in, so 12 goes
        // to 15, and 12а, 13 and 14 step past their predecessors to 16, 17 and 18.
        std::size_t at = 0;
        if (e.column) {
            for (std::size_t i = 0; i < placed.size(); ++i) {
                if (!placed[i].added && placed[i].column.value == *e.column) at = i + 1;
            }
        }
        while (at < placed.size() && placed[at].added && placed[at].anchor == e.column) ++at;
        FormColumn c{QString::fromUtf8(e.number), e.group ? QString::fromUtf8(e.group) : QString(),
                     QString::fromUtf8(e.heading), e.widthMm, e.value};
        // The anchor is stored with the column so that the next add at the same place can step
        // past it.
        placed.insert(placed.begin() + std::ptrdiff_t(at), Placed{std::move(c), e.column, true});
    }
    std::vector<FormColumn> out;
    for (Placed& p : placed) out.push_back(std::move(p.column));
    return out;
}

}  // namespace law
