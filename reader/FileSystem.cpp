/*
 * Tells what lies at a path, lists folders, finds sizes and identifies folders, through the
 * Windows API or through POSIX calls behind the same functions. Paths go through LongPathForm on
 * Windows and WidePathToNative elsewhere before they reach the system. KindOfPath and
 * FolderIdentity follow links, while ListFolder marks a linked folder as such instead of as a
 * folder, so a caller that descends by IsFolder stays out of it. Missing and unreachable paths are
 * told apart by the system's last error, which has to be read before another call replaces it.
 */
#include "FileSystem.h"

#include "AnsiText.h"
#include "AsciiFold.h"
#include "NativePath.h"

#ifdef _WIN32
#include <windows.h>

#include "support/UniqueHandle.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#endif

#ifdef _WIN32

std::wstring LongPathForm(const std::wstring& Path) {
    // Paths shorter than the limit go as they are, so that relative ones keep meaning what they meant.
    if (Path.size() < MAX_PATH - 12 || Path.rfind(L"\\\\?\\", 0) == 0 || Path.rfind(L"\\\\.\\", 0) == 0)
        return Path;
    // The long form takes no "." or ".." parts and no forward slashes: the system resolves them first.
    const DWORD Size = GetFullPathNameW(Path.c_str(), 0, nullptr, nullptr);
    if (Size == 0)
        return Path;
    std::wstring Full(Size, L'\0');
    const DWORD Length = GetFullPathNameW(Path.c_str(), Size, Full.data(), nullptr);
    // The first call counted the terminating zero and this one does not, so a Length of Size or
    // more means the buffer was too small for the path as it now resolves.
    if (Length == 0 || Length >= Size)
        return Path;
    Full.resize(Length);
    if (Full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + Full.substr(2);
    if (Full.size() >= 3 && Full[1] == L':' && Full[2] == L'\\')
        return L"\\\\?\\" + Full;
    return Path;
}

namespace {

// Errors that only say the path leads nowhere; any other error hides what is there.
bool MeansMissing(DWORD Error) {
    // A drive without a medium (ERROR_NOT_READY) counts as missing too. Access denied falls to the
    // default, so KindOfPath calls such a path unreachable.
    switch (Error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_DIRECTORY:
        return true;
    default:
        return false;
    }
}

// A link's own attributes say nothing of its target: ask the target through a handle.
DWORD TargetAttributes(const std::wstring& Path) {
    const std::wstring Long = LongPathForm(Path);
    const DWORD Attributes = GetFileAttributesW(Long.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES || !(Attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Attributes;
    // Reading attributes needs no access rights, hence the 0. Backup semantics are required to
    // open a folder at all, and the open follows the link because FILE_FLAG_OPEN_REPARSE_POINT is
    // not given.
    HANDLE H = CreateFileW(Long.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (H == INVALID_HANDLE_VALUE)
        return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION Info;
    const DWORD Result =
        GetFileInformationByHandle(H, &Info) ? Info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
    // KindOfPath asks for the last error after this function returns, so the error is carried past
    // CloseHandle, which may change it.
    const DWORD Error = GetLastError();
    CloseHandle(H);
    SetLastError(Error);
    return Result;
}

} // namespace

bool FolderExistsAt(const std::wstring& Path) {
    const DWORD Attributes = TargetAttributes(Path);
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Why is written only for Other and Unreachable; for the other kinds it keeps what the caller had
// in it.
TPathKind KindOfPath(const std::wstring& Path, std::wstring* Why) {
    // The device namespace names pipes, ports and disks: opening one can wait or act on a device.
    if (Path.rfind(L"\\\\.\\", 0) == 0) {
        if (Why)
            *Why = L"a device, not a regular file or folder";
        return TPathKind::Other;
    }
    const DWORD Attributes = TargetAttributes(Path);
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD Error = GetLastError();
        if (MeansMissing(Error))
            return TPathKind::Missing;
        if (Why)
            *Why = SystemErrorText(static_cast<int>(Error));
        return TPathKind::Unreachable;
    }
    return (Attributes & FILE_ATTRIBUTE_DIRECTORY) ? TPathKind::Folder : TPathKind::File;
}

// Reads the size from the folder's entry without opening the file. Only the low 32 bits are given:
// a file of 5 GiB yields 1073741824.
bool FindEntrySize(const std::wstring& Path, uint32_t& SizeLow) {
    WIN32_FIND_DATAW Data;
    const TSearchHandle Find(FindFirstFileW(LongPathForm(Path).c_str(), &Data));
    if (!Find)
        return false;
    SizeLow = Data.nFileSizeLow;
    return true;
}

// Returns true only if the listing reached its end; after a failure midway, Visit has already seen
// the earlier entries. The entries "." and ".." are not filtered out, so a Visit that descends
// must skip them itself.
bool ListFolder(const std::wstring& Folder, const std::function<void(const TFolderEntry&)>& Visit,
                std::wstring* Why) {
    WIN32_FIND_DATAW Data;
    const TSearchHandle Find(FindFirstFileW(LongPathForm(Folder + L"\\*.*").c_str(), &Data));
    if (!Find) {
        const DWORD Error = GetLastError();
        // False with an empty Why means that there is no such folder; any other failure leaves a
        // text.
        if (Why)
            *Why = MeansMissing(Error) ? L"" : SystemErrorText(static_cast<int>(Error));
        return false;
    }
    do {
        // A junction, a linked folder or a mounted one is a reparse point: never entered.
        const bool Folder = (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link to a file carries this attribute without the folder one, so both folder flags
        // stay false and it is listed as a file.
        const bool Reparse = (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        TFolderEntry Entry{Data.cFileName, Folder && !Reparse, Data.nFileSizeLow, Folder && Reparse, {}};
        Visit(Entry);
    } while (FindNextFileW(Find.get(), &Data));
    // FindNextFileW fails both at the end of the folder and on a real error; only the error code
    // tells which.
    const DWORD Error = GetLastError();
    if (Error == ERROR_NO_MORE_FILES)
        return true;
    if (Why)
        *Why = SystemErrorText(static_cast<int>(Error));
    return false;
}

// No search for the name's letter case is made here, unlike in the POSIX version, since Windows
// normally matches names in any case.
std::wstring ChildPath(const std::wstring& Folder, const std::wstring& Name) {
    return Folder + L"\\" + Name;
}

// The volume and file index are the same by whatever path or link a folder is reached, so two
// paths can be compared by them. They count only where this returns true.
bool FolderIdentity(const std::wstring& Path, uint64_t& Device, uint64_t& Number) {
    HANDLE H =
        CreateFileW(LongPathForm(Path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (H == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION Info;
    const bool Known = GetFileInformationByHandle(H, &Info) != 0;
    CloseHandle(H);
    Device = Info.dwVolumeSerialNumber;
    Number = uint64_t{Info.nFileIndexHigh} << 32 | Info.nFileIndexLow;
    return Known;
}

std::wstring SystemErrorText(int Code) {
    wchar_t* Text = nullptr;
    // The system allocates Text, which LocalFree releases below; it accepts the null left by a
    // failed call. Inserts are ignored because there are no arguments to fill a placeholder such
    // as %1.
    const DWORD Length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(Code), 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
    std::wstring Result = Length && Text ? std::wstring(Text, Length) : L"";
    LocalFree(Text);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied", which fits into a longer sentence.
    while (!Result.empty() && (Result.back() == L'\r' || Result.back() == L'\n' || Result.back() == L' ' ||
                               Result.back() == L'.'))
        Result.pop_back();
    return Result.empty() ? L"system error " + std::to_wstring(Code) : Result;
}

#else

namespace {

// Follows links. An empty path fails without a system call, so errno then says nothing about it.
bool StatPath(const std::wstring& Path, struct stat& St) {
    return !Path.empty() && ::stat(WidePathToNative(Path).c_str(), &St) == 0;
}

// ENOTDIR arises where a part of the path that should be a folder is a file, so nothing can lie
// beneath it.
bool MeansMissing(int Error) {
    return Error == ENOENT || Error == ENOTDIR;
}

} // namespace

bool FolderExistsAt(const std::wstring& Path) {
    struct stat St;
    return StatPath(Path, St) && S_ISDIR(St.st_mode);
}

TPathKind KindOfPath(const std::wstring& Path, std::wstring* Why) {
    struct stat St;
    if (!StatPath(Path, St)) {
        // Emptiness is tested first because errno is stale for an empty path.
        if (Path.empty() || MeansMissing(errno))
            return TPathKind::Missing;
        if (Why)
            *Why = SystemErrorText(errno);
        return TPathKind::Unreachable;
    }
    if (S_ISDIR(St.st_mode))
        return TPathKind::Folder;
    if (S_ISREG(St.st_mode))
        return TPathKind::File;
    // Pipes, sockets and devices are kept apart from files because opening one can block or act on
    // a device.
    if (Why)
        *Why = S_ISFIFO(St.st_mode)   ? L"a named pipe (FIFO), not a regular file or folder"
               : S_ISSOCK(St.st_mode) ? L"a socket, not a regular file or folder"
                                      : L"a device, not a regular file or folder";
    return TPathKind::Other;
}

bool FindEntrySize(const std::wstring& Path, uint32_t& SizeLow) {
    struct stat St;
    if (!StatPath(Path, St))
        return false;
    // Cut to the low 32 bits to match nFileSizeLow on Windows.
    SizeLow = static_cast<uint32_t>(static_cast<uint64_t>(St.st_size) & 0xFFFFFFFFu);
    return true;
}

bool ListFolder(const std::wstring& Folder, const std::function<void(const TFolderEntry&)>& Visit,
                std::wstring* Why) {
    const std::string Base = WidePathToNative(Folder);
    DIR* Dir = Base.empty() ? nullptr : ::opendir(Base.c_str());
    if (!Dir) {
        if (Why)
            *Why = Base.empty() || MeansMissing(errno) ? L"" : SystemErrorText(errno);
        return false;
    }
    // The descriptor belongs to Dir and is closed with it, so it must not be closed on its own.
    const int Descriptor = ::dirfd(Dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only an error sets errno. It
        // is cleared on every round because fstatat or Visit may have set it.
        errno = 0;
        const dirent* Entry = ::readdir(Dir);
        if (!Entry)
            break;
        // Each entry is examined by its name in the open folder, however long the path to it is.
        const char* Name = Entry->d_name;
        // These values stand for a link whose target cannot be examined: it is still visited, as a
        // non-folder of size 0.
        TFolderEntry Found{NativePathToWide(Name), false, 0, false, {}};
        struct stat Own {
        }, Target{};
        if (::fstatat(Descriptor, Name, &Own, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that cannot be examined is visited too, with the reason, and the listing
            // goes on.
            Found.Unexamined = SystemErrorText(errno);
        } else if (S_ISDIR(Own.st_mode)) {
            Found.IsFolder = true;
            Found.SizeLow = static_cast<uint32_t>(static_cast<uint64_t>(Own.st_size) & 0xFFFFFFFFu);
        } else if (::fstatat(Descriptor, Name, &Target, 0) == 0) {
            // A link to a file is read as the file; a link to a folder is never entered.
            Found.IsLinkedFolder = S_ISLNK(Own.st_mode) && S_ISDIR(Target.st_mode);
            Found.SizeLow = static_cast<uint32_t>(static_cast<uint64_t>(Target.st_size) & 0xFFFFFFFFu);
        }
        Visit(Found);
    }
    // Saved before closedir, which may change errno.
    const int Error = errno;
    ::closedir(Dir);
    if (Error == 0)
        return true;
    if (Why)
        *Why = SystemErrorText(Error);
    return false;
}

// Finds a child in any letter case of A-Z where the file system tells cases apart: "content.ie5"
// can find "Content.IE5". The exact spelling wins, then the first match listed; with neither, the
// exact path is returned and later calls find it missing.
std::wstring ChildPath(const std::wstring& Folder, const std::wstring& Name) {
    const std::wstring Exact = Folder + L"/" + Name;
    struct stat St;
    // lstat accepts a link whose target is gone, since only the name has to exist.
    if (::lstat(WidePathToNative(Exact).c_str(), &St) == 0)
        return Exact;
    std::wstring Found;
    ListFolder(Folder, [&](const TFolderEntry& Entry) {
        if (Found.empty() && SameTextAsciiFold(Entry.Name, Name))
            Found = Entry.Name;
    });
    return Found.empty() ? Exact : Folder + L"/" + Found;
}

// Device and inode number together identify a folder; inode numbers repeat between file systems,
// so neither is enough alone.
bool FolderIdentity(const std::wstring& Path, uint64_t& Device, uint64_t& Number) {
    struct stat St;
    if (!StatPath(Path, St))
        return false;
    Device = static_cast<uint64_t>(St.st_dev);
    Number = static_cast<uint64_t>(St.st_ino);
    return true;
}

std::wstring SystemErrorText(int Code) {
    return Utf8ToUtf16(std::strerror(Code));
}

#endif
