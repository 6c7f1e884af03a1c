/*
 * Reads the fixed version block from a file's resources and formats its four numbers as text. The
 * text functions and ReadFileVersionNumbers pass the name through ChooseFile and then
 * ReadFixedInfo, which reads the file afresh on each call, as nothing is cached. A failed read
 * gives an empty text or zeroed numbers.
 */
#include "support/VersionInfo.h"

#include "support/ModulePath.h"

#include <windows.h>

#include <vector>

namespace {

std::wstring ChooseFile(const std::wstring& FileName) {
    return FileName.empty() ? DefaultVersionFile() : FileName;
}

bool ReadFixedInfo(const std::wstring& FileName, VS_FIXEDFILEINFO& Info) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(FileName.c_str(), &handle);
    if (size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    if (!GetFileVersionInfoW(FileName.c_str(), 0, size, buffer.data()))
        return false;
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buffer.data(), L"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    // The block lies inside buffer, which is freed on return, so the structure is copied out.
    Info = *static_cast<const VS_FIXEDFILEINFO*>(block);
    return true;
}

TFileVersionNumbers NumbersOf(const VS_FIXEDFILEINFO& Info) {
    // Each 32-bit field packs two numbers, high word first: a dwFileVersionMS of 0x00050002 gives
    // Major 5 and Minor 2.
    return {HIWORD(Info.dwFileVersionMS), LOWORD(Info.dwFileVersionMS), HIWORD(Info.dwFileVersionLS),
            LOWORD(Info.dwFileVersionLS)};
}

} // namespace

std::wstring DefaultVersionFile() {
    std::wstring program = ProgramFileName();
    // The + 1 keeps the backslash, so the name lands in the program's own folder.
    std::wstring candidate = program.substr(0, program.find_last_of(L'\\') + 1) + L"version.exe";
    DWORD attributes = GetFileAttributesW(candidate.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return candidate;
    return program;
}

std::wstring GetBuildSuffix(int Build) {
    // Build numbers are 16-bit, so the remainder is never negative.
    return BuildSuffixes[Build % 10];
}

bool ReadFileVersionNumbers(const std::wstring& FileName, TFileVersionNumbers& Numbers) {
    VS_FIXEDFILEINFO info{};
    bool found = ReadFixedInfo(ChooseFile(FileName), info);
    Numbers = found ? NumbersOf(info) : TFileVersionNumbers{};
    return found;
}

std::wstring GetVersionText(bool ShowBuild, bool BuildOnly, bool UseSuffix, const std::wstring& FileName) {
    TFileVersionNumbers v;
    // A file without version information has no version to state; "0.00" would be a made-up one.
    if (!ReadFileVersionNumbers(FileName, v))
        return L"";
    if (BuildOnly)
        return L"Build " + std::to_wstring(v.Build);
    std::wstring text =
        std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + std::to_wstring(v.Release);
    if (ShowBuild)
        text += UseSuffix ? GetBuildSuffix(v.Build) : L" Build " + std::to_wstring(v.Build);
    return text;
}

std::wstring GetFileVersionString(const std::wstring& FileName) {
    VS_FIXEDFILEINFO info{};
    if (!ReadFixedInfo(ChooseFile(FileName), info))
        return L"";
    TFileVersionNumbers v = NumbersOf(info);
    return std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + L"." + std::to_wstring(v.Release) +
           L"." + std::to_wstring(v.Build);
}
