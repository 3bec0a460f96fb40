#pragma once
// A request of one of the canvas window's scroll bars, as the window base hands it on.

struct TpScrollBarMessage {
    int orientation = 0;   // 0 horizontal, 1 vertical
    int kind = 0;          // 1 line up, 2 line down, 3 page up, 4 page down, 5 thumb position, 6 thumb track
    float position = 0.0f; // thumb position as a fraction of the range, 0..1
};
