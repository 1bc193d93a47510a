/*
 * Keeps the field pairs of each directory choice and copies one directory record into a target
 * record by them. A caller takes the mapping for its choice and passes it to applyChoice with two
 * tables. These have to be the ones the mapping names, since applyChoice looks up fields by name
 * and does not compare the tables with the mapping. It moves neither cursor itself, so both must
 * already stand on the wanted records.
 */
#include "directories/choices.h"

namespace directories {

// The mappings are built once, at the first call, and live until the program ends, so callers may
// keep the reference.
const ChoiceMapping& mappingOf(Choice choice) {
    // The seller brings the consignor of the same firm with it, the buyer the consignee.
    static const ChoiceMapping seller{"post",
                                      "regist",
                                      {{"kpostav", "kod"},
                                       {"postav", "namep"},
                                       {"adpost", "adres"},
                                       {"telpost", "telef"},
                                       {"innpost", "inn"},
                                       {"kpppost", "kpp"},
                                       {"dir", "dir"},
                                       {"bux", "bux"},
                                       {"kpost", "knam"},
                                       {"okpo1", "okpo"},
                                       {"kgrusoot", "kod"},
                                       {"grusoot", "namep"},
                                       {"adgrusoot", "adres"}}};
    // The same three pairs close the seller's list. Choosing a consignor after the seller
    // therefore replaces just these fields, and choosing a seller again overwrites them. A change
    // here usually belongs in both lists.
    static const ChoiceMapping consignor{"post", "regist", {{"kgrusoot", "kod"}, {"grusoot", "namep"}, {"adgrusoot", "adres"}}};
    static const ChoiceMapping buyer{"pol",
                                     "regist",
                                     {{"kpokup", "kod"},
                                      {"pokup", "namep"},
                                      {"adpokup", "adres"},
                                      {"telpokup", "telef"},
                                      {"innpokup", "inn"},
                                      {"kpppokup", "kpp"},
                                      {"kgrusopol", "kod"},
                                      {"grusopol", "namep"},
                                      {"adgrusopol", "adres"},
                                      {"okpo2", "okpo"}}};
    // Repeats the consignee pairs of the buyer's list, so a later buyer choice overwrites a
    // separately chosen consignee.
    static const ChoiceMapping consignee{"pol", "regist", {{"kgrusopol", "kod"}, {"grusopol", "namep"}, {"adgrusopol", "adres"}}};
    // The price goes in as it is: the line is recomputed only by its own triggers.
    static const ChoiceMapping goods{"tovar", "scheta", {{"kodtov", "kod"}, {"tovar", "namtovar"}, {"cena", "price"}}};
    static const ChoiceMapping supplement{"dopol", "regist", {{"dopoln", "dopoln"}}};
    switch (choice) {
    case Choice::Seller: return seller;
    case Choice::Consignor: return consignor;
    case Choice::Buyer: return buyer;
    case Choice::Consignee: return consignee;
    case Choice::Goods: return goods;
    case Choice::Supplement: return supplement;
    }
    return seller;
}

data::Status applyChoice(const ChoiceMapping& mapping, const data::Table& directory, data::Table& target) {
    // Tested before anything is read, so a refusal leaves the target as it was. The message speaks
    // of the invoice line for `scheta` and of the invoice for every other target.
    if (target.atEnd()) {
        return data::Status::failure(target.name() == QLatin1String("scheta")
                                         ? QStringLiteral("Нет текущей строки счета-фактуры: выбор никуда не записан.")
                                         : QStringLiteral("Нет текущего счета-фактуры: выбор никуда не записан."));
    }
    // At the directory's end every field reads as its empty value.
    std::vector<std::pair<QString, data::Value>> values;
    // All source values are gathered first and handed over in one call, whose status becomes the
    // result.
    values.reserve(mapping.pairs.size());
    for (const FieldPair& pair : mapping.pairs) {
        values.emplace_back(QLatin1String(pair.target), directory.value(QLatin1String(pair.source)));
    }
    return target.setValues(values);
}

}  // namespace directories
