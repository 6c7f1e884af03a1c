#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The few file-system questions the reading asks, answered the same way on Windows and elsewhere.
#ifdef _WIN32
constexpr wchar_t PathDelimiter = L'\\';
constexpr bool FileNamesKeepCase = false;
#else
constexpr wchar_t PathDelimiter = L'/';
constexpr bool FileNamesKeepCase = true;
#endif

#ifdef _WIN32
// Path in the form that passes the system's usual limit of 260 characters ("\\?\C:\..." or
// "\\?\UNC\server\..."), where it is that long and whole; otherwise Path itself.
std::wstring LongPathForm(const std::wstring& Path);
#endif

// True when a folder exists at Path; links are followed.
bool FolderExistsAt(const std::wstring& Path);

// What a path names, links followed. Unreachable: it may exist, but the system would not say (a folder
// on the way that may not be searched, for one); Other: neither a regular file nor a folder (a named
// pipe, a device, a socket), which the reading never opens.
enum class TPathKind { Missing, File, Folder, Other, Unreachable };

// Why gets the system's reason for Unreachable, and what the path is for Other.
TPathKind KindOfPath(const std::wstring& Path, std::wstring* Why = nullptr);

// Looks up exactly this path, hidden and system entries included; gives the low 32 bits of its size.
bool FindEntrySize(const std::wstring& Path, uint32_t& SizeLow);

struct TFolderEntry {
    std::wstring Name;
    bool IsFolder;    // a folder of its own, not reached through a link
    uint32_t SizeLow; // of the file, links followed
    // A link to a folder, or another reparse point that is a folder: never entered, so that a walk cannot
    // loop or read a folder twice through it.
    bool IsLinkedFolder = false;
    // Why the entry could not be examined (what it is was not told); empty when it could.
    std::wstring Unexamined;
};

// Lists every entry of Folder (all attributes, "." and ".." included where the system gives them) in
// the order the file system gives them. False when the folder cannot be listed; Why then gets the
// system's reason, or stays empty when there is no such folder.
bool ListFolder(const std::wstring& Folder, const std::function<void(const TFolderEntry&)>& Visit,
                std::wstring* Why = nullptr);

// Folder + delimiter + Name, where Name matches an entry of Folder with A-Z and a-z folded together.
// Windows file systems already ignore the case of names; elsewhere the entry's own spelling is taken
// (an exact match first), so a folder copied from Windows reads alike whatever case its names have.
std::wstring ChildPath(const std::wstring& Folder, const std::wstring& Name);

// Who a folder is, whatever path leads to it (device and file number); false where the system will not
// say. Two paths to one folder give the same identity.
bool FolderIdentity(const std::wstring& Path, uint64_t& Device, uint64_t& Number);

// The system's words for an error number (errno, or GetLastError on Windows).
std::wstring SystemErrorText(int Code);
