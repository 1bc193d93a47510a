#pragma once
// Typing into the invoice window's line grid as a user does: the editor of a cell opened,
// its text replaced, and the cell left with Tab.

#include "invoice/invoice_window.h"
#include "widgets/grid.h"

#include <QLineEdit>
#include <QtTest>

namespace testing_support {

inline QModelIndex cell(invoice::InvoiceWindow& w, int row, const char* field) {
    return w.lineModel()->index(row, w.lineModel()->columnOf(field));
}

// Types `text` into a cell over what it holds and, unless `leave` is false, leaves it with
// Tab. The test's keyboard has Latin keys only, so other letters are put in as an input
// method does.
inline void typeCell(invoice::InvoiceWindow& w, int row, const char* field, const QString& text, bool leave = true) {
    ui::GridView* grid = w.lines();
    const QModelIndex index = cell(w, row, field);
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    QVERIFY2(editor, field);
    editor->selectAll();
    bool latin = true;
    for (QChar c : text) latin = latin && c.unicode() < 128;
    if (latin) QTest::keyClicks(editor, text);
    else editor->insert(text);
    if (leave) QTest::keyClick(editor, Qt::Key_Tab);
}

}  // namespace testing_support
