#pragma once
// The electronic invoice (the tax service's XML file, format 5.03) from the command line.

#include <QString>

namespace tool {

// `einvoice NOMER FILE.xml`: invoice NOMER into FILE.xml (its `ИдФайл` is the file's name
// without ".xml"). A check that fails, an unknown invoice or a file that cannot be written:
// the Russian message and exit 1.
int runEinvoice(const QString& workingFolder, const QString& number, const QString& path);

// `einvoice FROM TO FOLDER`: every invoice of the period into FOLDER, named by the
// format's rule; exit 1 when one of them could not be written (the others are).
int runEinvoicePeriod(const QString& workingFolder, const QString& from, const QString& to, const QString& folder);

}  // namespace tool
