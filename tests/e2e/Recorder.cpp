// Stands in for the browser: writes the arguments it was started with, one a line, to
// recorded-arguments.txt beside itself.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int Count = 0;
    LPWSTR* Arguments = CommandLineToArgvW(GetCommandLineW(), &Count);
    wchar_t Path[MAX_PATH];
    std::wstring File(Path, GetModuleFileNameW(nullptr, Path, MAX_PATH));
    File = File.substr(0, File.find_last_of(L"\\/") + 1) + L"recorded-arguments.txt";
    std::wstring Text;
    for (int i = 1; i < Count; ++i)
        Text += std::wstring(Arguments[i]) + L"\n";
    LocalFree(Arguments);
    if (FILE* Out = _wfopen(File.c_str(), L"wb")) {
        std::fwrite(Text.data(), sizeof(wchar_t), Text.size(), Out);
        std::fclose(Out);
    }
    return 0;
}
