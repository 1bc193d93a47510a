#pragma once
// The printed forms without the windows: an invoice's form, chosen by its date, and the
// registration journal of a period, each written to a PDF file. They need Qt's painting,
// so main() runs them under a QGuiApplication on the offscreen platform; check and dump do
// not need it.

#include <QString>

namespace tool {

// `print NOMER FILE.pdf`: the form of invoice NOMER (not marked deleted). An unknown
// number, a number that is not a whole number, or a file that cannot be written: a Russian
// message and exit 1; 0 only when the file was written.
int runPrint(const QString& workingFolder, const QString& number, const QString& pdfPath);

// `journal FROM TO FILE.pdf`: the registration journal from FROM to TO (both dd.MM.yyyy,
// both days included) in date order, as the journal window lists invoices when it opens.
int runJournal(const QString& workingFolder, const QString& from, const QString& to, const QString& pdfPath);

}  // namespace tool
