/*
 * Builds the benchmark data in a fixed order: benchDatabase runs detail::generate once, which
 * creates an empty database, draws pools of texts, writes regist and scheta with writeTable, fills
 * the directories through the store, has the index files written and ends with the table of the
 * earlier installation. One random generator runs through all of it, so adding, removing or moving
 * a draw changes the data drawn after it. Pool positions tie the tables together: position n
 * stands for the same firm, buyer or goods everywhere, and its code is n + 1. Failures travel as
 * exceptions up to prepareBenchDatabase, which turns them into false.
 */
#pragma once
// A large journal database for the benchmarks, generated once per process into a
// temporary folder: 100 000 invoices over six years and 500 000 invoice lines with
// Russian texts, a few hundred directory records, and a 100 000-record invoice table in
// the layout of an earlier installation (DOS code page, other widths, fewer fields) to
// append from. The big tables are written record image by record image straight into
// their files (the store's own encoder makes the bytes), then opened and closed through
// the store once so their index files are written.

#include "data/codepage.h"
#include "data/database.h"
#include "data/dbf_format.h"
#include "data/schema.h"
#include "data/table.h"
#include "settings/new_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

constexpr int kInvoices = 100000;
// Keep this a multiple of kInvoices: the invoice number of a line comes from the whole quotient, 5
// here. With 550 000 lines the quotient would still be 5 and the numbers would run on to 110 000,
// past the last invoice.
constexpr int kLines = 500000;
constexpr int kLegacyInvoices = 100000;

// Both paths lie inside the temporary folder that benchDatabase keeps in a static, so they stay
// usable until the process ends.
struct BenchDatabase {
    QString folder;        // the working folder with journal.dbc and the tables
    QString legacyTable;   // an invoice table of an earlier installation
    std::int64_t databaseBytes = 0;  // all files of the database
    std::int64_t registBytes = 0;    // regist.dbf as generated
    // Wall time of the whole of generate, including the index files and the table of the earlier
    // installation.
    double generationSeconds = 0;
};

namespace detail {

// Throws, so callers need no return after it; prepareBenchDatabase catches the exception and
// prints its text.
inline void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// Turns a failed status of the store into an exception, so generation stops at the first step that
// goes wrong.
inline void check(const data::Status& s) {
    if (!s) fail(s.message());
}

// Record images for one table layout.
class RecordImage {
public:
    // Keeps a reference to the header, not a copy: the header must outlive the image. The blank
    // record is made once and copied for each row.
    explicit RecordImage(const data::DbfHeader& h) : h_(h), blank_(data::dbf::blankRecord(h)), rec_(blank_) {}
    // Needed before every row: the setters overwrite only their own bytes, so a field that the
    // next row leaves out would otherwise keep the previous row's value.
    void reset() { rec_ = blank_; }
    // Looks a field up by name and throws when the layout lacks it. The callers do this once
    // before the rows, through a probe image, so that the row loop works with plain indices.
    int field(const char* name) const {
        const int i = h_.fieldIndex(QString::fromLatin1(name));
        if (i < 0) fail(QStringLiteral("no field %1").arg(QLatin1String(name)));
        return i;
    }
    // Encoded text in the table's code page, cut to the field's width.
    void text(int field, const QByteArray& encoded) {
        const data::Field& f = h_.fields[std::size_t(field)];
        // Copies the shorter of the two lengths and adds no padding; the rest of the field keeps
        // the bytes of the blank record. Writing a field twice in one row with a shorter second
        // text would therefore leave the tail of the first. The cut counts bytes, which suits the
        // single-byte code pages used here.
        std::memcpy(rec_.data() + f.offset, encoded.constData(), std::size_t(std::min<qsizetype>(encoded.size(), f.length)));
    }
    // The value is units divided by ten to the power of scale: 12345 with scale 2 is 123.45.
    // Unlike text, this goes through the store's encoder, and a refused value ends the generation.
    void number(int field, std::int64_t units, int scale) {
        const data::Field& f = h_.fields[std::size_t(field)];
        check(data::dbf::encode(h_, f, data::Value(data::Decimal(units, scale)), rec_.data(), nullptr));
    }
    void date(int field, const QDate& d) {
        const data::Field& f = h_.fields[std::size_t(field)];
        // Copies exactly eight bytes whatever the field's length, so it may be used on date fields
        // only.
        std::memcpy(rec_.data() + f.offset, data::dateToDbf(d).constData(), 8);
    }
    void logical(int field, bool v) { rec_[h_.fields[std::size_t(field)].offset] = v ? 'T' : 'F'; }
    const QByteArray& bytes() const { return rec_; }

private:
    // Supplies the field offsets and lengths; owned by the caller.
    const data::DbfHeader& h_;
    QByteArray blank_;
    // The row being built. Assigning blank_ to it shares the bytes, and the first write after that
    // detaches a copy, so blank_ stays unchanged.
    QByteArray rec_;
};

// Writes a table file: the header image (with the count patched) and the records that
// `fill` makes, in large chunks.
template <typename Fill>
void writeTable(const QString& path, QByteArray header, const data::DbfHeader& h, int count, Fill fill) {
    // The header came from an empty table or from declarations, so the real number of records must
    // be set before it is written. The header is taken by value to let this change stay local.
    data::dbf::patchCount(header.data(), std::uint32_t(count), QDate::currentDate());
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
    out.write(header.constData(), header.size());
    RecordImage image(h);
    std::string chunk;
    // Room for 4096 records while the loop writes out at 4000, so the string does not have to
    // grow, not even for the end byte added after the loop.
    chunk.reserve(std::size_t(h.recordLength) * 4096);
    for (int i = 0; i < count; ++i) {
        image.reset();
        // Called once per row in rising order of i, which keeps the random draws inside fill in a
        // repeatable order.
        fill(image, i);
        chunk.append(image.bytes().constData(), std::size_t(image.bytes().size()));
        if (chunk.size() >= std::size_t(h.recordLength) * 4000) {
            out.write(chunk.data(), std::streamsize(chunk.size()));
            chunk.clear();
        }
    }
    // The DBF end-of-file byte, which follows the last record. It is added even when the chunk has
    // just been emptied, so the final write is never empty.
    chunk.push_back(0x1A);
    out.write(chunk.data(), std::streamsize(chunk.size()));
    // A stream's error state sticks, so this one test also reports a failed open or a failed write
    // of an earlier chunk.
    if (!out) fail(QStringLiteral("cannot write %1").arg(path));
}

// The header of a table file that the store created.
inline QByteArray headerOf(const QString& path, data::DbfHeader* parsed) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(path));
    // Reads the whole file, which is cheap because the table has just been created and holds no
    // records yet.
    const QByteArray all = f.readAll();
    auto h = data::dbf::parseHeader(all, all.size(), QFileInfo(path).fileName());
    if (!h) fail(h.message());
    *parsed = *h;
    // The raw bytes are handed back beside the parsed form: writeTable needs the bytes for the
    // file and the parsed header for the field offsets.
    return all.left(h->headerLength);
}

// Texts to draw from. The sizes matter, since other code indexes the pools by firm or buyer:
// addresses needs at least three more entries than buyers, and people at least three more than
// firms.
struct Pools {
    std::vector<QString> firms, buyers, addresses, people, phones, goods, cities, docs;
};

// Draws the texts in Unicode; generate encodes them later for each code page. The order of the
// loops is part of the result, because each loop takes its numbers from the same generator.
inline Pools makePools(std::mt19937& rng) {
    const char* forms[] = {"ООО", "ЗАО", "ОАО", "АО", "ПАО", "ИП"};
    const char* words[] = {"Ромашка", "Вектор", "Северсталь-Трейд", "Уралхимпласт", "Балтика", "Сибирский лес",
                           "Технопарк", "Агрокомплекс", "Волжская мануфактура", "Стройинвест", "Заря", "Меридиан",
                           "Гранит", "Кедр", "Альфа-Снаб", "Энергомаш", "Приокский хлебозавод", "Тверьдорстрой",
                           "Южный порт", "Ёлочка", "Щит и меч", "Полимер", "Камский кабель", "Фармация",
                           "Торговый дом «Невский»", "Нефтехимсервис", "Лесопромышленная компания", "Медтехника"};
    const char* suffixes[] = {"", "-М", " Плюс", " Групп", "-Центр", " и партнёры", "-2000"};
    const char* surnames[] = {"Иванов", "Петрова", "Сидоренко", "Кузнецов", "Смирнова", "Волков", "Фёдоров",
                              "Морозова", "Лебедев", "Соколов", "Жуков", "Щербакова", "Ёлкин", "Ковальчук"};
    const char* initials[] = {"А. В.", "И. П.", "Е. Н.", "С. С.", "Ю. М.", "О. Г.", "Д. А.", "Т. Ф."};
    const char* cities[] = {"Москва", "Санкт-Петербург", "Екатеринбург", "Нижний Новгород", "Казань", "Самара",
                            "Тверь", "Ярославль", "Владимир", "Новосибирск", "Ростов-на-Дону", "Пермь"};
    const char* streets[] = {"ул. Ленина", "пр-т Мира", "ул. Садовая", "Комсомольский пр-т", "ул. Заводская",
                             "наб. реки Фонтанки", "ул. 8 Марта", "ш. Энтузиастов", "ул. Большая Покровская"};
    const char* goods[] = {"Цемент М500, мешок 50 кг", "Кирпич облицовочный красный", "Бумага офисная А4, 500 л.",
                           "Труба стальная 57x3,5", "Краска фасадная белая, 25 кг", "Кабель ВВГнг 3x2,5",
                           "Доска обрезная 50x150x6000", "Молоко пастеризованное 3,2 %, 1 л", "Услуги по доставке груза",
                           "Ремонт оборудования по договору", "Масло моторное 10W-40, 4 л", "Шкаф металлический архивный"};
    Pools p;
    // Takes the array by reference so that it does not decay to a pointer and std::size still
    // gives its length.
    auto pick = [&](auto& array) { return QString::fromUtf8(array[rng() % std::size(array)]); };
    for (int i = 0; i < 2000; ++i) {
        const QString form = pick(forms);
        // This form is followed by a person's name and initials; the other forms get a quoted
        // company name with a suffix, which may be empty.
        if (form == QLatin1String("ИП"))
            p.buyers.push_back(QStringLiteral("ИП %1 %2").arg(pick(surnames), pick(initials)));
        else
            p.buyers.push_back(QStringLiteral("%1 «%2%3»").arg(form, pick(words), pick(suffixes)));
    }
    for (int i = 0; i < 3; ++i) p.firms.push_back(QStringLiteral("ООО «%1%2»").arg(pick(words), pick(suffixes)));
    // The ranges are fixed by offset plus remainder: 100000 + 0..899999 always gives a six-digit
    // index, and the house number runs from 1 to 150.
    for (int i = 0; i < 3000; ++i)
        p.addresses.push_back(QStringLiteral("%1, г. %2, %3, д. %4, корп. %5, оф. %6")
                                  .arg(100000 + int(rng() % 900000)).arg(pick(cities), pick(streets))
                                  .arg(1 + rng() % 150).arg(1 + rng() % 5).arg(1 + rng() % 400));
    for (int i = 0; i < 300; ++i) p.people.push_back(QStringLiteral("%1 %2").arg(pick(surnames), pick(initials)));
    // Each part has a lowest value that keeps its number of digits: 300 to 899, 100 to 999 and
    // twice 10 to 99. So all the phones have the same length.
    for (int i = 0; i < 500; ++i)
        p.phones.push_back(QStringLiteral("(%1) %2-%3-%4").arg(300 + rng() % 600).arg(100 + rng() % 900).arg(10 + rng() % 90).arg(10 + rng() % 90));
    for (int i = 0; i < 600; ++i)
        p.goods.push_back(QStringLiteral("%1, арт. %2").arg(pick(goods)).arg(10000 + rng() % 90000));
    for (const char* c : cities) p.cities.push_back(QString::fromUtf8(c));
    for (int i = 0; i < 1000; ++i) p.docs.push_back(QStringLiteral("п/п № %1").arg(1 + rng() % 9999));
    return p;
}

// Encodes each distinct text once, so that the rows only copy bytes instead of converting the same
// names again and again. The order is kept, so an index into the pool is valid for the result too.
inline std::vector<QByteArray> encodeAll(const std::vector<QString>& texts, data::Codepage::Id cp) {
    std::vector<QByteArray> out;
    out.reserve(texts.size());
    for (const QString& t : texts) out.push_back(data::Codepage::get(cp).encode(t));
    return out;
}

// Random digits kept as text, because a leading zero is possible and must survive. No check digit
// is worked out.
inline QByteArray digits(std::mt19937& rng, int n) {
    QByteArray s(n, '0');
    for (int i = 0; i < n; ++i) s[i] = char('0' + rng() % 10);
    return s;
}

// Counts the files directly in the folder and does not go into subfolders.
inline std::int64_t folderBytes(const QString& folder) {
    std::int64_t total = 0;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files)) total += fi.size();
    return total;
}

// Everything for the database goes into root/journal and the earlier installation's table into
// root/old, so that the second does not count towards databaseBytes.
inline BenchDatabase generate(const QString& root) {
    QElapsedTimer timer;
    timer.start();
    BenchDatabase out;
    out.folder = root + QStringLiteral("/journal");
    QDir().mkpath(out.folder);
    // Must come before the big tables: their headers are read back from the empty files that this
    // makes.
    check(data::Database::create(out.folder, nullptr, settings::newDatabaseContent()));
    // The fixed seed makes the draws repeat from run to run, so that figures of different runs
    // rest on the same amounts and choices.
    std::mt19937 rng(20130304);
    const Pools pools = makePools(rng);
    using data::Codepage;
    const auto buyers = encodeAll(pools.buyers, Codepage::Cp1251);
    const auto firms = encodeAll(pools.firms, Codepage::Cp1251);
    const auto addresses = encodeAll(pools.addresses, Codepage::Cp1251);
    const auto people = encodeAll(pools.people, Codepage::Cp1251);
    const auto phones = encodeAll(pools.phones, Codepage::Cp1251);
    const auto goods = encodeAll(pools.goods, Codepage::Cp1251);
    const auto docs = encodeAll(pools.docs, Codepage::Cp1251);
    const QByteArray rub = Codepage::get(Codepage::Cp1251).encode(QStringLiteral("российский рубль"));
    const QByteArray unit = Codepage::get(Codepage::Cp1251).encode(QStringLiteral("шт"));
    const QByteArray supplement = Codepage::get(Codepage::Cp1251).encode(QStringLiteral("Доверенность № 15 от 01.03.2013, договор поставки"));
    std::vector<QByteArray> inns, kpps;
    // One pair per buyer, matching the 2000 entries of the buyers pool; the firms use the first
    // three pairs as well.
    for (int i = 0; i < 2000; ++i) inns.push_back(digits(rng, 10)), kpps.push_back(digits(rng, 9));

    const QDate firstDay(2010, 1, 1);
    // 2190 days from the first date to the last.
    const int days = int(firstDay.daysTo(QDate(2015, 12, 31)));
    std::vector<std::int64_t> totals(kInvoices + 1);
    {
        data::DbfHeader h;
        const QString path = out.folder + QStringLiteral("/regist.dbf");
        const QByteArray header = headerOf(path, &h);
        // Serves only to look up the field indices; writeTable makes its own image for the rows.
        RecordImage probe(h);
        const int nomer = probe.field("nomer"), dats = probe.field("dats"), kpostav = probe.field("kpostav"),
                  postav = probe.field("postav"), kpost = probe.field("kpost"), adpost = probe.field("adpost"),
                  telpost = probe.field("telpost"), innpost = probe.field("innpost"), kpppost = probe.field("kpppost"),
                  dir = probe.field("dir"), bux = probe.field("bux"), grusoot = probe.field("grusoot"),
                  adgrusoot = probe.field("adgrusoot"), kpokup = probe.field("kpokup"), pokup = probe.field("pokup"),
                  adpokup = probe.field("adpokup"), telpokup = probe.field("telpokup"), innpokup = probe.field("innpokup"),
                  kpppokup = probe.field("kpppokup"), grusopol = probe.field("grusopol"), adgrusopol = probe.field("adgrusopol"),
                  kdok = probe.field("kdok"), datkdok = probe.field("datkdok"), dopoln = probe.field("dopoln"),
                  valnam = probe.field("valnam"), valkod = probe.field("valkod"), avans = probe.field("avans"),
                  summas = probe.field("summas"), nds = probe.field("nds"), summands = probe.field("summands"),
                  kkll = probe.field("kkll");
        writeTable(path, header, h, kInvoices, [&](RecordImage& r, int i) {
            const int firm = int(rng() % firms.size());
            const int buyer = int(rng() % buyers.size());
            // Spreads the invoices evenly over the period, about 46 a day, with 0 to 4 days added.
            // Invoice 50000 gets day 1095 plus the shift, so 31.12.2012 to 04.01.2013. The shift
            // makes the dates not strictly rising in storage order, and the last ones can fall up
            // to three days into 2016.
            const QDate date = firstDay.addDays(std::int64_t(i) * days / kInvoices + int(rng() % 5));
            const std::int64_t net = 1000 + std::int64_t(rng() % 50000000);  // kopecks
            // 18 % in whole kopecks, rounded half up by adding 50 before the division: 1003 gives
            // 18054 + 50 = 18104, so 181.
            const std::int64_t vat = (net * 18 + 50) / 100;
            totals[std::size_t(i) + 1] = net + vat;
            r.number(nomer, i + 1, 0);
            r.date(dats, date);
            // Codes count from 1 and equal the kod given to the same firm in post further down;
            // the buyer's code pairs with pol in the same way.
            r.text(kpostav, QByteArray::number(firm + 1));
            r.text(postav, firms[std::size_t(firm)]);
            r.text(kpost, firms[std::size_t(firm)]);
            r.text(adpost, addresses[std::size_t(firm)]);
            r.text(telpost, phones[std::size_t(firm)]);
            r.text(innpost, inns[std::size_t(firm)]);
            r.text(kpppost, kpps[std::size_t(firm)]);
            r.text(dir, people[std::size_t(firm)]);
            // Shifted by three, the number of firms, so that no position serves both as a firm's
            // dir and as a bux.
            r.text(bux, people[std::size_t(firm) + 3]);
            r.text(grusoot, firms[std::size_t(firm)]);
            r.text(adgrusoot, addresses[std::size_t(firm)]);
            r.text(kpokup, QByteArray::number(buyer + 1));
            r.text(pokup, buyers[std::size_t(buyer)]);
            // The first three addresses belong to the firms, so buyers start at the fourth. The
            // pol directory uses the same shift, which keeps invoice and directory in agreement.
            r.text(adpokup, addresses[std::size_t(buyer + 3)]);
            // There are only 500 phones for 2000 buyers, so the index wraps round: buyer 1234
            // takes phone 234.
            r.text(telpokup, phones[std::size_t(buyer) % phones.size()]);
            r.text(innpokup, inns[std::size_t(buyer)]);
            r.text(kpppokup, kpps[std::size_t(buyer)]);
            r.text(grusopol, buyers[std::size_t(buyer)]);
            r.text(adgrusopol, addresses[std::size_t(buyer + 3)]);
            r.text(kdok, docs[rng() % docs.size()]);
            r.date(datkdok, date.addDays(-int(rng() % 10)));
            // Six rows out of seven leave the field blank, which works because the image is reset
            // before each row.
            if (i % 7 == 0) r.text(dopoln, supplement);
            r.text(valnam, rub);
            r.text(valkod, "643");
            r.logical(avans, i % 23 == 0);
            r.number(summas, net, 2);
            r.number(nds, vat, 2);
            r.number(summands, net + vat, 2);
            r.logical(kkll, false);
        });
    }
    {
        data::DbfHeader h;
        const QString path = out.folder + QStringLiteral("/scheta.dbf");
        const QByteArray header = headerOf(path, &h);
        RecordImage probe(h);
        const int schfakt = probe.field("schfakt"), tovar = probe.field("tovar"), kodtov = probe.field("kodtov"),
                  edizm = probe.field("edizm"), kod1 = probe.field("kod1"), kolvo = probe.field("kolvo"),
                  cena = probe.field("cena"), stoim = probe.field("stoim"), stnds = probe.field("stnds"),
                  sumnalog = probe.field("sumnalog"), stoimnds = probe.field("stoimnds");
        writeTable(path, header, h, kLines, [&](RecordImage& r, int i) {
            const int g = int(rng() % goods.size());
            const std::int64_t qty = 1 + std::int64_t(rng() % 500);  // whole units
            const std::int64_t price = 100 + std::int64_t(rng() % 1000000);
            // Whole units times kopecks stay whole kopecks, so no rounding is needed here. The
            // largest cost is 500 * 1000099 = 500049500, that is 5 000 495.00.
            const std::int64_t cost = qty * price;
            const std::int64_t vat = (cost * 18 + 50) / 100;
            r.number(schfakt, i / (kLines / kInvoices) + 1, 0);
            r.text(tovar, goods[std::size_t(g)]);
            r.text(kodtov, QByteArray::number(g + 1));
            r.text(edizm, unit);
            r.text(kod1, "796");
            // The quantity is whole but is passed with three decimals: 7 becomes 7000 with scale
            // 3, which is 7.000.
            r.number(kolvo, qty * 1000, 3);
            r.number(cena, price, 2);
            r.number(stoim, cost, 2);
            r.text(stnds, "18.00");
            r.number(sumnalog, vat, 2);
            r.number(stoimnds, cost + vat, 2);
        });
    }
    {
        // The directories, through the store.
        data::Database::Options options;
        options.durability = data::Durability::Flush;
        // The store opens the folder only now, after both big files are complete and closed,
        // because they were written without its knowledge.
        auto db = data::Database::open(out.folder, options);
        if (!db) fail(db.message());
        data::TableLease post = (*db)->table(u"post");
        data::TableLease pol = (*db)->table(u"pol");
        data::TableLease tovar = (*db)->table(u"tovar");
        if (!post || !pol || !tovar) fail(QStringLiteral("cannot open the directories"));
        for (std::size_t i = 0; i < pools.firms.size(); ++i) {
            check(post->append());
            check(post->setValues({{QStringLiteral("kod"), QString::number(i + 1)}, {QStringLiteral("namep"), pools.firms[i]},
                                   {QStringLiteral("adres"), pools.addresses[i]}, {QStringLiteral("dir"), pools.people[i]}}));
        }
        for (std::size_t i = 0; i < pools.buyers.size(); ++i) {
            check(pol->append());
            // The short name is the full name cut to 100 characters; kod and the address shift
            // match what the invoices carry.
            check(pol->setValues({{QStringLiteral("kod"), QString::number(i + 1)}, {QStringLiteral("kname"), pools.buyers[i].left(100)},
                                  {QStringLiteral("namep"), pools.buyers[i]}, {QStringLiteral("adres"), pools.addresses[i + 3]}}));
        }
        for (std::size_t i = 0; i < pools.goods.size(); ++i) {
            check(tovar->append());
            // The price rises by 37 kopecks per record, from 1.00 for the first to 222.63 for the
            // 600th, without using the random generator.
            check(tovar->setValues({{QStringLiteral("kod"), QString::number(i + 1)}, {QStringLiteral("namtovar"), pools.goods[i]},
                                    {QStringLiteral("price"), data::Value(data::Decimal(std::int64_t(100 + i * 37), 2))}}));
        }
        // Opening the big tables and closing them writes their index files (the leases on
        // the directories go first: a held table does not close).
        post.reset();
        pol.reset();
        tovar.reset();
        // The leases are temporaries that end with this condition, so nothing holds the two tables
        // when closeAllTables runs next.
        if (!(*db)->table(u"regist") || !(*db)->table(u"scheta")) fail(QStringLiteral("cannot open regist"));
        check((*db)->closeAllTables());
    }
    {
        // An invoice table of an earlier installation: DOS code page, other widths.
        out.legacyTable = root + QStringLiteral("/old/REGIST.DBF");
        QDir().mkpath(root + QStringLiteral("/old"));
        const std::vector<data::FieldDeclaration> declared = {
            {"nomer", 'N', 8, 0},     {"dats", 'D', 8, 0},      {"postav", 'C', 120, 0}, {"pokup", 'C', 120, 0},
            {"adpokup", 'C', 150, 0}, {"innpokup", 'C', 12, 0}, {"kpppokup", 'C', 9, 0}, {"summas", 'N', 14, 2},
            {"nds", 'N', 14, 2},      {"summands", 'N', 14, 2}, {"avans", 'L', 1, 0},    {"kkll", 'L', 1, 0},
            {"primech", 'C', 60, 0}};
        const data::DbfHeader h = data::dbf::makeHeader(declared, 0, QByteArray(), Codepage::Cp866);
        // The same pools in the same order, only in the other code page, so a buyer's position
        // still leads to the same innpokup and kpppokup as in regist.
        const auto buyers866 = encodeAll(pools.buyers, Codepage::Cp866);
        const auto firms866 = encodeAll(pools.firms, Codepage::Cp866);
        const auto addresses866 = encodeAll(pools.addresses, Codepage::Cp866);
        RecordImage probe(h);
        const int nomer = probe.field("nomer"), dats = probe.field("dats"), postav = probe.field("postav"),
                  pokup = probe.field("pokup"), adpokup = probe.field("adpokup"), innpokup = probe.field("innpokup"),
                  kpppokup = probe.field("kpppokup"), summas = probe.field("summas"), nds = probe.field("nds"),
                  summands = probe.field("summands"), avans = probe.field("avans");
        writeTable(out.legacyTable, data::dbf::buildHeader(h), h, kLegacyInvoices, [&](RecordImage& r, int i) {
            const int buyer = int(rng() % buyers866.size());
            const std::int64_t net = 1000 + std::int64_t(rng() % 50000000);
            const std::int64_t vat = (net * 18 + 50) / 100;
            // Numbers 200000 to 299999, clear of the 1 to 100000 in regist, so that appended
            // records bring no duplicate numbers.
            r.number(nomer, 200000 + i, 0);
            // Sixty invoices a day from 2005 on; the last falls on 25.07.2009, before the first
            // date in regist.
            r.date(dats, QDate(2005, 1, 1).addDays(i / 60));
            r.text(postav, firms866[std::size_t(i) % firms866.size()]);
            r.text(pokup, buyers866[std::size_t(buyer)]);
            r.text(adpokup, addresses866[std::size_t(buyer)]);
            r.text(innpokup, inns[std::size_t(buyer)]);
            r.text(kpppokup, kpps[std::size_t(buyer)]);
            r.number(summas, net, 2);
            r.number(nds, vat, 2);
            r.number(summands, net + vat, 2);
            r.logical(avans, false);
            // Has to follow the date call above: the eight blanks replace all eight digits that it
            // wrote.
            if (i % 50 == 0) r.text(probe.field("dats"), QByteArray("        "));  // an empty date now and then
        });
    }
    // Measured after the block that held the database has ended, so the index files count too.
    out.databaseBytes = folderBytes(out.folder);
    out.registBytes = QFileInfo(out.folder + QStringLiteral("/regist.dbf")).size();
    out.generationSeconds = double(timer.nsecsElapsed()) / 1e9;
    return out;
}

}  // namespace detail

// The database of this process, generated on first use.
inline const BenchDatabase& benchDatabase() {
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/journal-bench-XXXXXX"));
    static const BenchDatabase db = detail::generate(root.path());
    return db;
}

// Generates the database once for a benchmark program; false (with the reason printed)
// when that fails.
inline bool prepareBenchDatabase() {
    try {
        const auto& db = benchDatabase();
        std::fprintf(stderr, "generated %s in %.1f s\n", db.folder.toLocal8Bit().constData(), db.generationSeconds);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "generating the database failed: %s\n", e.what());
        return false;
    }
}

}  // namespace bench
