// Rendering the printed forms to PDF: a 60-line invoice and a registration journal of
// 5 000 invoices, each as a ratio to rendering one empty page in the same run (the fixed
// cost of a PDF file: the writer, the file, the font). Files go to a temporary folder.

#include "invoice/invoice_print_layout.h"
#include "journal/journal_report_layout.h"
#include "report/report_engine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// With nothing drawn, exporting this layout takes only the time exportPdf spends on a page without
// content, which is what the other figures are divided by.
class EmptyPage : public report::Layout {
public:
    QString name() const override { return QStringLiteral("empty"); }
    void paint(QPainter&, QPagedPaintDevice&) const override {}
};

// The parse result is dereferenced untested, so pass only literals that are well-formed decimals.
data::Decimal money(const char* text) { return *data::Decimal::parse(std::string_view(text)); }

// Only the line table grows with the argument. The header amounts and the sum in words are
// constants chosen for 60 lines: nds 33331.80 is 60 × 555.53.
invoice::InvoiceForm invoiceOf(int lines) {
    invoice::InvoiceForm f;
    f.header.nomer = data::Decimal::fromInt(417);
    f.header.dats = QDate(2012, 3, 5);
    f.header.postav = QStringLiteral("Общество с ограниченной ответственностью «Ромашка»");
    f.header.adpost = QStringLiteral("г. Москва, ул. Лесная, д. 1");
    f.header.pokup = QStringLiteral("Закрытое акционерное общество «Василек»");
    f.header.adpokup = QStringLiteral("г. Тверь, ул. Полевая, д. 9");
    f.header.dir = QStringLiteral("Иванов И.И.");
    f.header.bux = QStringLiteral("Петрова А.А.");
    f.header.nds = money("33331.80");
    f.header.summands = money("218508.00");
    // These repeat header.dats in pieces for the printed date, so change them together with it.
    f.values.nday = 5;
    f.values.nmes = QStringLiteral("марта");
    f.values.nyear = 2012;
    f.values.itog1 = QStringLiteral("Двести восемнадцать тысяч пятьсот восемь рублей 00 копеек");
    for (int i = 1; i <= lines; ++i) {
        invoice::InvoiceLine l;
        l.tovar = QStringLiteral("Насос центробежный консольный модель К-%1 с электродвигателем").arg(i);
        l.kod1 = QStringLiteral("796");
        l.edizm = QStringLiteral("шт");
        // The amounts of a line agree with each other: 2.500 × 1234.50 = 3086.25, 18 % of that
        // rounds to 555.53, and the two add up to 3641.78.
        l.kolvo = money("2.500");
        l.cena = money("1234.50");
        l.stoim = money("3086.25");
        l.stnds = QStringLiteral("18.00");
        l.sumnalog = money("555.53");
        l.stoimnds = money("3641.78");
        l.strana = QStringLiteral("Китай");
        l.nomtam = QStringLiteral("10130010/050312/0001234");
        f.lines.push_back(l);
    }
    return f;
}

journal::JournalReport journalOf(int invoices) {
    journal::JournalReport r;
    r.ddd1 = QDate(2012, 1, 1);
    r.ddd2 = QDate(2012, 12, 31);
    for (int i = 1; i <= invoices; ++i) {
        journal::JournalReportRow row;
        row.nomer = data::Decimal::fromInt(i);
        // 2012 is a leap year, so offsets 0 to 365 keep each date within ddd1 and ddd2. Row 1
        // falls on 2 January, row 366 wraps to 1 January, so the rows are not in date order
        // throughout.
        row.dats = QDate(2012, 1, 1).addDays(i % 366);
        row.pokup = QStringLiteral("ООО «Покупатель номер %1»").arg(i % 300);
        row.innpokup = QStringLiteral("6901234567");
        row.kpppokup = QStringLiteral("690101001");
        row.summands = money("11800.00");
        row.nds = money("1800.00");
        // The totals are built up row by row; 5000 rows add 59000000.00 here and 9000000.00 to
        // iii.
        r.jjj = (r.jjj + row.summands).value();
        r.iii = (r.iii + row.nds).value();
        r.rows.push_back(row);
    }
    return r;
}

// Seconds per export, keyed by the name given to render(). printSummary() looks up the same
// strings, and a misspelt key would silently yield an empty list.
std::map<std::string, std::vector<double>>& figures() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// Created on first use and deleted with its contents when the static is destroyed at exit, so the
// path stays valid for all benchmarks.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The figure name serves as both file name and key, so each iteration writes to the same path. The
// library may call a MinTime benchmark several times while it settles the iteration count, and
// samples from those trial calls are kept too.
void render(benchmark::State& state, const report::Layout& layout, const char* figure) {
    const QString path = folder().filePath(QString::fromLatin1(figure) + QStringLiteral(".pdf"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!report::exportPdf(layout, path).ok()) state.SkipWithError("PDF not written");
        // SetIterationTime expects seconds: 2500000 ns becomes 0.0025.
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        figures()[figure].push_back(seconds);
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void BM_EmptyPage(benchmark::State& state) { render(state, EmptyPage(), "empty page"); }
void BM_EmptyPageAgain(benchmark::State& state) { render(state, EmptyPage(), "empty page, again"); }
void BM_Invoice60Lines(benchmark::State& state) {
    // Built before render() starts its timer, so only the export is measured.
    const auto layout = invoice::layoutForInvoice(invoiceOf(60));
    render(state, *layout, "invoice, 60 lines");
}
void BM_Journal5000(benchmark::State& state) {
    render(state, journal::JournalReportLayout(journalOf(5000)), "journal, 5000 invoices");
}

// Benchmarks run in the order registered, so the empty page is measured before the two forms.
BENCHMARK(BM_EmptyPage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Invoice60Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Journal5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// The baseline again at the end, so that a machine slowed down at the start does not
// flatter the ratios.
BENCHMARK(BM_EmptyPageAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Takes a copy, so sorting leaves the stored samples in their order. An even count gives the upper
// middle value: 1, 2, 3, 4 gives 3. No samples give 0, which the summary reads as not run.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void printSummary() {
    // The lower of the baselines at the start and at the end of the run.
    const double start = median(figures()["empty page"]), end = median(figures()["empty page, again"]);
    // The closing run may have been filtered out, and its 0 must not win the minimum.
    const double baseline = end > 0 ? std::min(start, end) : start;
    // Without a first baseline, the ratios below would divide by zero.
    if (baseline <= 0) return;
    std::printf("\n==== Summary (medians; ratio to rendering one empty page to PDF in this run, %.3f ms,\n"
                "     the lower of its medians at the start %.3f ms and at the end %.3f ms) ====\n",
                baseline * 1e3, start * 1e3, end * 1e3);
    for (const char* name : {"invoice, 60 lines", "journal, 5000 invoices"}) {
        const double m = median(figures()[name]);
        std::printf("  %-28s %10.2f ms  ratio %8.1f\n", name, m * 1e3, m / baseline);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this while QApplication is constructed, so it has to be set first; no display is
    // then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes its own options out of argv, so whatever remains is unknown and ends the program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
