#pragma once
#include <string>

// The link time stamp in the file's image header as a date value (days since 30 December 1899, the fraction
// being the time of day), in UTC as the linker wrote it. Raises the operating-system error when the file
// cannot be opened or is not an executable image.
double GetFileBuildDate(const std::wstring& FileName);
