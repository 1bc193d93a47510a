#pragma once
// The editions of the invoice form that the current-law setting prints, each a table of
// what it adds to or changes in the program's form of 24.01.2012 (the 1137 form): the
// annex text, header lines, columns with their numbers, headings and widths, the totals
// caption and the signature texts. A corrected wording is a change of one entry here;
// the drawing is the 1137 form's (src/ui/invoice/invoice_print_layout.cpp).

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace law {

enum class Edition { Ed981, Ed534, Ed1096, Ed2026 };

// The edition of an invoice date: from 01.10.2017 № 981, from 01.07.2021 № 534, from
// 01.10.2024 № 1096, from 01.01.2026 the form with line (5б). Earlier and undated
// invoices have none: they print in the program's forms as without the setting.
std::optional<Edition> editionFor(const QDate& dats);

// What a column of the goods table shows: a field of the line, the line's number, or a
// dash for a value the program does not hold.
enum class LineValue { RowNumber, Tovar, Kod1, Edizm, Kolvo, Cena, Stoim, Akciz, Stnds, Sumnalog, Stoimnds, Kod2, Strana, Nomtam, Dash };

struct FormColumn {
    QString number;   // as printed in the numbering row: "1", "1а", "10а"
    QString group;    // a heading spanning this and the next columns of the same group; empty: none
    QString heading;  // the heading of the column (under the group's, when it has one)
    double widthMm = 0;
    LineValue value = LineValue::Dash;
};

// A change to the 1137 form's goods table.
struct ColumnEdit {
    enum class Kind { Change, Add };
    Kind kind = Kind::Change;
    // Change: the 1137 column changed. Add: the new column goes after this one (after the
    // columns added there before it); no anchor: at the start.
    std::optional<LineValue> column;
    const char* number = nullptr;   // new number; nullptr keeps it
    const char* heading = nullptr;  // new heading; nullptr keeps it
    double widthMm = 0;             // new width; 0 keeps it
    const char* group = nullptr;    // Add: the group heading, if any
    LineValue value = LineValue::Dash;  // Add: what the column shows
};

// A header line the edition adds, after the line of number `after` ("5", "7").
struct HeaderLineAdd {
    const char* after;
    const char* number;
    const char* caption;
};

struct FormEdition {
    Edition edition;
    const char* layoutName;  // "fak981", …
    QDate from;
    const char* annex;        // top right, small
    std::vector<HeaderLineAdd> lines;
    std::vector<ColumnEdit> columns;
    const char* totalsCaption;
    const char* entrepreneur;      // the entrepreneur's signature caption
    const char* registrationHint;  // under the entrepreneur's registration details
    bool note = false;             // the 1137 form's «Примечание» stays
};

const FormEdition& formEdition(Edition edition);

// The goods table of the 1137 form, as data.
std::vector<FormColumn> columns1137();
// The goods table of an edition: the 1137 columns with the edition's changes.
std::vector<FormColumn> columnsOf(const FormEdition& edition);

}  // namespace law
