#pragma once
// Runs ordanel-export.exe as its own process, for tests that hold the window against the exporter.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

// How a run of ordanel-export ended: its status, and what it wrote to its standard output and error.
struct TExporterExit {
    DWORD Code = 0;
    std::string Out, Err;
};

inline TExporterExit RunExporterProcess(const std::wstring& Arguments, const TTempFolder& T) {
    std::wstring Exe = L"Z:" ORDANEL_EXPORT_EXE;
    for (wchar_t& C : Exe)
        if (C == L'/')
            C = L'\\';
    const std::filesystem::path Out = T / "exporter-output", Err = T / "exporter-errors";
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    HANDLE OutFile = CreateFileW(Out.c_str(), GENERIC_WRITE, 0, &Inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE ErrFile = CreateFileW(Err.c_str(), GENERIC_WRITE, 0, &Inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdOutput = OutFile;
    Startup.hStdError = ErrFile;
    std::wstring CommandLine = L"\"" + Exe + L"\" " + Arguments;
    PROCESS_INFORMATION Info{};
    const bool Started = CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &Startup, &Info);
    CloseHandle(OutFile);
    CloseHandle(ErrFile);
    TExporterExit Exit;
    EXPECT_TRUE(Started) << "ordanel-export.exe did not start";
    if (!Started)
        return Exit;
    WaitForSingleObject(Info.hProcess, 60000);
    GetExitCodeProcess(Info.hProcess, &Exit.Code);
    CloseHandle(Info.hProcess);
    CloseHandle(Info.hThread);
    const auto Slurp = [](const std::filesystem::path& Path) {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    };
    Exit.Out = Slurp(Out);
    Exit.Err = Slurp(Err);
    return Exit;
}

// What ordanel-export writes to its standard output for these arguments.
inline std::string ExporterOutput(const std::wstring& Arguments, const TTempFolder& T) {
    return RunExporterProcess(Arguments, T).Out;
}
