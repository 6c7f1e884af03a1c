#pragma once
// Holds the Ctrl key down, as this thread's keyboard state, while it lives: the keys a test sends then
// arrive as Ctrl+key.
#include <windows.h>

#include <algorithm>
#include <iterator>

struct THeldControlKey {
    BYTE Saved[256];
    THeldControlKey() {
        GetKeyboardState(Saved);
        BYTE Held[256];
        std::copy(std::begin(Saved), std::end(Saved), Held);
        Held[VK_CONTROL] = Held[VK_LCONTROL] = 0x80;
        SetKeyboardState(Held);
    }
    ~THeldControlKey() { SetKeyboardState(Saved); }
    THeldControlKey(const THeldControlKey&) = delete;
    THeldControlKey& operator=(const THeldControlKey&) = delete;
};
