#pragma once
#include <utility>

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
