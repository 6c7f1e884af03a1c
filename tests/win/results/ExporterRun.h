#pragma once
// Runs ordanel-export.exe as its own process, for tests that hold the window against the exporter.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

// What ordanel-export writes to its standard output for these arguments.
inline std::string ExporterOutput(const std::wstring& Arguments, const TTempFolder& T) {
    std::wstring Exe = L"Z:" ORDANEL_EXPORT_EXE;
    for (wchar_t& C : Exe)
        if (C == L'/')
            C = L'\\';
    const std::filesystem::path Out = T / "exporter-output";
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    HANDLE File = CreateFileW(Out.c_str(), GENERIC_WRITE, 0, &Inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdOutput = File;
    std::wstring CommandLine = L"\"" + Exe + L"\" " + Arguments;
    PROCESS_INFORMATION Info{};
    const bool Started = CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &Startup, &Info);
    CloseHandle(File);
    EXPECT_TRUE(Started) << "ordanel-export.exe did not start";
    if (!Started)
        return "";
    WaitForSingleObject(Info.hProcess, 60000);
    CloseHandle(Info.hProcess);
    CloseHandle(Info.hThread);
    std::ifstream In(Out, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}
