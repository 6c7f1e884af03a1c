#pragma once
#include <cstdint>
#include <memory>
#include <string>

class TByteSource;

// Reads one file at 64-bit positions for the scanner, through a read-ahead window so that walking
// 128-byte blocks does not cost a system call per block. Opened for reading only, while other
// processes (the browser) may go on reading and writing the file.
class TBlockFile {
  public:
    TBlockFile();
    ~TBlockFile();
    TBlockFile(const TBlockFile&) = delete;
    TBlockFile& operator=(const TBlockFile&) = delete;

    // Opens a regular file for reading; anything else that is found open (a pipe, a device) is closed
    // again unread. False with the reason in Failure() when the file cannot be read.
    bool Open(const std::wstring& Path);
    // Reads Source instead of a file of the system's own (a file inside a disk image); Source must
    // outlive the reading. The walk and its window are the same as a file's.
    void Open(TByteSource& Source);
    // Opens a file of any kind of bytes to search it for records: a regular file, or on POSIX systems a
    // block device (a disk or a partition) too. False with the reason in Failure() otherwise.
    bool OpenRaw(const std::wstring& Path);
    // Opens the file Other has open once more, for a reader that goes its own way through it with a
    // read-ahead window of its own. False with the reason in Failure() when that cannot be done.
    bool OpenSame(const TBlockFile& Other);
    // The size the file had when it was opened: what a reading walks.
    uint64_t Size() const { return FSize; }
    // The size the file has now, asked of the system again: less than Size() when another program cut
    // it short while it was read. Size() where the system cannot say.
    uint64_t CurrentSize() const;
    // Copies up to Count bytes from Position into Target; returns how many bytes were there.
    // Fewer than Count means the end of the file or an error came first; Failure() tells which.
    uint32_t Read(uint64_t Position, void* Target, uint32_t Count);
    // The bytes from Position on where they lie in the read-ahead window, read into it first when they
    // are not all there; Got says how many of the Count asked for the file holds. Count must not pass
    // WindowCapacity(). The bytes stay valid until the next call. Saves copying what is only looked at.
    const uint8_t* Peek(uint64_t Position, uint32_t Count, uint32_t& Got);
    uint32_t WindowCapacity() const { return FWindowCapacity; }
    // Makes the read-ahead window hold Bytes (or the whole file, when it is smaller), empty.
    void SetWindowCapacity(uint32_t Bytes);
    // The bytes from Position on as far as the read-ahead window holds them, at least Least of them
    // where the file holds that many (Least must not pass WindowCapacity()): Got says how many there are.
    // Valid until the next call. For a scan that looks at every block of what the window holds at once.
    const uint8_t* PeekAhead(uint64_t Position, uint32_t Least, uint32_t& Got);
    // Whether Read goes through the read-ahead window; without, each Read reads just what it asks for,
    // as one that reads a record or two of a file does best.
    void SetReadAhead(bool Value) { FReadAhead = Value; }
    // Why the file could not be opened or read to its end; empty while all is well.
    const std::wstring& Failure() const { return FFailure; }

  private:
    uint32_t ReadAt(uint64_t Position, void* Target, uint32_t Count);
    void Close();
    void StartWindow();

    static constexpr uint32_t WindowSize = 1u << 19;
#ifdef _WIN32
    void* FHandle = nullptr;
#else
    int FDescriptor = -1;
#endif
    uint64_t FSize = 0;
    std::unique_ptr<uint8_t[]> FWindow;
    uint64_t FWindowStart = 0;
    uint32_t FWindowLength = 0;
    uint32_t FWindowCapacity = 0;
    bool FWindowRead = false; // whether the window holds what was read at FWindowStart
    bool FReadAhead = true;
    TByteSource* FSource = nullptr;
    std::wstring FFailure;
};
