#include "BlockFile.h"

#include <cstring>

#include "ByteSource.h"
#include "FileSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "NativePath.h"
#endif

TBlockFile::TBlockFile() = default;

TBlockFile::~TBlockFile() {
    Close();
}

bool TBlockFile::Open(const std::wstring& Path) {
    Close();
    FFailure.clear();
#ifdef _WIN32
    HANDLE H = CreateFileW(LongPathForm(Path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (H == INVALID_HANDLE_VALUE) {
        FFailure = SystemErrorText(static_cast<int>(GetLastError()));
        return false;
    }
    FHandle = H;
    if (GetFileType(H) != FILE_TYPE_DISK) {
        Close();
        FFailure = L"not a regular file";
        return false;
    }
    LARGE_INTEGER Size;
    FSize = GetFileSizeEx(H, &Size) ? static_cast<uint64_t>(Size.QuadPart) : 0;
#else
    // Not blocking: should a pipe take the place of the file the caller found, opening it returns at once.
    FDescriptor = ::open(WidePathToNative(Path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (FDescriptor < 0) {
        FFailure = SystemErrorText(errno);
        return false;
    }
    struct stat St;
    if (fstat(FDescriptor, &St) != 0 || !S_ISREG(St.st_mode)) {
        Close();
        FFailure = L"not a regular file";
        return false;
    }
    FSize = static_cast<uint64_t>(St.st_size);
#endif
    StartWindow();
    return true;
}

void TBlockFile::Open(TByteSource& Source) {
    Close();
    FFailure.clear();
    FSource = &Source;
    FSize = Source.Size();
    StartWindow();
}

bool TBlockFile::OpenRaw(const std::wstring& Path) {
#ifdef _WIN32
    // A volume or a disk opens as a file does, but tells no size that way, and is read only in whole
    // sectors: it is refused in words rather than searched as if it held nothing.
    if (!Open(Path))
        return false;
    LARGE_INTEGER Size;
    if (!GetFileSizeEx(FHandle, &Size)) {
        Close();
        FFailure = L"a device: on Windows only a file can be searched for records (search an image of it)";
        return false;
    }
    return true;
#else
    Close();
    FFailure.clear();
    FDescriptor = ::open(WidePathToNative(Path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (FDescriptor < 0) {
        FFailure = SystemErrorText(errno);
        return false;
    }
    struct stat St;
    const bool Device = fstat(FDescriptor, &St) == 0 && S_ISBLK(St.st_mode);
    if (!Device && (fstat(FDescriptor, &St) != 0 || !S_ISREG(St.st_mode))) {
        Close();
        FFailure = L"neither a regular file nor a block device";
        return false;
    }
    // A device tells its size by where its end lies, not by its status.
    const off_t End = Device ? ::lseek(FDescriptor, 0, SEEK_END) : St.st_size;
    if (End < 0) {
        FFailure = SystemErrorText(errno);
        Close();
        return false;
    }
    FSize = static_cast<uint64_t>(End);
    StartWindow();
    return true;
#endif
}

bool TBlockFile::OpenSame(const TBlockFile& Other) {
    Close();
    FFailure.clear();
    if (Other.FSource) {
        // A library's image is read by one reader at a time: one walk does it all.
        FFailure = L"read by one reader at a time";
        return false;
    }
#ifdef _WIN32
    // A handle of its own on the same file, not a duplicate: reads through one handle wait for each other.
    HANDLE H = ReOpenFile(Other.FHandle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          FILE_FLAG_SEQUENTIAL_SCAN);
    if (H == INVALID_HANDLE_VALUE) {
        FFailure = SystemErrorText(static_cast<int>(GetLastError()));
        return false;
    }
    FHandle = H;
#else
    // Reads name their position, so the two descriptors share nothing that matters.
    FDescriptor = ::fcntl(Other.FDescriptor, F_DUPFD_CLOEXEC, 0);
    if (FDescriptor < 0) {
        FFailure = SystemErrorText(errno);
        return false;
    }
#endif
    FSize = Other.FSize;
    StartWindow();
    return true;
}

uint64_t TBlockFile::CurrentSize() const {
    if (FSource)
        return FSize; // an image does not change while it is read
#ifdef _WIN32
    LARGE_INTEGER Now;
    return FHandle && GetFileSizeEx(static_cast<HANDLE>(FHandle), &Now) ? static_cast<uint64_t>(Now.QuadPart)
                                                                        : FSize;
#else
    struct stat St;
    return FDescriptor >= 0 && fstat(FDescriptor, &St) == 0 ? static_cast<uint64_t>(St.st_size) : FSize;
#endif
}

void TBlockFile::StartWindow() {
    // Small files get a window of their own size; the window is never filled with anything but file bytes.
    FWindowCapacity = static_cast<uint32_t>(FSize < WindowSize ? (FSize < 4096 ? 4096 : FSize) : WindowSize);
    FWindow.reset(new uint8_t[FWindowCapacity]);
    FWindowStart = 0;
    FWindowLength = 0;
    FWindowRead = false;
}

void TBlockFile::SetWindowCapacity(uint32_t Bytes) {
    FWindowCapacity = static_cast<uint32_t>(FSize < Bytes ? (FSize < 4096 ? 4096 : FSize) : Bytes);
    FWindow.reset(new uint8_t[FWindowCapacity]);
    FWindowStart = 0;
    FWindowLength = 0;
    FWindowRead = false;
}

void TBlockFile::Close() {
    FSource = nullptr;
#ifdef _WIN32
    if (FHandle)
        CloseHandle(FHandle);
    FHandle = nullptr;
#else
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    FDescriptor = -1;
#endif
}

uint32_t TBlockFile::ReadAt(uint64_t Position, void* Target, uint32_t Count) {
    if (FSource)
        return FSource->ReadAt(Position, Target, Count, FFailure);
    uint32_t Done = 0;
    auto* Out = static_cast<uint8_t*>(Target);
    while (Done < Count) {
#ifdef _WIN32
        OVERLAPPED At{};
        At.Offset = static_cast<DWORD>(Position + Done);
        At.OffsetHigh = static_cast<DWORD>((Position + Done) >> 32);
        DWORD Got = 0;
        if (!ReadFile(static_cast<HANDLE>(FHandle), Out + Done, Count - Done, &Got, &At)) {
            if (GetLastError() != ERROR_HANDLE_EOF)
                FFailure = SystemErrorText(static_cast<int>(GetLastError()));
            break;
        }
        if (Got == 0)
            break;
#else
        const ssize_t Got =
            ::pread(FDescriptor, Out + Done, Count - Done, static_cast<off_t>(Position + Done));
        if (Got < 0)
            FFailure = SystemErrorText(errno);
        if (Got <= 0)
            break;
#endif
        Done += static_cast<uint32_t>(Got);
    }
    return Done;
}

uint32_t TBlockFile::Read(uint64_t Position, void* Target, uint32_t Count) {
    const uint64_t Start = Position;
    const uint64_t End = Start + Count;
    if (Start >= FWindowStart && End <= FWindowStart + FWindowLength) {
        std::memcpy(Target, FWindow.get() + (Start - FWindowStart), Count);
        return Count;
    }
    if (Count >= FWindowCapacity || !FReadAhead)
        return ReadAt(Start, Target, Count);
    FWindowStart = Start;
    FWindowLength = ReadAt(Start, FWindow.get(), FWindowCapacity);
    FWindowRead = true;
    const uint32_t Got = FWindowLength < Count ? FWindowLength : Count;
    std::memcpy(Target, FWindow.get(), Got);
    return Got;
}

const uint8_t* TBlockFile::Peek(uint64_t Position, uint32_t Count, uint32_t& Got) {
    const uint64_t Start = Position;
    const uint64_t WindowEnd = FWindowStart + FWindowLength;
    // A window that came back short ends where the file does: reading it again would give no more.
    const bool Covered =
        FWindowRead && Start >= FWindowStart &&
        (Start + Count <= WindowEnd || (FWindowLength < FWindowCapacity && Start <= WindowEnd));
    if (!Covered) {
        FWindowStart = Start;
        FWindowLength = ReadAt(Start, FWindow.get(), FWindowCapacity);
        FWindowRead = true;
    }
    const uint64_t Available = FWindowStart + FWindowLength - Start;
    Got = static_cast<uint32_t>(Available < Count ? Available : Count);
    return FWindow.get() + (Start - FWindowStart);
}

const uint8_t* TBlockFile::PeekAhead(uint64_t Position, uint32_t Least, uint32_t& Got) {
    const uint8_t* Bytes = Peek(Position, Least, Got);
    Got = static_cast<uint32_t>(FWindowStart + FWindowLength - Position);
    return Bytes;
}
