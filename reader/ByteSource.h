#pragma once
#include <cstdint>
#include <string>

// Where a file's bytes come from when they are not a file of this system's own: a file inside a disk
// image, or an image's media, read through the library that knows the image's format.
class TByteSource {
  public:
    virtual ~TByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to Count bytes from Position into Target; returns how many bytes were there. Fewer than
    // Count means the end came first, or a read failed and Failure says why.
    virtual uint32_t ReadAt(uint64_t Position, void* Target, uint32_t Count, std::wstring& Failure) = 0;
};

// The bytes from First up to End (not included) of a file or of an image's media.
struct TByteRange {
    uint64_t First, End;
};
