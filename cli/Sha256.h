#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256 of bytes given a piece at a time, for the case manifest's record of each file read.
class TSha256 {
  public:
    TSha256();
    void Add(const uint8_t* Bytes, size_t Count);
    // The digest as 64 lower-case hexadecimal digits; the hash takes no more bytes after.
    std::string Hex();

  private:
    void Block(const uint8_t* Bytes);
    std::array<uint32_t, 8> FState;
    uint8_t FPending[64];
    size_t FPendingCount = 0;
    uint64_t FTotal = 0;
};

// The SHA-256 of the file at Path, read from its start to its end; false where it cannot be read.
bool Sha256OfFile(const std::wstring& Path, std::string& Hex, uint64_t& Size);
