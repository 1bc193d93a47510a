#pragma once
// The printed invoice forms `fak`, `fak1` and `fak1new`, and the editions of `fak1new` that
// the current-law setting prints (law/form_editions.h): A4 landscape, the header lines,
// the goods table with its column numbers, the total to pay, the amount in words and the
// signatures. A long goods list goes on over further pages with the table head repeated.

#include "invoice/invoice_form.h"
#include "report/report_engine.h"

#include <memory>

namespace invoice {

class InvoicePrintLayout : public report::Layout {
public:
    InvoicePrintLayout(InvoiceLayout kind, InvoiceForm form);
    QString name() const override;
    // "Счет-фактура № 123 от 05.03.2012" (without a date: no "от").
    QString title() const override;
    InvoiceLayout kind() const { return kind_; }
    void paint(QPainter& painter, QPagedPaintDevice& device) const override;

private:
    InvoiceLayout kind_;
    InvoiceForm form_;
};

// The form of the invoice's period (by its date; with `currentLaw`, the current-law
// setting's choice, formLayoutFor).
std::unique_ptr<InvoicePrintLayout> layoutForInvoice(const InvoiceForm& form, bool currentLaw = false);

}  // namespace invoice
