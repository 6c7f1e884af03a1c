// The Windows exporter reads no disk images: given one, it says that the Linux exporter reads them and
// ends with status 2 before reading anything.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace {

struct TExit {
    DWORD Code = 0;
    std::string Err;
};

TExit RunExporter(const std::wstring& Arguments, const TTempFolder& T) {
    std::wstring Exe = L"Z:" ORDANEL_EXPORT_EXE;
    for (wchar_t& C : Exe)
        if (C == L'/')
            C = L'\\';
    const std::filesystem::path ErrPath = T / "err.txt";
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    HANDLE Err = CreateFileW(ErrPath.c_str(), GENERIC_WRITE, 0, &Inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdError = Err;
    std::wstring CommandLine = L"\"" + Exe + L"\" " + Arguments;
    PROCESS_INFORMATION Info{};
    const bool Started = CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &Startup, &Info);
    CloseHandle(Err);
    TExit Exit;
    EXPECT_TRUE(Started) << "ordanel-export.exe did not start";
    if (!Started)
        return Exit;
    WaitForSingleObject(Info.hProcess, 60000);
    GetExitCodeProcess(Info.hProcess, &Exit.Code);
    CloseHandle(Info.hProcess);
    CloseHandle(Info.hThread);
    std::ifstream In(ErrPath, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    Exit.Err = S.str();
    return Exit;
}

} // namespace

TEST(DiskImages, TheWindowsExporterSendsThemToTheLinuxOne) {
    TTempFolder T;
    std::string Disk(4096, '\0');
    Disk[510] = 0x55;
    Disk[511] = static_cast<char>(0xAA);
    std::ofstream(T / "disk.dd", std::ios::binary) << Disk;
    std::ofstream(T / "case.E01", std::ios::binary) << std::string("EVF\x09\x0d\x0a\xff\x00", 8) << Disk;
    for (const char* Image : {"disk.dd", "case.E01"}) {
        const TExit Exit = RunExporter(L"\"" + (T / Image).wstring() + L"\"", T);
        EXPECT_EQ(Exit.Code, 2u);
        EXPECT_NE(Exit.Err.find("disk images are read by the Linux exporter, not on Windows: "),
                  std::string::npos)
            << Exit.Err;
        EXPECT_NE(Exit.Err.find(Image), std::string::npos) << Exit.Err;
    }
}
