#pragma once

namespace forms {

// A COM object the program holds a reference to, released when it goes. &Ptr is where a function that
// makes or finds one puts it.
template <typename T> struct ComPtr {
    T* P = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (P)
            P->Release();
    }
    T** operator&() { return &P; }
    T* operator->() const { return P; }
};

} // namespace forms
