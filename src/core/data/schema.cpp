/*
 * Builds the journal database's table declarations once, on first use, and hands out that one list
 * by reference. Lookup by name and the check of a file's header both work from it, so a change to
 * a declaration here reaches both. Field names are spelled in lower case while the order tags from
 * the header file are upper case; each order pairs such a tag with the field it sorts by. The
 * check compares a header with a declaration by field name and kind, and stops at the first
 * mismatch.
 */
#include "data/schema.h"

namespace data::schema {
namespace {

constexpr int kName = 200;     // names and addresses
constexpr int kCode = 20;      // codes of directory records
constexpr int kShort = 100;    // short names, people's names
constexpr int kPhone = 50;
constexpr int kInn = 12;
constexpr int kKpp = 9;
constexpr int kBik = 9;
constexpr int kAccount = 20;
constexpr int kOkpo = 10;
constexpr int kOkonh = 10;

// These four helpers fill in name, type letter, length and decimals. The order of the braces is
// the order of FieldDeclaration's members, so 'C' with a length of 20 and 0 decimals is a
// twenty-character text.
FieldDeclaration text(const char* name, int length) { return {name, 'C', length, 0}; }
FieldDeclaration money(const char* name) { return {name, 'N', kMoneyLength, kMoneyDecimals}; }
FieldDeclaration date(const char* name) { return {name, 'D', 8, 0}; }
FieldDeclaration logical(const char* name) { return {name, 'L', 1, 0}; }

std::vector<TableSchema> build() {
    std::vector<TableSchema> t;
    t.push_back({"regist",
                 {{"nomer", 'N', kNumberLength, 0}, date("dats"), text("kpostav", kCode), text("postav", kName),
                  text("kpost", kShort), text("adpost", kName), text("telpost", kPhone), text("innpost", kInn),
                  text("kpppost", kKpp), text("okpo1", kOkpo), text("dir", kShort), text("bux", kShort),
                  text("kgrusoot", kCode), text("grusoot", kName), text("adgrusoot", kName), text("kpokup", kCode),
                  text("pokup", kName), text("adpokup", kName), text("telpokup", kPhone), text("innpokup", kInn),
                  text("kpppokup", kKpp), text("okpo2", kOkpo), text("kgrusopol", kCode), text("grusopol", kName),
                  text("adgrusopol", kName), text("kdok", 50), date("datkdok"), text("dopoln", 240),
                  text("valnam", 50), text("valkod", 3), logical("avans"), money("summas"), money("nds"),
                  money("summands"), text("nomer1", 20), date("dats1"), logical("kkll")},
                 {{regist::kByNumber, "nomer"}, {regist::kByDate, "dats"}, {regist::kBySeller, "postav"}, {regist::kByBuyer, "pokup"}}});
    // schfakt has the type and width of regist's nomer, so a number that fits one fits the other.
    // The empty last braces mean that the table has no orders.
    t.push_back({"scheta",
                 {{"schfakt", 'N', kNumberLength, 0}, text("tovar", kName), text("kodtov", kCode), text("edizm", 20),
                  text("kod1", 4), {"kolvo", 'N', 16, 3}, money("cena"), money("stoim"), money("akciz"),
                  text("stnds", 10), money("sumnalog"), money("stoimnds"), text("strana", 60), text("kod2", 3),
                  text("nomtam", 40)},
                 {}});
    // This list serves post alone. pol spells out its own because it has kname before namep and
    // lacks dir and bux.
    const std::vector<FieldDeclaration> firm = {text("kod", kCode),        text("namep", kName),   text("knam", kShort),
                                         text("nambank", kName),    text("schet", kAccount), text("korschet", kAccount),
                                         text("adres", kName),      text("bik", kBik),       text("inn", kInn),
                                         text("kpp", kKpp),         text("okpo", kOkpo),     text("okonh", kOkonh),
                                         text("telef", kPhone),     text("dir", kShort),     text("bux", kShort)};
    t.push_back({"post", firm, {{post::kByName, "namep"}}});
    t.push_back({"pol",
                 {text("kod", kCode), text("kname", kShort), text("namep", kName), text("nambank", kName),
                  text("schet", kAccount), text("korschet", kAccount), text("adres", kName), text("bik", kBik),
                  text("inn", kInn), text("kpp", kKpp), text("okpo", kOkpo), text("okonh", kOkonh),
                  text("telef", kPhone)},
                 {{pol::kByShortName, "kname"}, {pol::kByName, "namep"}}});
    t.push_back({"tovar", {text("kod", kCode), text("namtovar", kName), money("price")},
                 {{tovar::kByName, "namtovar"}, {tovar::kByCode, "kod"}}});
    t.push_back({"dopol", {text("ndop", kCode), text("dopoln", 240)}, {{dopol::kByCode, "ndop"}, {dopol::kByText, "dopoln"}}});
    t.push_back({"login", {text("userid", 50), text("pwhash", 200), text("password", 50), text("level", 10)}, {}});
    // The empty braces hold the place of the orders, so that the true after them lands in
    // oneRecord.
    t.push_back({"nast", {logical("kl"), logical("kl1"), text("svet", 20)}, {}, true});
    t.push_back({"help", {{"nn", 'M', 4, 0}}, {}, true});
    t.push_back({"arput", {text("put", 254)}, {}, true});
    t.push_back({"arput1", {text("put", 254)}, {}, true});
    t.push_back({"fils", {text("fname", kName), date("fdate")}, {{fils::kByName, "fname"}}});
    return t;
}

}  // namespace

const std::vector<TableSchema>& tables() {
    // A function-local static is built at the first call and lives to the end of the program, so
    // the pointers that find() returns stay valid.
    static const std::vector<TableSchema> all = build();
    return all;
}

// Letter case is ignored, so "REGIST" and "regist" give the same table.
const TableSchema* find(QStringView name) {
    for (const TableSchema& t : tables()) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    }
    return nullptr;
}

// Widths are not compared, and fields that the declaration doesn't name are passed over, so a file
// with extra columns is accepted.
Status checkFields(const TableSchema& table, const DbfHeader& header, const QString& fileName) {
    // F and N are both numbers stored as text and count as one kind: a money field found with type
    // F passes. Other type letters have to match exactly.
    auto kind = [](char t) { return t == 'F' ? 'N' : t; };
    for (const FieldDeclaration& declared : table.fields) {
        const int i = header.fieldIndex(QLatin1String(declared.name));
        if (i < 0)
            return Status::failure(QStringLiteral("%1: нет поля %2, которое нужно программе").arg(fileName, QLatin1String(declared.name)));
        const Field& f = header.fields[std::size_t(i)];
        if (kind(f.type) != kind(declared.type))
            return Status::failure(QStringLiteral("%1: поле %2 имеет тип %3, а программа читает его как тип %4")
                                       .arg(fileName, f.name, QString(QLatin1Char(f.type)), QString(QLatin1Char(declared.type))));
    }
    return {};
}

}  // namespace data::schema
