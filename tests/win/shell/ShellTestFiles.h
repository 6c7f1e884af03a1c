#pragma once
#include <windows.h>

#include <string>

// Files the shell tests build on: the probe programs beside the test program, and scratch folders that
// are removed with everything in them when the test ends.

std::wstring TestProgramFolder(); // ends in a backslash
std::wstring ProbePath(const std::wstring& Name);

class TScratchFolder {
  public:
    explicit TScratchFolder(const std::wstring& NamePart = L"");
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::wstring& Path() const { return FPath; } // ends in a backslash

  private:
    std::wstring FPath;
};

// Removes a file or an empty folder when it goes out of scope.
class TScopedPath {
  public:
    explicit TScopedPath(std::wstring Path) : FPath(std::move(Path)) {}
    ~TScopedPath();
    TScopedPath(const TScopedPath&) = delete;
    TScopedPath& operator=(const TScopedPath&) = delete;

  private:
    std::wstring FPath;
};

void CopyFileOrThrow(const std::wstring& From, const std::wstring& To);
void WriteFileBytes(const std::wstring& Path, const std::string& Bytes);
// Writes a new link time stamp into the image header of a program file.
void PatchTimeDateStamp(const std::wstring& Path, DWORD Stamp);
