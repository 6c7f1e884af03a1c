#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The few file-system questions the reading asks, answered the same way on Windows and elsewhere.
#ifdef _WIN32
constexpr wchar_t PathDelimiter = L'\\';
#else
constexpr wchar_t PathDelimiter = L'/';
#endif

// True when a file (not a folder) exists at Path; links are followed.
bool FileExistsAt(const std::wstring& Path);

// True when a folder exists at Path; links are followed.
bool FolderExistsAt(const std::wstring& Path);

// Looks up exactly this path, hidden and system entries included; gives the low 32 bits of its size.
bool FindEntrySize(const std::wstring& Path, uint32_t& SizeLow);

struct TFolderEntry {
    std::wstring Name;
    bool IsFolder;
    uint32_t SizeLow;
};

// Lists every entry of Folder (all attributes, "." and ".." included where the system gives them) in
// the order the file system gives them. False when the folder cannot be listed.
bool ListFolder(const std::wstring& Folder, const std::function<void(const TFolderEntry&)>& Visit);
