#pragma once
// A user's keys and clicks that QTest does not give as they are: text typed key by key
// (QTest::keyClicks takes Latin-1 only; Cyrillic letters come as an input method sends
// them) and a click, or a right-click, on a header section.

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QtTest>

namespace testing_support {

inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

inline void clickHeaderSection(QHeaderView* header, int column, bool right = false) {
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    if (right) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
    } else {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
}

}  // namespace testing_support
