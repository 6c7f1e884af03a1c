#include "SaveWholeFile.h"

#include <algorithm>

#include "support/UniqueHandle.h"

namespace {

std::wstring FolderOf(const std::wstring& Path) {
    const size_t Slash = Path.find_last_of(L"\\/");
    if (Slash == std::wstring::npos)
        return L".";
    // "C:\file" lies in "C:\", not in "C:" (the drive's current folder).
    return Path.substr(0, Slash == 0 || Path[Slash - 1] == L':' ? Slash + 1 : Slash);
}

} // namespace

DWORD SaveWholeFile(const std::wstring& Path, const std::function<void(const TWritePiece& Write)>& Produce) {
    // Windows refuses to replace a read-only file or a folder; that is found out before anything is
    // written beside it.
    const DWORD Attributes = GetFileAttributesW(Path.c_str());
    if (Attributes != INVALID_FILE_ATTRIBUTES &&
        (Attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return ERROR_ACCESS_DENIED;
    const std::wstring Folder = FolderOf(Path);
    wchar_t Temporary[MAX_PATH + 16];
    if (!GetTempFileNameW(Folder.c_str(), L"ord", 0, Temporary)) {
        const DWORD Error = GetLastError();
        // Of a folder that is not there at all it says "directory name invalid"; the user is told so.
        return GetFileAttributesW(Folder.c_str()) == INVALID_FILE_ATTRIBUTES ? ERROR_PATH_NOT_FOUND : Error;
    }
    DWORD Error = 0;
    {
        TFileHandle File(
            CreateFileW(Temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!File)
            Error = GetLastError();
        // After the first failure the rest of the output is not written.
        if (Error == 0)
            Produce([&](const std::string& Piece) {
                for (size_t Done = 0; Error == 0 && Done < Piece.size();) {
                    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Piece.size() - Done, 1u << 24));
                    DWORD Written = 0;
                    if (!WriteFile(File.get(), Piece.data() + Done, Chunk, &Written, nullptr))
                        Error = GetLastError();
                    else if (Written == 0)
                        Error = ERROR_WRITE_FAULT;
                    Done += Written;
                }
            });
        if (Error == 0 && !FlushFileBuffers(File.get()))
            Error = GetLastError();
    }
    if (Error == 0 &&
        !MoveFileExW(Temporary, Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Error = GetLastError();
    if (Error != 0)
        DeleteFileW(Temporary);
    return Error;
}
