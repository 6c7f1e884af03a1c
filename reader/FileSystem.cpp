#include "FileSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>

#include "AnsiText.h"
#endif

#ifdef _WIN32

namespace {

struct TFindHandle {
    HANDLE H;
    ~TFindHandle() {
        if (H != INVALID_HANDLE_VALUE)
            FindClose(H);
    }
};

// A link's own attributes say nothing of its target: ask the target through a handle.
DWORD TargetAttributes(const std::wstring& Path) {
    const DWORD Attributes = GetFileAttributesW(Path.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES || !(Attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Attributes;
    HANDLE H = CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (H == INVALID_HANDLE_VALUE)
        return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION Info;
    const DWORD Result = GetFileInformationByHandle(H, &Info) ? Info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
    CloseHandle(H);
    return Result;
}

} // namespace

bool FileExistsAt(const std::wstring& Path) {
    const DWORD Attributes = TargetAttributes(Path);
    return Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExistsAt(const std::wstring& Path) {
    const DWORD Attributes = TargetAttributes(Path);
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FindEntrySize(const std::wstring& Path, uint32_t& SizeLow) {
    WIN32_FIND_DATAW Data;
    TFindHandle Find{FindFirstFileW(Path.c_str(), &Data)};
    if (Find.H == INVALID_HANDLE_VALUE)
        return false;
    SizeLow = Data.nFileSizeLow;
    return true;
}

bool ListFolder(const std::wstring& Folder, const std::function<void(const TFolderEntry&)>& Visit) {
    WIN32_FIND_DATAW Data;
    TFindHandle Find{FindFirstFileW((Folder + L"\\*.*").c_str(), &Data)};
    if (Find.H == INVALID_HANDLE_VALUE)
        return false;
    do {
        Visit({Data.cFileName, (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, Data.nFileSizeLow});
    } while (FindNextFileW(Find.H, &Data));
    return true;
}

#else

namespace {

bool StatPath(const std::wstring& Path, struct stat& St) {
    return !Path.empty() && ::stat(Utf16ToUtf8(Path).c_str(), &St) == 0;
}

} // namespace

bool FileExistsAt(const std::wstring& Path) {
    struct stat St;
    return StatPath(Path, St) && !S_ISDIR(St.st_mode);
}

bool FolderExistsAt(const std::wstring& Path) {
    struct stat St;
    return StatPath(Path, St) && S_ISDIR(St.st_mode);
}

bool FindEntrySize(const std::wstring& Path, uint32_t& SizeLow) {
    struct stat St;
    if (!StatPath(Path, St))
        return false;
    SizeLow = static_cast<uint32_t>(static_cast<uint64_t>(St.st_size) & 0xFFFFFFFFu);
    return true;
}

bool ListFolder(const std::wstring& Folder, const std::function<void(const TFolderEntry&)>& Visit) {
    const std::string Base = Utf16ToUtf8(Folder);
    DIR* Dir = Base.empty() ? nullptr : ::opendir(Base.c_str());
    if (!Dir)
        return false;
    while (const dirent* Entry = ::readdir(Dir)) {
        const std::string Name = Entry->d_name;
        const std::string Full = Base + "/" + Name;
        // Linked folders are not entered: two links back up the tree would make the walk explode.
        struct stat Own {}, Target {};
        const bool IsFolder = ::lstat(Full.c_str(), &Own) == 0 && S_ISDIR(Own.st_mode);
        const uint64_t Size = ::stat(Full.c_str(), &Target) == 0 ? static_cast<uint64_t>(Target.st_size) : 0;
        Visit({Utf8ToUtf16(Name), IsFolder, static_cast<uint32_t>(Size & 0xFFFFFFFFu)});
    }
    ::closedir(Dir);
    return true;
}

#endif
