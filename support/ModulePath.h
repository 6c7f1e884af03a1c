#pragma once
#include <string>

// Full path of the running program's file, whatever its length.
std::wstring ProgramFileName();
