/*
 * Computes SHA-256 over bytes fed in pieces, and over a whole file. Add gathers input into 64-byte
 * blocks and keeps the incomplete tail; Block folds each full one into the running state. Hex pads
 * by calling Add itself, so it changes the state and can give the right digest only once.
 */
#include "Sha256.h"

#include <cstring>
#include <memory>

#include "reader/BlockFile.h"

namespace {

constexpr uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Bits must lie between 1 and 31: a shift by 32 is undefined for a 32-bit value.
constexpr uint32_t Rotate(uint32_t Value, int Bits) {
    return (Value >> Bits) | (Value << (32 - Bits));
}

} // namespace

TSha256::TSha256()
    : FState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
}

void TSha256::Block(const uint8_t* Bytes) {
    uint32_t W[64];
    // Words are big-endian whatever the machine's byte order: bytes 61 62 63 80 give 0x61626380.
    for (int i = 0; i < 16; ++i)
        W[i] = uint32_t{Bytes[4 * i]} << 24 | uint32_t{Bytes[4 * i + 1]} << 16 |
               uint32_t{Bytes[4 * i + 2]} << 8 | Bytes[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        const uint32_t S0 = Rotate(W[i - 15], 7) ^ Rotate(W[i - 15], 18) ^ (W[i - 15] >> 3);
        const uint32_t S1 = Rotate(W[i - 2], 17) ^ Rotate(W[i - 2], 19) ^ (W[i - 2] >> 10);
        W[i] = W[i - 16] + S0 + W[i - 7] + S1;
    }
    uint32_t A = FState[0], B = FState[1], C = FState[2], D = FState[3], E = FState[4], F = FState[5],
             G = FState[6], H = FState[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t T1 = H + (Rotate(E, 6) ^ Rotate(E, 11) ^ Rotate(E, 25)) + ((E & F) ^ (~E & G)) +
                            RoundConstants[i] + W[i];
        const uint32_t T2 = (Rotate(A, 2) ^ Rotate(A, 13) ^ Rotate(A, 22)) + ((A & B) ^ (A & C) ^ (B & C));
        // The order matters: each variable is copied on before it is overwritten, and E needs the
        // old D.
        H = G;
        G = F;
        F = E;
        E = D + T1;
        D = C;
        C = B;
        B = A;
        A = T1 + T2;
    }
    const uint32_t Sums[8] = {A, B, C, D, E, F, G, H};
    for (int i = 0; i < 8; ++i)
        FState[i] += Sums[i];
}

void TSha256::Add(const uint8_t* Bytes, size_t Count) {
    FTotal += Count;
    if (FPendingCount > 0) {
        const size_t Take = std::min(Count, 64 - FPendingCount);
        std::memcpy(FPending + FPendingCount, Bytes, Take);
        FPendingCount += Take;
        Bytes += Take;
        Count -= Take;
        // Without this return, the copy at the end would reset the count to 0 and lose the bytes
        // gathered so far.
        if (FPendingCount < 64)
            return;
        Block(FPending);
        FPendingCount = 0;
    }
    for (; Count >= 64; Bytes += 64, Count -= 64)
        Block(Bytes);
    // Fewer than 64 bytes are left here. After adding 100 bytes, 36 wait; 50 more complete a block
    // with 28 and leave 22.
    std::memcpy(FPending, Bytes, Count);
    FPendingCount = Count;
}

std::string TSha256::Hex() {
    // Taken before the padding, since Add counts those bytes in FTotal too.
    const uint64_t Bits = FTotal * 8;
    const uint8_t One = 0x80, Zero = 0;
    Add(&One, 1);
    // Stops 8 bytes short of a block, leaving room for the length. With 60 bytes pending, 0x80 and
    // three zeros fill that block, and 56 zeros start another.
    while (FPendingCount != 56)
        Add(&Zero, 1);
    uint8_t Length[8];
    for (int i = 0; i < 8; ++i)
        Length[i] = static_cast<uint8_t>(Bits >> (56 - 8 * i));
    // Fills the block to 64, so Add runs Block and FState becomes final.
    Add(Length, 8);
    std::string Text;
    for (const uint32_t Word : FState)
        for (int Shift = 28; Shift >= 0; Shift -= 4)
            Text += "0123456789abcdef"[(Word >> Shift) & 15];
    return Text;
}

bool Sha256OfFile(const std::wstring& Path, std::string& Hex, uint64_t& Size) {
    TBlockFile File;
    if (!File.OpenRaw(Path))
        return false;
    File.SetReadAhead(false);
    TSha256 Hash;
    constexpr uint32_t Piece = 1u << 20;
    const std::unique_ptr<uint8_t[]> Buffer(new uint8_t[Piece]);
    Size = 0;
    for (;;) {
        const uint32_t Got = File.Read(Size, Buffer.get(), Piece);
        Hash.Add(Buffer.get(), Got);
        Size += Got;
        // A short read ends the loop, whether at the file's end or on a failure, so Failure is
        // checked afterwards. A file of exactly 1 MiB takes a second read.
        if (Got < Piece)
            break;
    }
    if (!File.Failure().empty())
        return false;
    Hex = Hash.Hex();
    return true;
}
