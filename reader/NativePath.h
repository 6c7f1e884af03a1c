#pragma once
#include <string>
#include <string_view>

// A file name as the system holds it, carried in the wide strings the reading works in. Windows names
// are UTF-16 already. Elsewhere a name is any bytes: valid UTF-8 becomes its characters, and each byte
// that is not part of valid UTF-8 becomes the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF), which no
// valid UTF-8 gives, so that the name can be turned back into exactly its own bytes to be opened.
std::wstring NativePathToWide(std::string_view Bytes);
std::string WidePathToNative(std::wstring_view Path);
