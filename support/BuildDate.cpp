#include "support/BuildDate.h"

#include "forms/SysUtils.h"
#include "support/UniqueHandle.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Opens the file through its wide-character path, so that names the ANSI code page cannot express are
// read like any other.
TMappedView MapWholeFile(const std::wstring& FileName, uint64_t& Size) {
    HANDLE file =
        CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        forms::RaiseLastOSError();
    const TFileHandle fileGuard(file);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        forms::RaiseLastOSError();
    // An empty file cannot be mapped, and it is no image either.
    if (size.QuadPart < static_cast<LONGLONG>(sizeof(IMAGE_DOS_HEADER)))
        forms::RaiseLastOSError(ERROR_BAD_EXE_FORMAT);
    TObjectHandle mapping(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping)
        forms::RaiseLastOSError();
    TMappedView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
    if (!view)
        forms::RaiseLastOSError();
    Size = static_cast<uint64_t>(size.QuadPart);
    return view;
}

// The link time stamp of a PE image, after checking that every byte of the headers read lies inside the file.
DWORD TimeDateStampOf(const void* View, uint64_t Size) {
    auto base = static_cast<const BYTE*>(View);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0)
        forms::RaiseLastOSError(ERROR_BAD_EXE_FORMAT);
    uint64_t ntOffset = static_cast<uint64_t>(dos->e_lfanew);
    if (ntOffset + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) > Size)
        forms::RaiseLastOSError(ERROR_BAD_EXE_FORMAT);
    DWORD signature;
    memcpy(&signature, base + ntOffset, sizeof signature);
    if (signature != IMAGE_NT_SIGNATURE)
        forms::RaiseLastOSError(ERROR_BAD_EXE_FORMAT);
    IMAGE_FILE_HEADER header;
    memcpy(&header, base + ntOffset + sizeof(DWORD), sizeof header);
    return header.TimeDateStamp;
}

} // namespace

double GetFileBuildDate(const std::wstring& FileName) {
    uint64_t size = 0;
    TMappedView view = MapWholeFile(FileName, size);
    DWORD stamp = TimeDateStampOf(view.get(), size);
    // Seconds since 1 January 1970; that day is day 25569 of the date values.
    return static_cast<double>(stamp) / 86400.0 + 25569.0;
}
