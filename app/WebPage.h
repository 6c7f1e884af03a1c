#pragma once
#include <string>

// Scheme and host of the maker's web site, without a trailing slash. Every address the program opens
// is built from it.
inline constexpr wchar_t WebSiteAddress[] = L"http://www.merrowind.example";

// Opens an address in the user's browser: the program of the http open command when the registry names
// one between double quotes, else whatever the shell opens web addresses with. Never reports a failure.
void OpenWebPage(const std::wstring& Address);

// The program named by an http open command: the text between its first two double quotes, or nothing.
std::wstring BrowserProgramOf(const std::wstring& Command);
// The default value of HKEY_CLASSES_ROOT\http\shell\open\command, or nothing when it cannot be read.
std::wstring ReadBrowserCommand();

// The pages of the main window's menu items and links.
std::wstring UpdateCheckAddress();
std::wstring SupportAddress();
std::wstring ProductAddress();
std::wstring SweepsteadAddress();
