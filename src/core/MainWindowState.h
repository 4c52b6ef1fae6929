#pragma once

#include "ImageList.h"

#include <array>
#include <optional>

namespace vorn {

// What the main window's commands share while the program runs. Everything starts
// at zero, false or empty.
struct MainWindowState {
    ImageList Images;

    bool PictureLoaded = false; // the back buffer holds a picture that may be drawn
    int TransferMode = 0; // 0 move, 1 copy
    bool TransferLock = false; // transfers and deletes are refused while set
    bool JustCopied = false; // the current picture was just copied into CopiedSlot
    int CopiedSlot = 0;

    // Actual-size view: the picture's top-left corner inside the view, never above 0.
    // The same at a zoom level.
    int PanX = 0;
    int PanY = 0;
    // The zoom level on (Ctrl and the wheel, Z, X), in percent of the picture's stored
    // size; 0: none, the picture is fitted or at actual size as the display mode says.
    int Zoom = 0;
    // A drag in the view: where it started, and the pan at that moment.
    int DragStartX = 0;
    int DragStartY = 0;
    int DragPanX = 0;
    int DragPanY = 0;
    int MouseButton = 0; // last press on the view or the folder list: 1 left, 2 right, 4 middle
    int DragMoves = 0; // moves since that press, counted up to 100

    // Left, Up, Right, Down held (key codes 37 to 40), and Shift (41).
    std::array<bool, 5> ScrollKeyDown {};
    // Keys that went down in the main window, each with the modifier mask held when it
    // went down. A command bound to a key's release runs only when its press was seen
    // here, and reads the modifiers of that press: letting go of Ctrl a moment before
    // the digit must not turn "open the slot's folder" into "move the picture there".
    std::array<std::optional<int>, 257> KeyHeld {};

    bool FolderHit = false; // the last press on the folder list landed on an entry
    int MouseShift = 0; // 1 Shift, 2 Ctrl, 4 Alt at that press or release
    int FocusPane = 0; // 1 folder list, 2 page list, 0 neither
};

} // namespace vorn
