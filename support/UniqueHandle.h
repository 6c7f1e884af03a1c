#pragma once
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

// Owns one handle of the system and closes it once, when the owner goes or takes another, however the
// scope is left. TKind says what the handle is: its type (THandle), the value that holds nothing
// (Invalid()) and how it is closed (Close(Handle)). Used as a std::unique_ptr is.
template <typename TKind> class TUniqueHandle {
  public:
    using THandle = typename TKind::THandle;

    TUniqueHandle() = default;
    explicit TUniqueHandle(THandle Handle) : FHandle(Handle) {}
    ~TUniqueHandle() { reset(); }
    TUniqueHandle(TUniqueHandle&& Other) noexcept : FHandle(Other.release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& Other) noexcept {
        if (this != &Other)
            reset(Other.release());
        return *this;
    }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;

    THandle get() const { return FHandle; }
    explicit operator bool() const { return FHandle != TKind::Invalid(); }
    // Closes what it holds and holds Handle instead.
    void reset(THandle Handle = TKind::Invalid()) {
        if (FHandle != TKind::Invalid())
            TKind::Close(FHandle);
        FHandle = Handle;
    }
    // Gives the handle up without closing it.
    THandle release() { return std::exchange(FHandle, TKind::Invalid()); }

  private:
    THandle FHandle = TKind::Invalid();
};

#ifdef _WIN32

// The kinds of kernel handle the program holds, for the reader and the windows alike.
namespace handlekinds {
// An open file, or any other kernel object CreateFile gives; INVALID_HANDLE_VALUE holds none.
struct TFile {
    using THandle = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE Handle) { CloseHandle(Handle); }
};
// A kernel object whose functions give null for none, such as a file mapping.
struct TObject {
    using THandle = HANDLE;
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE Handle) { CloseHandle(Handle); }
};
// A FindFirstFile search.
struct TSearch {
    using THandle = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE Handle) { FindClose(Handle); }
};
// An open registry key.
struct TKey {
    using THandle = HKEY;
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY Key) { RegCloseKey(Key); }
};
// A view of a file mapping.
struct TView {
    using THandle = const void*;
    static const void* Invalid() { return nullptr; }
    static void Close(const void* View) { UnmapViewOfFile(View); }
};
} // namespace handlekinds

using TFileHandle = TUniqueHandle<handlekinds::TFile>;
using TObjectHandle = TUniqueHandle<handlekinds::TObject>;
using TSearchHandle = TUniqueHandle<handlekinds::TSearch>;
using TRegistryKey = TUniqueHandle<handlekinds::TKey>;
using TMappedView = TUniqueHandle<handlekinds::TView>;

#endif
