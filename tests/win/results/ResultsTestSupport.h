#pragma once
// Entry lists built in memory and a look at the results tree as the user sees it.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/IndexTime.h"
#include "reader/UrlEntry.h"
#include "results/DatePeriods.h"
#include "results/frmOrdanel.h"

// A form made by a test, whose destroy handling runs while the whole form still exists, as it does when
// an owner frees it (a plain destructor would raise OnDestroy after the derived form's parts are gone).
template <typename TFormClass> class TTestForm : public TFormClass {
  public:
    using TFormClass::TFormClass;
    ~TTestForm() override { this->BeforeDestruction(); }
};

struct TEntrySpec {
    std::wstring Url;
    double LastAccessed = 0;
    double LastModified = 0;
};

inline TUrlEntryStore MakeEntries(const std::vector<TEntrySpec>& Specs) {
    TUrlEntryStore Store;
    for (const TEntrySpec& S : Specs) {
        TUrlEntry& Entry = Store.Add(S.Url);
        Entry.LastAccessed = S.LastAccessed;
        Entry.LastModified = S.LastModified;
    }
    return Store;
}

inline double At(int Y, int M, int D, int h = 0, int m = 0, int s = 0, int ms = 0) {
    return EncodeDateTime({Y, M, D, h, m, s, ms});
}

// One group row as shown: its caption cell (with the count the tree adds), whether it is expanded,
// and the first cell of each of its entries. Rows the filter hides are not shown.
struct TGroupRow {
    std::wstring Caption;
    bool Expanded;
    std::vector<std::wstring> Names;
    bool operator==(const TGroupRow&) const = default;
};

inline std::vector<TGroupRow> Rows(TOrdanel2& Window) {
    std::vector<TGroupRow> Out;
    TGroupedVirtualStringTree& Tree = *Window.GVST;
    for (vtree::PVirtualNode Group = Tree.GetFirst(); Group; Group = Tree.GetNextSibling(Group)) {
        if (Tree.IsFiltered(Group))
            continue;
        TGroupRow Row{Tree.GetText(Group, 0), Tree.Expanded(Group), {}};
        for (vtree::PVirtualNode Node = Tree.GetFirstChild(Group); Node; Node = Tree.GetNextSibling(Node))
            if (!Tree.IsFiltered(Node))
                Row.Names.push_back(Tree.GetText(Node, 0));
        Out.push_back(std::move(Row));
    }
    return Out;
}

// Text as a node record keeps it: through the ANSI code page, at most MaxBytes bytes.
inline std::wstring ThroughAnsi(const std::wstring& Text, int MaxBytes) {
    char Bytes[1024] = {};
    int Length = WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), Bytes,
                                     sizeof Bytes, nullptr, nullptr);
    if (Length > MaxBytes)
        Length = MaxBytes;
    wchar_t Wide[1024] = {};
    const int WideLength = MultiByteToWideChar(CP_ACP, 0, Bytes, Length, Wide, 1024);
    return std::wstring(Wide, static_cast<size_t>(WideLength > 0 ? WideLength : 0));
}

// Whether the window has finished a reading: its list can then be saved.
inline bool ReadingFinished(const TOrdanel2& Window) {
    return Window.mnuSaveList->Enabled();
}

// Handles this thread's messages (a reader's reports arrive as messages) until Done or Limit ms.
inline bool PumpUntil(const std::function<bool()>& Done, DWORD Limit = 60000) {
    const DWORD Start = GetTickCount();
    MSG Msg;
    while (!Done()) {
        if (GetTickCount() - Start > Limit)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&Msg);
            DispatchMessageW(&Msg);
        }
    }
    return true;
}

// How many readings the window's caption tells of.
inline int Suffixes(const std::wstring& Caption) {
    int Count = 0;
    for (size_t At = Caption.find(L" - Found "); At != std::wstring::npos;
         At = Caption.find(L" - Found ", At + 1))
        ++Count;
    return Count;
}

inline std::wstring LocaleText(LCTYPE Type) {
    wchar_t Buffer[64] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, Type, Buffer, 64);
    return Buffer;
}
