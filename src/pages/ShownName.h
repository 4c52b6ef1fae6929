#pragma once

#include "platform/FileNames.h"

#include <QString>

namespace vorn {

// A page or folder name as the lists show it: whole up to 200 characters, and cut
// there with an ellipsis beyond. A name from a hand-edited file may run to megabytes,
// and laying out such a row would stall the window at every repaint; the files and
// the tables keep the whole name.
inline QString ShownName(const QString& text)
{
    // A name taken from a folder's name keeps that name's bytes, and reads as file
    // names read; one the user typed reads as typed.
    const QString name = HasForeignBytes(text) ? ShownFileName(text) : text;
    constexpr qsizetype kShownLength = 200;
    if (name.size() <= kShownLength)
        return name;
    return name.left(kShownLength) + QChar(0x2026);
}

// A slot as its row in the folder list begins: "3. ".
inline QString SlotNumberText(int slot)
{
    return QString::number(slot) + QStringLiteral(". ");
}

} // namespace vorn
