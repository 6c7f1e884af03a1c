// Linked into the e2e build of the program only: watches the user-interface thread's messages for the
// driver's listing request and answers it. The program's own windows know nothing of it.
#include "ProgramListing.h"

#include <string>

#include "forms/Controls.h"
#include "forms/Forms.h"
#include "forms/Menus.h"

namespace {

using namespace forms;

std::wstring Flags(bool Visible, bool Enabled) {
    return std::wstring(L" visible=") + (Visible ? L"1" : L"0") + L" enabled=" + (Enabled ? L"1" : L"0");
}

// Keeps a caption from breaking the listing's one line per entry: a line feed becomes a backslash
// and an n, and a carriage return is dropped, so CR LF yields a single mark.
std::wstring OneLine(const std::wstring& Text) {
    std::wstring Out;
    for (wchar_t c : Text) {
        if (c == L'\n')
            Out += L"\\n";
        else if (c != L'\r')
            Out += c;
    }
    return Out;
}

// Whether the user can use the control: it and every parent enabled.
bool Usable(const TControl& Control) {
    for (const TControl* C = &Control; C; C = C->Parent())
        if (!C->Enabled())
            return false;
    return true;
}

std::wstring Line(const TControl& Control) {
    const POINT Origin = Control.ClientToScreen({0, 0});
    std::wstring Out = Control.Caption() + Flags(Control.Visible(), Usable(Control)) + L" screen=" +
                       std::to_wstring(Origin.x) + L"," + std::to_wstring(Origin.y) + L"," +
                       std::to_wstring(Control.Width()) + L"," + std::to_wstring(Control.Height());
    // The window field is left out for a control that draws without a window of its own, and for
    // one whose handle is not allocated yet.
    if (const auto* Windowed = dynamic_cast<const TWinControl*>(&Control);
        Windowed && Windowed->HandleAllocated()) {
        wchar_t Hex[32];
        swprintf(Hex, 32, L"%llx",
                 static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(Windowed->WindowHandle())));
        Out += std::wstring(L" window=") + Hex;
    }
    return Out;
}

// Walks the ownership tree depth first, an owner's line before those of what it owns. A component
// that is neither control nor menu item gets no line, yet its own components are still listed
// under its path: an unnamed first child of Panel gives the prefix "Panel.#0.".
void List(const TComponent& Owner, const std::wstring& Prefix, std::wstring& Out) {
    for (int i = 0; i < Owner.ComponentCount(); ++i) {
        const TComponent* Component = Owner.Components(i);
        const std::wstring Path =
            Prefix + (Component->Name().empty() ? L"#" + std::to_wstring(i) : Component->Name());
        if (const auto* Control = dynamic_cast<const TControl*>(Component))
            Out += Path + L"=" + OneLine(Line(*Control)) + L"\n";
        else if (const auto* Item = dynamic_cast<const TMenuItem*>(Component))
            Out += Path + L"=" + OneLine(Item->Caption()) + Flags(Item->Visible(), Item->Enabled()) +
                   L" command=" + std::to_wstring(Item->Command()) + L"\n";
        List(*Component, Path + L".", Out);
    }
}

// Windows gives the same number to each process that registers this name, so driver and program
// agree on it. It must stay above Watcher: initialisation runs in order of definition, and the
// hook compares against it.
const UINT ListingRequest = RegisterWindowMessageW(e2e::ListingRequestName);

// A WH_CALLWNDPROC hook sees messages that are sent, before the window procedure gets them, but
// not posted ones, so the request has to be sent.
LRESULT CALLBACK Watch(int Code, WPARAM WParam, LPARAM LParam) {
    const auto* Sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Code == HC_ACTION && Sent->message == ListingRequest) {
        const auto Requester = reinterpret_cast<HWND>(Sent->wParam);
        const auto* Form = dynamic_cast<TCustomForm*>(TWinControl::FindControl(Sent->hwnd));
        if (IsWindow(Requester) && Form && !Form->Parent()) {
            std::wstring Listing;
            List(*Form, L"", Listing);
            // The size is in bytes, two for each UTF-16 unit. The reply points into Listing, which
            // outlives the synchronous send below.
            COPYDATASTRUCT Reply{e2e::ListingReplyTag, static_cast<DWORD>(Listing.size() * sizeof(wchar_t)),
                                 Listing.data()};
            DWORD_PTR Ignored = 0;
            // The time limit of 5000 ms keeps a requester that does not answer from holding up the
            // user-interface thread for good.
            SendMessageTimeoutW(Requester, WM_COPYDATA, reinterpret_cast<WPARAM>(Sent->hwnd),
                                reinterpret_cast<LPARAM>(&Reply), SMTO_ABORTIFHUNG, 5000, &Ignored);
        }
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// Made before the program's entry point runs, on the thread that will run its windows.
const HHOOK Watcher = SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, GetCurrentThreadId());

} // namespace
