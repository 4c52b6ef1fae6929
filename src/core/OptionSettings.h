#pragma once

#include <QString>

namespace vorn {

class SlotTable;

// The options the user sets in the option dialog, and the display mode. The field
// names are the keys of the option file.
struct OptionSettings {
    int DelTrash = 0; // 0: deleted pictures go to the trash; 1: removed at once
    int DelCaution = 0; // 1: ask before deleting
    int CursorKeyMode = 1; // 0: arrows slide the picture; 1: up/down page, left/right image
    int owMode = 0; // same name at the destination: 0 ask, 1 overwrite, 2 append a number
    QString owConnectText = QStringLiteral("_"); // between a number name and its number
    int owSequenceNum = 2; // digits of a sequence number, minus one
    int owSeqStart = 1; // the first sequence number
    int owMemIndSeqNum = 0; // 1: slots continue from their remembered next number
    bool CurrentFullMode = false; // true: fit the picture to the view; false: actual size
    int ExifOrientation = 1; // 1: a picture is shown turned as its Exif data says
    int InterfaceLanguage = 0; // 0: as the system's; 1: Japanese; 2: English (next start)
    int GroupShotFiles = 1; // 1: a RAW, its JPEG and their sidecars are one entry
    int KeepZoom = 0; // 1: a zoom stays on while stepping to other pictures
    int ShowFilmstrip = 0; // 1: a row of thumbnails along the bottom of the view (T)

    bool operator==(const OptionSettings&) const = default;
};

// Puts every option to its default and every slot's numbering fields (of all page
// entries, in use or not) to theirs. Folder names, paths and pages stay.
void SetDefaultOptions(OptionSettings& options, SlotTable& slots);

} // namespace vorn
