// The XML files of a period of 20 000 invoices (two lines each): the program's way, from
// the tables to each invoice's checked document to its windows-1251 file
// (einvoice::writePeriodFiles), against a plain streaming writer (QXmlStreamWriter, UTF-8)
// writing the same elements and attributes of the same documents into files, in the same run. The target: at most twice the plain
// writer's time. A summary is printed at the end.
//
//   bench_einvoice [benchmark options]
#include "einvoice/invoice_files.h"
#include "einvoice/invoice_mapping.h"
#include "data/database.h"
#include "data/table.h"
#include "data/table_lease.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kInvoices = 20000;
constexpr double kTarget = 2.0;

using Clock = std::chrono::steady_clock;
// One fixed moment given to both sides, so the program's documents and the plain writer's carry
// the same date and time of formation.
const QDateTime kFormed(QDate(2026, 3, 2), QTime(9, 0, 0));

// The parse result is used unchecked, so pass only literals that are valid decimal numbers.
data::Decimal money(const char* text) { return *data::Decimal::parse(std::string_view(text)); }

// Makes the invoices in memory for both benchmarks: one stores them in tables, the other builds
// documents from them directly. Only the number, the date, the buyer's name and the payment
// reference differ between invoices, which keeps the amount of work per file nearly equal.
std::vector<einvoice::InvoiceSource> sources() {
    std::vector<einvoice::InvoiceSource> all;
    all.reserve(kInvoices);
    for (int i = 1; i <= kInvoices; ++i) {
        einvoice::InvoiceSource s;
        invoice::InvoiceHeader& h = s.header;
        h.nomer = data::Decimal::fromInt(i);
        // The remainder keeps the dates within 2026: invoice 1 gets 2 January, 364 gets 31
        // December and 365 gets 1 January again. The period asked for in BM_ProgramFiles covers
        // that whole year.
        h.dats = QDate(2026, 1, 1).addDays(i % 365);
        // The quotes and the ampersand make both writers escape characters in an attribute; the
        // angle brackets in the first line's name below do the same.
        h.postav = QStringLiteral("ООО \"Продавец & сын\"");
        h.adpost = QStringLiteral("г. Москва, ул. Примерная, д. 1");
        h.innpost = QStringLiteral("7701234560");
        h.kpppost = QStringLiteral("770101001");
        h.dir = QStringLiteral("Иванов Иван Иванович");
        h.bux = QStringLiteral("Петрова А.Б.");
        // The consignor equals the seller, which is what lets plainFile write a fixed text in
        // place of a consignor's name and address.
        h.grusoot = h.postav;
        h.pokup = QStringLiteral("АО «Покупатель» №%1").arg(i);
        h.adpokup = QStringLiteral("Московская обл., г. Химки, ул. Тестовая, д. 2");
        h.innpokup = QStringLiteral("5009876546");
        h.kpppokup = QStringLiteral("500101001");
        h.grusopol = h.pokup;
        h.adgrusopol = h.adpokup;
        h.kdok = QStringLiteral("п/п %1").arg(i);
        h.datkdok = h.dats;
        h.valkod = QStringLiteral("643");
        h.valnam = QStringLiteral("российский рубль");
        // The values go by position, so their order must follow the members of the line structure.
        // The sums agree: 2 * 1000.00 = 2000.00, 22 % of it is 440.00, together 2440.00.
        s.lines.push_back({QStringLiteral("Товар <А>"), QStringLiteral("796"), QStringLiteral("шт"), money("2"), money("1000.00"),
                           money("2000.00"), money("0"), QStringLiteral("22.00"), money("440.00"), money("2440.00"),
                           QString(), QString(), QString()});
        // The only one of the two lines with a country and a declaration number, so each file
        // takes both paths through the line loop of plainFile. Here 3 * 100.00 = 300.00, plus 10 %
        // gives 330.00.
        s.lines.push_back({QStringLiteral("Книга"), QStringLiteral("796"), QStringLiteral("шт"), money("3"), money("100.00"),
                           money("300.00"), money("0"), QStringLiteral("10.00"), money("30.00"), money("330.00"),
                           QStringLiteral("156"), QStringLiteral("КИТАЙ"), QStringLiteral("10702070/010126/0001234")});
        all.push_back(std::move(s));
    }
    return all;
}

// Brings a sum to two decimals before it becomes text, so that the money attributes have one form.
QString m(const data::Decimal& d) { return d.rescaled(2).toQString(); }

// The same elements and attributes as the program writes, streamed as they come.
void plainFile(const einvoice::Document& d, const QString& path) {
    QFile file(path);
    // Gives up at once, since a time that leaves out some files could not be compared.
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    // Automatic formatting stays off, as it is by default, so no time or bytes go into
    // indentation.
    QXmlStreamWriter w(&file);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Файл"));
    w.writeAttribute(QStringLiteral("ИдФайл"), d.fileId);
    w.writeAttribute(QStringLiteral("ВерсФорм"), QStringLiteral("5.03"));
    w.writeAttribute(QStringLiteral("ВерсПрог"), d.program);
    w.writeStartElement(QStringLiteral("Документ"));
    w.writeAttribute(QStringLiteral("КНД"), QStringLiteral("1115131"));
    w.writeAttribute(QStringLiteral("Функция"), QStringLiteral("СЧФ"));
    w.writeAttribute(QStringLiteral("ДатаИнфПр"), d.formedOn.toString(QStringLiteral("dd.MM.yyyy")));
    w.writeAttribute(QStringLiteral("ВремИнфПр"), d.formedAt.toString(QStringLiteral("HH.mm.ss")));
    w.writeStartElement(QStringLiteral("СвСчФакт"));
    w.writeAttribute(QStringLiteral("НомерДок"), d.number);
    w.writeAttribute(QStringLiteral("ДатаДок"), d.date.toString(QStringLiteral("dd.MM.yyyy")));
    // Writes one participant under the given tag. It is used for the seller, the consignee and the
    // buyer, which differ only in the tag and the data.
    const auto party = [&](const QString& tag, const einvoice::Party& p) {
        w.writeStartElement(tag);
        w.writeStartElement(QStringLiteral("ИдСв"));
        // An empty element has no end call of its own: the attributes that follow still belong to
        // it, and the next element or end tag closes it. That is why the end call after the three
        // attributes closes the element around it.
        w.writeEmptyElement(QStringLiteral("СвЮЛУч"));
        w.writeAttribute(QStringLiteral("НаимОрг"), p.name);
        w.writeAttribute(QStringLiteral("ИННЮЛ"), p.inn);
        w.writeAttribute(QStringLiteral("КПП"), p.kpp);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("Адрес"));
        w.writeEmptyElement(QStringLiteral("АдрИнф"));
        w.writeAttribute(QStringLiteral("КодСтр"), QStringLiteral("643"));
        w.writeAttribute(QStringLiteral("НаимСтран"), QStringLiteral("Россия"));
        w.writeAttribute(QStringLiteral("АдрТекст"), p.address);
        w.writeEndElement();
        // Closes the participant's own tag; the end call before it closed the address.
        w.writeEndElement();
    };
    party(QStringLiteral("СвПрод"), d.seller);
    w.writeStartElement(QStringLiteral("ГрузОт"));
    w.writeTextElement(QStringLiteral("ОнЖе"), QStringLiteral("он же"));
    w.writeEndElement();
    // Dereferenced without a test, so each document must have a consignee; sources fills grusopol
    // and its address for every invoice.
    party(QStringLiteral("ГрузПолуч"), *d.consignee);
    w.writeEmptyElement(QStringLiteral("СвПРД"));
    w.writeAttribute(QStringLiteral("НомерПРД"), d.paymentNumber);
    w.writeAttribute(QStringLiteral("ДатаПРД"), d.paymentDate.toString(QStringLiteral("dd.MM.yyyy")));
    w.writeEmptyElement(QStringLiteral("ДокПодтвОтгрНом"));
    w.writeAttribute(QStringLiteral("РеквНаимДок"), d.shipmentName);
    w.writeAttribute(QStringLiteral("РеквНомерДок"), d.shipmentNumber);
    w.writeAttribute(QStringLiteral("РеквДатаДок"), d.shipmentDate.toString(QStringLiteral("dd.MM.yyyy")));
    party(QStringLiteral("СвПокуп"), d.buyer);
    w.writeEmptyElement(QStringLiteral("ДенИзм"));
    w.writeAttribute(QStringLiteral("КодОКВ"), d.currencyCode);
    w.writeAttribute(QStringLiteral("НаимОКВ"), d.currencyName);
    // Ends the invoice heading opened before the participants; the currency element above is an
    // empty one and needs no end call.
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ТаблСчФакт"));
    // The quantity, price, sum without tax and tax of a line are dereferenced directly, so this
    // suits only documents whose lines have them all, as those from sources do.
    for (const einvoice::Line& l : d.lines) {
        w.writeStartElement(QStringLiteral("СведТов"));
        w.writeAttribute(QStringLiteral("НомСтр"), QString::number(l.number));
        w.writeAttribute(QStringLiteral("НаимТов"), l.name);
        w.writeAttribute(QStringLiteral("ОКЕИ_Тов"), l.okei);
        w.writeAttribute(QStringLiteral("НаимЕдИзм"), l.unit);
        w.writeAttribute(QStringLiteral("КолТов"), l.quantity->toQString());
        w.writeAttribute(QStringLiteral("ЦенаТов"), l.price->toQString());
        w.writeAttribute(QStringLiteral("СтТовБезНДС"), m(*l.withoutVat));
        w.writeAttribute(QStringLiteral("НалСт"), l.rate);
        w.writeAttribute(QStringLiteral("СтТовУчНал"), m(l.withVat));
        // Left out as a whole for a line without a country code, so no empty attributes are
        // written.
        if (!l.countryCode.isEmpty()) {
            w.writeEmptyElement(QStringLiteral("СвДТ"));
            w.writeAttribute(QStringLiteral("КодПроисх"), l.countryCode);
            w.writeAttribute(QStringLiteral("НомерДТ"), l.declaration);
            w.writeStartElement(QStringLiteral("ДопСведТов"));
            w.writeTextElement(QStringLiteral("КрНаимСтрПр"), l.countryName);
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("Акциз"));
        w.writeTextElement(QStringLiteral("БезАкциз"), QStringLiteral("без акциза"));
        w.writeEndElement();
        // The outer and the inner element bear the same name. writeTextElement opens and closes
        // the inner one, so the first end call below closes the outer one and the second the line
        // itself.
        w.writeStartElement(QStringLiteral("СумНал"));
        w.writeTextElement(QStringLiteral("СумНал"), m(*l.vat));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("ВсегоОпл"));
    w.writeAttribute(QStringLiteral("СтТовБезНДСВсего"), m(*d.totalWithoutVat));
    w.writeAttribute(QStringLiteral("СтТовУчНалВсего"), m(d.totalWithVat));
    w.writeStartElement(QStringLiteral("СумНалВсего"));
    w.writeTextElement(QStringLiteral("СумНал"), m(*d.totalVat));
    w.writeEndElement();
    w.writeEndElement();
    // Three end calls in a row close the tax total, the totals element and the table, in that
    // order. Dropping one would put the signers inside the table.
    w.writeEndElement();
    for (const einvoice::Signer& s : d.signers) {
        w.writeStartElement(QStringLiteral("Подписант"));
        w.writeAttribute(QStringLiteral("Должн"), s.position);
        w.writeAttribute(QStringLiteral("СпосПодтПолном"), QStringLiteral("1"));
        w.writeEmptyElement(QStringLiteral("ФИО"));
        w.writeAttribute(QStringLiteral("Фамилия"), s.person.surname);
        w.writeAttribute(QStringLiteral("Имя"), s.person.name);
        // Must stay directly after the other name attributes: the empty element takes attributes
        // only until something else is written.
        if (!s.person.patronymic.isEmpty()) w.writeAttribute(QStringLiteral("Отчество"), s.person.patronymic);
        w.writeEndElement();
    }
    // Also closes the two elements still open, the document and the root, which have no end calls
    // of their own.
    w.writeEndDocument();
}

// One time in seconds per iteration, added by the two benchmarks and read by main once all of them
// have run.
std::vector<double> programRuns, plainRuns;

// Stores the invoices in regist and scheta first, outside the timing, then times writePeriodFiles,
// which starts from the tables. The time therefore covers reading and building the documents as
// well as writing the files.
void BM_ProgramFiles(benchmark::State& state) {
    const auto all = sources();
    // Declared before the database and the leases, so on return the leases go first, then the
    // database, and the folder is removed last.
    QTemporaryDir folder;
    auto db = data::Database::open(folder.path());
    if (!db) {
        state.SkipWithError(qPrintable(db.message()));
        return;
    }
    data::TableLease regist = (*db)->table(u"regist");
    data::TableLease scheta = (*db)->table(u"scheta");
    for (const einvoice::InvoiceSource& s : all) {
        const invoice::InvoiceHeader& h = s.header;
        if (!regist->append({{QStringLiteral("nomer"), h.nomer}, {QStringLiteral("dats"), h.dats},
                             {QStringLiteral("postav"), h.postav}, {QStringLiteral("adpost"), h.adpost},
                             {QStringLiteral("innpost"), h.innpost}, {QStringLiteral("kpppost"), h.kpppost},
                             {QStringLiteral("dir"), h.dir}, {QStringLiteral("bux"), h.bux},
                             {QStringLiteral("grusoot"), h.grusoot}, {QStringLiteral("pokup"), h.pokup},
                             {QStringLiteral("adpokup"), h.adpokup}, {QStringLiteral("innpokup"), h.innpokup},
                             {QStringLiteral("kpppokup"), h.kpppokup}, {QStringLiteral("grusopol"), h.grusopol},
                             {QStringLiteral("adgrusopol"), h.adgrusopol}, {QStringLiteral("kdok"), h.kdok},
                             {QStringLiteral("datkdok"), h.datkdok}, {QStringLiteral("valkod"), h.valkod},
                             {QStringLiteral("valnam"), h.valnam}}))
            std::abort();
        // schfakt holds the number of the invoice in regist, which is how the lines find their
        // header.
        for (const invoice::InvoiceLine& l : s.lines)
            if (!scheta->append({{QStringLiteral("schfakt"), h.nomer}, {QStringLiteral("tovar"), l.tovar},
                                 {QStringLiteral("kod1"), l.kod1}, {QStringLiteral("edizm"), l.edizm},
                                 {QStringLiteral("kolvo"), l.kolvo}, {QStringLiteral("cena"), l.cena},
                                 {QStringLiteral("stoim"), l.stoim}, {QStringLiteral("stnds"), l.stnds},
                                 {QStringLiteral("sumnalog"), l.sumnalog}, {QStringLiteral("stoimnds"), l.stoimnds},
                                 {QStringLiteral("kod2"), l.kod2}, {QStringLiteral("strana"), l.strana},
                                 {QStringLiteral("nomtam"), l.nomtam}}))
                std::abort();
    }
    for (auto _ : state) {
        // A new folder for each iteration, so no run overwrites the files of another. Creating it
        // and deleting its 20 000 files lie outside the span measured here, though not outside the
        // library's own timing of the loop, so the two figures differ.
        QTemporaryDir dir;
        const auto t0 = Clock::now();
        auto files = einvoice::writePeriodFiles(*regist, *scheta, nullptr, nullptr, QDate(2026, 1, 1), QDate(2026, 12, 31),
                                                dir.path(), kFormed);
        programRuns.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        // A run counts only if a file was written for every invoice; otherwise the benchmark is
        // marked as failed with the first fault or the error message.
        if (!files || files->written.size() != kInvoices)
            state.SkipWithError(files ? qPrintable(files->faults.value(0)) : qPrintable(files.message()));
    }
}

// Builds all the documents before the loop, so only the writing is timed. The ratio in the summary
// thus sets the program's whole way from the tables against bare output.
void BM_PlainStreamingWriter(benchmark::State& state) {
    const auto all = sources();
    std::vector<einvoice::Document> documents;
    documents.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto d = einvoice::buildDocument(all[i], kFormed);
        // plainFile writes the identifier as an attribute of the root, so each document gets a
        // distinct one, from f0 to f19999.
        d->fileId = QStringLiteral("f%1").arg(i);
        documents.push_back(std::move(*d));
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        const auto t0 = Clock::now();
        for (int i = 0; i < kInvoices; ++i)
            plainFile(documents[std::size_t(i)], dir.filePath(QStringLiteral("f%1.xml").arg(i)));
        // The time includes closing the files, because each QFile goes out of scope inside
        // plainFile.
        plainRuns.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

// The count is fixed because one iteration writes 20 000 files; three runs still let the median
// drop one outlier on either side.
BENCHMARK(BM_ProgramFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainStreamingWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

// Takes a copy, so sorting leaves the caller's order alone. Returns 0 for no runs and the upper of
// the two middle values for an even count: of 1.0, 1.1, 1.2 and 1.3 it gives 1.2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double program = median(programRuns), plain = median(plainRuns);
    // A median is 0 when its benchmark did not run, for instance because a filter left it out. The
    // summary is then skipped, which also avoids a division by zero.
    if (program > 0 && plain > 0)
        std::printf("\n%d invoices' XML files: program %.3f s, plain streaming writer %.3f s, ratio %.2f (target <= %.1f): %s\n",
                    kInvoices, program, plain, program / plain, kTarget, program / plain <= kTarget ? "met" : "NOT met");
    // The verdict is only printed: the exit code is 0 whether the target is met or not.
    return 0;
}
