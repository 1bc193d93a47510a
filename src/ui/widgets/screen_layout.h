#pragma once
// A screen's two layouts as data: the normal one and the wide one (used when the screen is
// 1024 pixels wide or more), each with the screen's name and its sizes. Column lists give
// their widths and header orders per layout kind.

#include <QSize>

#include <cstddef>

namespace ui {

enum class LayoutKind { Normal = 0, Wide = 1 };

struct ScreenLayout {
    LayoutKind kind = LayoutKind::Normal;
    const char* name = "";  // the screen's name in this layout ("jour", "jourq")
    QSize size;             // the screen's size in this layout
    int buttonsPerRow = 4;  // how many buttons share a row

    bool isWide() const { return kind == LayoutKind::Wide; }
    std::size_t index() const { return std::size_t(kind); }
};

}  // namespace ui
