/*
 * Creates, changes and removes the files that the shell tests work on. Setup steps throw when they
 * fail, so a test does not go on with a missing file, while the removals in the destructors ignore
 * errors.
 */
#include "ShellTestFiles.h"

#include "support/ModulePath.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// Empties the folder depth first, because RemoveDirectoryW refuses a folder that still has
// something in it. Folder must end in a backslash, since the names are appended directly.
void RemoveTree(const std::wstring& Folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((Folder + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Following these two entries would recurse into the same folder or climb to its
            // parent.
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = Folder + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path + L"\\");
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        // An open search handle can keep the folder in use, so it is closed before the folder is
        // removed.
        FindClose(find);
    }
    RemoveDirectoryW(Folder.c_str());
}

} // namespace

std::wstring TestProgramFolder() {
    std::wstring program = ProgramFileName();
    // The + 1 keeps the trailing backslash.
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

std::wstring ProbePath(const std::wstring& Name) {
    return TestProgramFolder() + Name + L".exe";
}

TScratchFolder::TScratchFolder(const std::wstring& NamePart) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // Process id and tick count keep runs apart; NamePart can separate folders made within the
    // same tick. If the name exists all the same, CreateDirectoryW fails and the constructor
    // throws.
    FPath = std::wstring(temp) + L"ordanel-shell-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + NamePart + L"\\";
    if (!CreateDirectoryW(FPath.c_str(), nullptr))
        throw std::runtime_error("cannot create a scratch folder");
}

TScratchFolder::~TScratchFolder() {
    RemoveTree(FPath);
}

TScopedPath::~TScopedPath() {
    DWORD attributes = GetFileAttributesW(FPath.c_str());
    // A path that no longer exists takes the other branch, where DeleteFileW fails without effect.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        RemoveDirectoryW(FPath.c_str());
    else
        DeleteFileW(FPath.c_str());
}

void CopyFileOrThrow(const std::wstring& From, const std::wstring& To) {
    // FALSE lets the copy replace an existing file.
    if (!CopyFileW(From.c_str(), To.c_str(), FALSE))
        throw std::runtime_error("cannot copy a probe program");
}

void WriteFileBytes(const std::wstring& Path, const std::string& Bytes) {
    HANDLE file =
        CreateFileW(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create a test file");
    DWORD written = 0;
    BOOL ok = WriteFile(file, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A write that stops short counts as a failure too.
    if (!ok || written != Bytes.size())
        throw std::runtime_error("cannot write a test file");
}

void PatchTimeDateStamp(const std::wstring& Path, DWORD Stamp) {
    HANDLE file =
        CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open a probe copy");
    IMAGE_DOS_HEADER dos{};
    DWORD done = 0;
    ReadFile(file, &dos, sizeof dos, &done, nullptr);
    // The stamp follows the four-byte signature and the machine, section count fields of the file header.
    LONG offset = dos.e_lfanew + 4 + offsetof(IMAGE_FILE_HEADER, TimeDateStamp);
    // With e_lfanew at 128, for example, the stamp is at 128 + 4 + 4 = 136. Four bytes are
    // overwritten in place, so the file keeps its length.
    SetFilePointer(file, offset, nullptr, FILE_BEGIN);
    BOOL ok = WriteFile(file, &Stamp, sizeof Stamp, &done, nullptr);
    CloseHandle(file);
    if (!ok || done != sizeof Stamp)
        throw std::runtime_error("cannot patch the time stamp");
}
