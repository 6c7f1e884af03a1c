/*
 * Writes the controls and menu items under a component as lines of text and sends that text to a
 * process that asks for it. AnswerAutomationRequest() checks the request, has AutomationListing()
 * build the whole text by walking the tree of owners, and sends it back before it returns.
 */
#include "Automation.h"

#include "Controls.h"
#include "Menus.h"

namespace forms {

namespace {

std::wstring Flags(bool Visible, bool Enabled) {
    return std::wstring(L" visible=") + (Visible ? L"1" : L"0") + L" enabled=" + (Enabled ? L"1" : L"0");
}

// Keeps each entry on one line: a CR LF pair becomes the two characters \n, and a lone CR
// disappears.
std::wstring OneLine(const std::wstring& Text) {
    std::wstring Out;
    Out.reserve(Text.size());
    for (wchar_t c : Text) {
        if (c == L'\n')
            Out += L"\\n";
        else if (c != L'\r')
            Out += c;
    }
    return Out;
}

// Depth first: a component's own line comes before those of what it owns. One that is neither a
// control nor a menu item gets no line but is still searched, and its name stays part of the path.
void List(const TComponent& Owner, const std::wstring& Prefix, std::wstring& Out) {
    for (int i = 0; i < Owner.ComponentCount(); ++i) {
        const TComponent* Component = Owner.Components(i);
        const std::wstring Path =
            Prefix + (Component->Name().empty() ? L"#" + std::to_wstring(i) : Component->Name());
        if (const auto* Control = dynamic_cast<const TControl*>(Component))
            Out += Path + L"=" + OneLine(Control->AutomationText()) + L"\n";
        else if (const auto* Item = dynamic_cast<const TMenuItem*>(Component))
            Out += Path + L"=" + OneLine(Item->Caption()) + Flags(Item->Visible(), Item->Enabled()) + L" command=" +
                   std::to_wstring(Item->Command()) + L"\n";
        List(*Component, Path + L".", Out);
    }
}

} // namespace

// After "screen=" come the client area's left and top on the screen, then the control's width and
// height, as in "OK visible=1 enabled=1 screen=100,200,75,25".
std::wstring TControl::AutomationText() const {
    const POINT Origin = ClientToScreen({0, 0});
    return Caption() + Flags(Visible(), Enabled()) + L" screen=" + std::to_wstring(Origin.x) + L"," +
           std::to_wstring(Origin.y) + L"," + std::to_wstring(FWidth) + L"," + std::to_wstring(FHeight);
}

std::wstring AutomationListing(const TComponent& Root) {
    std::wstring Out;
    List(Root, L"", Out);
    return Out;
}

bool AnswerAutomationRequest(HWND Self, WPARAM WParam, LPARAM LParam, const TComponent& Root) {
    const auto* Request = reinterpret_cast<const COPYDATASTRUCT*>(LParam);
    const auto Requester = reinterpret_cast<HWND>(WParam);
    if (!Request || Request->dwData != AutomationRequestTag || !IsWindow(Requester))
        return false;
    const std::wstring Listing = AutomationListing(Root);
    // cbData counts bytes, not characters: a listing of 10 characters is 20 bytes.
    COPYDATASTRUCT Reply{AutomationRequestTag, static_cast<DWORD>(Listing.size() * sizeof(wchar_t)),
                         const_cast<wchar_t*>(Listing.data())};
    DWORD_PTR Ignored = 0;
    // The call is synchronous, so Listing outlives its use by the receiver. A requester that hangs
    // costs at most about five seconds, and the result stays true, as the message was a request
    // all the same.
    SendMessageTimeoutW(Requester, WM_COPYDATA, reinterpret_cast<WPARAM>(Self), reinterpret_cast<LPARAM>(&Reply),
                        SMTO_ABORTIFHUNG, 5000, &Ignored);
    return true;
}

} // namespace forms
