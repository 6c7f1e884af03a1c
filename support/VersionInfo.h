#pragma once
#include <cstdint>
#include <string>

// Version texts of the program file, or of a "version.exe" placed beside it, which then speaks for the
// program. An empty file name selects that default file.

std::wstring GetVersionText(bool ShowBuild, bool BuildOnly, bool UseSuffix, const std::wstring& FileName);
std::wstring GetFileVersionString(const std::wstring& FileName);

// The building blocks of GetVersionText, public so that they can be checked on their own.
struct TFileVersionNumbers {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
};

// Index 0 is never used: a build number ending in 0 carries no letter.
inline constexpr const wchar_t* BuildSuffixes[10] = {L"",  L"c", L"d", L"e", L"f",
                                                     L"g", L"h", L"i", L"j", L"k"};

std::wstring GetBuildSuffix(int Build);
// False, with all numbers 0, when the file has no readable version information.
bool ReadFileVersionNumbers(const std::wstring& FileName, TFileVersionNumbers& Numbers);
// The file an empty file name stands for: "version.exe" beside the program if that is a file, else the
// program itself.
std::wstring DefaultVersionFile();
