#pragma once

// The maker's words in the About box.
inline constexpr wchar_t CopyrightNotice[] =
    L"Copyright \u00A9 2008-2014 Merrowind Software.\r\nAll rights reserved.";

inline constexpr wchar_t LegalWarning[] =
    L"Warning: this computer program is protected by copyright law and international treaties. "
    L"Unauthorized reproduction or distribution of this program, or any portion of it, may result in "
    L"civil and criminal penalties, and will be prosecuted to the extent possible under the law.";
