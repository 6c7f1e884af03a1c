#pragma once
#include <string>
#include <string_view>

// What a message shows of a path or other text: UTF-8, in which nothing the text holds can act on a
// terminal or start a line of its own. Control characters (U+0000-U+001F, U+007F, U+0080-U+009F) are
// written \xNN; a lone surrogate U+DC80-U+DCFF, which stands for a byte of a native name that is not
// UTF-8, is written \xNN of that byte; any other lone surrogate \uDXXX.
std::string MessageText(std::wstring_view Text);
// The same, appended to Out.
void AppendMessageText(std::string& Out, std::wstring_view Text);
