/*
 * Draws the activity strip, takes mouse and keyboard input for it and describes it to assistive
 * tools. The strip object counts entries per day and decides which unit of bars fits the width;
 * Relayout asks it again after each count or resize and drops bar indices that no longer hold. A
 * click, a key or an assistive tool ends in ClickBar or ClearChoice, and both go through Choose,
 * which stores the choice, tells assistive tools and then raises OnChoiceChange. The choice is
 * kept as days, not as a bar index, so it survives a change of unit.
 */
#include "ActivityChart.h"

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>

#include "forms/AccessibleObject.h"
#include "forms/Handles.h"

using namespace forms;

namespace {

// "1,234": counts as the hint and the description say them.
std::wstring CountText(uint64_t Count) {
    std::wstring Digits = std::to_wstring(Count);
    // Works from the right, so the positions still to be visited do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. Three digits or fewer get no comma.
    for (size_t At = Digits.size(); At > 3; At -= 3)
        Digits.insert(At - 3, 1, L',');
    return Digits;
}

std::wstring EntriesText(uint64_t Count) {
    return CountText(Count) + (Count == 1 ? L" entry" : L" entries");
}

// Room above the bars, and between the bars' foot and the line of text under them.
constexpr int TopMargin = 3, TextGap = 2;

} // namespace

// What assistive tools see of the strip: a chart named for its unit, whose simple children (ids 1 to
// the number of bars) are the bars, each named by its days, with its count as value; its default
// action clicks it. Selecting a bar chooses its days, as a click does.
class TActivityChartAccessible final : public TAccessibleObject {
  public:
    explicit TActivityChartAccessible(TActivityChart& Chart) : FChart(&Chart) {}

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override {
        if (!Count)
            return E_POINTER;
        *Count = 0;
        if (!FChart)
            return CO_E_OBJNOTCONNECTED;
        *Count = static_cast<long>(FChart->Strip().Bars().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override {
        if (!Object)
            return E_POINTER;
        *Object = nullptr;
        return Known(Child) ? S_FALSE : Unknown(); // the bars are simple elements
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override {
        // Bar is -1 for the chart itself and otherwise an index from 0, one less than the child id
        // the tool sent.
        return Answer(Name, Child, [&](int Bar) {
            *Name = Text(Bar < 0 ? FChart->ChartName() : FChart->Strip().BarName(static_cast<size_t>(Bar)));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override {
        return Answer(Value, Child, [&](int Bar) {
            // The chart as a whole has no value; Answer has already set the result to null, which
            // goes with S_FALSE.
            if (Bar < 0)
                return S_FALSE;
            *Value = Text(std::to_wstring(FChart->Strip().Bars()[static_cast<size_t>(Bar)].Count));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override {
        return Answer(Description, Child, [&](int Bar) {
            if (Bar < 0)
                return S_FALSE;
            *Description = Text(EntriesText(FChart->Strip().Bars()[static_cast<size_t>(Bar)].Count));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override {
        if (!Role)
            return E_POINTER;
        // Emptied before the child is checked, so that a refused id leaves a valid empty variant
        // behind.
        VariantInit(Role);
        return Answer(Child, [&](int Bar) {
            SetId(Role, Bar < 0 ? ROLE_SYSTEM_CHART : ROLE_SYSTEM_LISTITEM);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override {
        if (!State)
            return E_POINTER;
        VariantInit(State);
        return Answer(Child, [&](int Bar) {
            const bool Focused = FChart->Focused();
            long Value = STATE_SYSTEM_FOCUSABLE;
            if (Bar < 0) {
                Value |= Focused ? STATE_SYSTEM_FOCUSED : 0;
            } else {
                Value |= STATE_SYSTEM_SELECTABLE;
                if (Focused && Bar == FChart->FocusedBar())
                    Value |= STATE_SYSTEM_FOCUSED;
                if (IsChosen(Bar))
                    Value |= STATE_SYSTEM_SELECTED;
            }
            if (!FChart->IsShowing())
                Value |= STATE_SYSTEM_INVISIBLE;
            SetId(State, Value);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override {
        if (!Focus)
            return E_POINTER;
        VariantInit(Focus);
        if (!FChart)
            return CO_E_OBJNOTCONNECTED;
        if (!FChart->Focused())
            return S_FALSE;
        SetId(Focus, FChart->FocusedBar() + 1); // the chart itself while no bar is focused
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override {
        if (!Selection)
            return E_POINTER;
        VariantInit(Selection);
        if (!FChart)
            return CO_E_OBJNOTCONNECTED;
        // BarOf wants both ends to match. A single day chosen earlier is no bar once the strip
        // shows weeks, so no selection is reported then, although the choice still stands.
        const int Bar =
            FChart->Chosen() ? FChart->Strip().BarOf(FChart->ChosenFirstDay(), FChart->ChosenLastDay()) : -1;
        if (Bar < 0)
            return S_FALSE;
        SetId(Selection, Bar + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override {
        return Answer(Action, Child, [&](int Bar) {
            if (Bar < 0)
                return S_FALSE;
            *Action = Text(IsChosen(Bar) ? L"Show all days" : L"Show only these days");
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override {
        return Answer(Child, [&](int Bar) {
            if (Bar < 0)
                return E_INVALIDARG;
            // The focus comes first: its arrival may put the keyboard on the chosen or newest bar,
            // and SetFocusedBar then moves it to the bar asked for.
            if (Flags & SELFLAG_TAKEFOCUS) {
                FChart->SetFocus();
                FChart->SetFocusedBar(Bar);
            }
            // ClickBar toggles, so without the IsChosen test selecting a bar that is already
            // chosen would let go of it.
            if ((Flags & SELFLAG_TAKESELECTION) && !IsChosen(Bar))
                FChart->ClickBar(Bar);
            if ((Flags & SELFLAG_REMOVESELECTION) && IsChosen(Bar))
                FChart->ClearChoice();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                          VARIANT Child) override {
        if (!Left || !Top || !Width || !Height)
            return E_POINTER;
        *Left = *Top = *Width = *Height = 0;
        return Answer(Child, [&](int Bar) {
            const RECT R = Bar < 0 ? FChart->ClientRect() : FChart->BarRect(Bar);
            // Bars are measured in client coordinates, while tools expect the screen position of
            // the corner; width and height need no conversion.
            const POINT Origin = FChart->ClientToScreen({R.left, R.top});
            *Left = Origin.x;
            *Top = Origin.y;
            *Width = R.right - R.left;
            *Height = R.bottom - R.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override {
        if (!End)
            return E_POINTER;
        VariantInit(End);
        return Answer(Start, [&](int Bar) {
            // To is a child id, counted from 1, while Bar counts from 0. From Bar 2, which is id
            // 3, the next is id 4 (Bar + 2) and the previous is id 2 (Bar).
            const long Count = static_cast<long>(FChart->Strip().Bars().size());
            long To = 0;
            if (Bar < 0 && Direction == NAVDIR_FIRSTCHILD)
                To = 1;
            else if (Bar < 0 && Direction == NAVDIR_LASTCHILD)
                To = Count;
            else if (Bar >= 0 && (Direction == NAVDIR_NEXT || Direction == NAVDIR_RIGHT))
                To = Bar + 2;
            else if (Bar >= 0 && (Direction == NAVDIR_PREVIOUS || Direction == NAVDIR_LEFT))
                To = Bar;
            else if (Bar < 0)
                return Standard() ? Standard()->accNavigate(Direction, Start, End) : CO_E_OBJNOTCONNECTED;
            // Catches both ends: before the first bar To is 0, after the last it is Count + 1. An
            // empty chart and directions that mean nothing for a bar end here too.
            if (To < 1 || To > Count)
                return S_FALSE;
            SetId(End, To);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override {
        if (!Child)
            return E_POINTER;
        VariantInit(Child);
        if (!FChart)
            return CO_E_OBJNOTCONNECTED;
        const POINT At = FChart->ScreenToClient({X, Y});
        const RECT Client = FChart->ClientRect();
        if (!PtInRect(&Client, At))
            return S_FALSE;
        // BarAt looks at the horizontal place alone, so a point in the text line under a bar still
        // names that bar. Beside the bars it gives -1, which becomes 0, the chart itself.
        SetId(Child, FChart->Strip().BarAt(At.x) + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override {
        return Answer(Child, [&](int Bar) {
            if (Bar < 0)
                return DISP_E_MEMBERNOTFOUND;
            FChart->ClickBar(Bar);
            return S_OK;
        });
    }

  private:
    HWND ClientWindow() const override {
        return FChart && FChart->HandleAllocated() ? FChart->WindowHandle() : nullptr;
    }
    // From here on Known refuses each child and ClientWindow gives null, so an object that a tool
    // still holds no longer reaches into the control.
    void Forget() override { FChart = nullptr; }

    // Accepts 0 for the chart and 1 to the number of bars. The bars are looked up at each call, so
    // an id kept from before a relayout is checked against the present ones.
    bool Known(const VARIANT& Child) const {
        return FChart && Child.vt == VT_I4 && Child.lVal >= 0 &&
               static_cast<size_t>(Child.lVal) <= FChart->Strip().Bars().size();
    }
    bool IsChosen(int Bar) const {
        const TActivityBar& B = FChart->Strip().Bars()[static_cast<size_t>(Bar)];
        return FChart->Chosen() && FChart->ChosenFirstDay() == B.FirstDay &&
               FChart->ChosenLastDay() == B.LastDay;
    }
    // Calls Reply with the bar Child names (-1: the chart) when it names one.
    template <typename TReply> HRESULT Answer(const VARIANT& Child, TReply Reply) {
        if (!Known(Child))
            return Unknown();
        return Reply(static_cast<int>(Child.lVal) - 1);
    }
    // For answers that are strings: the result is null before the child is checked, so a failing
    // call never leaves the caller a stray pointer to free.
    template <typename TReply> HRESULT Answer(BSTR* Out, const VARIANT& Child, TReply Reply) {
        if (!Out)
            return E_POINTER;
        *Out = nullptr;
        return Answer(Child, Reply);
    }

    // Not owned; null once the control is gone, which is why methods that do not go through Answer
    // test it themselves.
    TActivityChart* FChart;
};

TActivityChart::TActivityChart(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 400;
    FHeight = 56;
    SetTabStop(true);
    SetParentColor(true);
    SetDoubleBuffered(true);
}

TActivityChart::~TActivityChart() {
    // Disconnect has to come before Release: tools may hold references of their own, and the
    // object then outlives the control. Release gives up the control's reference.
    if (FAccessible) {
        FAccessible->Disconnect();
        FAccessible->Release();
    }
}

void TActivityChart::DestroyWnd() {
    // The tooltip belongs to the window and goes with it.
    FHintWindow = nullptr;
}

// Count tallies days and Layout makes the bars from them, so Relayout must follow it. The old
// choice is dropped without raising OnChoiceChange; a caller that narrows rows by it has to
// refresh them itself.
void TActivityChart::CountEntries(const TUrlEntryStore& Entries) {
    FStrip.Count(Entries);
    FChosen = false;
    FFocusedBar = FHotBar = FPressedBar = -1;
    Relayout();
    // Sent even when Relayout found the same unit and number of bars, because their days and
    // counts may differ all the same.
    if (HandleAllocated())
        NotifyWinEvent(EVENT_OBJECT_REORDER, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
}

void TActivityChart::Clear() {
    CountEntries(TUrlEntryStore());
}

std::wstring TActivityChart::ChartName() const {
    return std::wstring(L"Activity ") + TActivityStrip::UnitName(FStrip.Unit());
}

std::wstring TActivityChart::BarHint(int Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FStrip.Bars().size())
        return L"";
    return FStrip.BarName(static_cast<size_t>(Index)) + L": " +
           EntriesText(FStrip.Bars()[static_cast<size_t>(Index)].Count);
}

void TActivityChart::Relayout() {
    // Taken before Layout, which may replace the bars: a narrower window can turn days into weeks,
    // and the indices kept here would then point at other days.
    const TActivityUnit Was = FStrip.Unit();
    const size_t Bars = FStrip.Bars().size();
    FStrip.Layout(ClientWidth());
    if (FStrip.Unit() != Was || FStrip.Bars().size() != Bars) {
        // Other bars now: the keyboard goes to the one that holds the chosen days, or to none.
        FFocusedBar = FChosen ? FStrip.BarOf(FChosenFirst, FChosenLast) : -1;
        FHotBar = FPressedBar = -1;
        if (HandleAllocated())
            NotifyWinEvent(EVENT_OBJECT_REORDER, WindowHandle(), OBJID_CLIENT, CHILDID_SELF);
    }
    Invalidate();
}

void TActivityChart::UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The base class goes first, so that Relayout reads the new client width.
    TCustomControl::UpdateBounds(ALeft, ATop, AWidth, AHeight);
    Relayout();
}

void TActivityChart::FontChanged() {
    // Forgets the measured height before the base class reacts, so that the next question measures
    // the new font.
    FLineHeight = 0;
    TCustomControl::FontChanged();
}

int TActivityChart::LineHeight() {
    if (FLineHeight == 0) {
        // Measured on a device context taken without the control's window, so the height is
        // available before that window exists.
        TWindowDC Screen(nullptr);
        TCanvas Canvas(Screen.Handle());
        Canvas.Font().Assign(Font());
        FLineHeight = Canvas.TextHeight(L"Ag");
    }
    return FLineHeight;
}

RECT TActivityChart::BarsRect() const {
    // The cast is there because LineHeight stores what it measured. With a client height of 56 and
    // a line of 15, the bars run from 3 to 39; in a control too low for both, the rectangle has no
    // height but is never upside down.
    const int Line = const_cast<TActivityChart*>(this)->LineHeight();
    return {0, TopMargin, ClientWidth(), std::max(TopMargin, ClientHeight() - Line - TextGap)};
}

RECT TActivityChart::BarRect(int Index) const {
    const RECT Bars = BarsRect();
    if (Index < 0 || static_cast<size_t>(Index) >= FStrip.Bars().size())
        return {0, 0, 0, 0};
    const auto I = static_cast<size_t>(Index);
    // At least one pixel wide: with 20 bars on 10 pixels, bars 2 and 3 both start at 1, and bar 2
    // would otherwise vanish.
    return {FStrip.BarLeft(I), Bars.top, std::max(FStrip.BarRight(I), FStrip.BarLeft(I) + 1), Bars.bottom};
}

void TActivityChart::Choose(bool Value, int64_t FirstDay, int64_t LastDay) {
    // The old bar is looked up before the choice is overwritten, since letting go has to name the
    // bar that lost the selection. Days that match no bar have no child to name.
    const int Was = FChosen ? FStrip.BarOf(FChosenFirst, FChosenLast) : -1;
    FChosen = Value;
    FChosenFirst = Value ? FirstDay : 0;
    FChosenLast = Value ? LastDay : 0;
    Invalidate();
    if (HandleAllocated()) {
        const int Now = FChosen ? FStrip.BarOf(FChosenFirst, FChosenLast) : -1;
        if (Now >= 0)
            NotifyWinEvent(EVENT_OBJECT_SELECTION, WindowHandle(), OBJID_CLIENT, Now + 1);
        else if (Was >= 0)
            NotifyWinEvent(EVENT_OBJECT_SELECTIONREMOVE, WindowHandle(), OBJID_CLIENT, Was + 1);
    }
    // Raised last, so that the receiver reads the new choice from the control.
    if (OnChoiceChange)
        OnChoiceChange(this);
}

void TActivityChart::ClickBar(int Index) {
    // Also takes the -1 that Click and the keyboard pass when no bar is meant.
    if (Index < 0 || static_cast<size_t>(Index) >= FStrip.Bars().size())
        return;
    const TActivityBar& Bar = FStrip.Bars()[static_cast<size_t>(Index)];
    FFocusedBar = Index;
    // Only the very same days count as a second click. If 17 March 2013 was chosen and the strip
    // now shows weeks, a click on the week of 11 to 17 March chooses that week instead of letting
    // go.
    if (FChosen && FChosenFirst == Bar.FirstDay && FChosenLast == Bar.LastDay)
        Choose(false, 0, 0);
    else
        Choose(true, Bar.FirstDay, Bar.LastDay);
}

void TActivityChart::ClearChoice() {
    // Without a choice nothing is raised, so Esc on an unnarrowed chart does not make the receiver
    // filter again.
    if (FChosen)
        Choose(false, 0, 0);
}

void TActivityChart::SetFocusedBar(int Index) {
    // Must come before the clamp, whose upper limit would be -1 for an empty strip, below its
    // lower one. The clamp itself stops Left on the first bar and Right on the last.
    if (FStrip.Bars().empty())
        return;
    Index = std::clamp(Index, 0, static_cast<int>(FStrip.Bars().size()) - 1);
    if (Index == FFocusedBar)
        return;
    FFocusedBar = Index;
    Invalidate();
    NotifyFocus();
}

void TActivityChart::NotifyFocus() {
    // Told only while the control really has the focus; with no focused bar the id is 0, the chart
    // itself.
    if (HandleAllocated() && Focused())
        NotifyWinEvent(EVENT_OBJECT_FOCUS, WindowHandle(), OBJID_CLIENT, FFocusedBar + 1);
}

void TActivityChart::SetHotBar(int Index) {
    // Mouse moves within one bar end here, without a repaint or messages to the tooltip.
    if (Index == FHotBar)
        return;
    FHotBar = Index;
    Invalidate();
    SetHintOf(Index);
}

void TActivityChart::SetHintOf(int Index) {
    if (!FHintWindow)
        return;
    TTTOOLINFOW Tool{};
    // This size leaves out the structure's last field, which older common controls do not accept.
    Tool.cbSize = TTTOOLINFOW_V2_SIZE;
    Tool.hwnd = WindowHandle();
    Tool.uId = 1;
    Tool.rect = BarRect(Index);
    // The hint covers the bar's column, also above a short bar.
    Tool.rect.top = 0;
    Tool.rect.bottom = ClientHeight();
    // The tool is found by window and id, so both must match those it was added with. For -1
    // BarRect gives an empty rectangle, which has no width for the mouse to be in.
    SendMessageW(FHintWindow, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&Tool));
    // No text: the tooltip shows nothing, also when the mouse rests again.
    const std::wstring Hint = Index >= 0 ? BarHint(Index) : std::wstring();
    Tool.lpszText = const_cast<wchar_t*>(Hint.c_str());
    SendMessageW(FHintWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&Tool));
    if (Index < 0)
        SendMessageW(FHintWindow, TTM_POP, 0, 0);
}

// The system's tooltip shows the hint of the bar under the mouse, as it does for the labels' hints.
void TActivityChart::RelayToHint(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Made at the first mouse message, and again after the window was recreated, since DestroyWnd
    // clears the handle.
    if (!FHintWindow) {
        FHintWindow =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, WindowHandle(),
                            nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!FHintWindow)
            return;
        // The longest time the tooltip accepts, about 33 seconds, so that a hint does not vanish
        // while it is being read.
        SendMessageW(FHintWindow, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(32767, 0));
        TTTOOLINFOW Tool{};
        Tool.cbSize = TTTOOLINFOW_V2_SIZE;
        Tool.hwnd = WindowHandle();
        Tool.uId = 1;
        Tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(FHintWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
        const int Hot = FHotBar;
        // A value no bar and no empty place has, so that SetHotBar sees a change and gives the new
        // tooltip its rectangle and text even when Hot is -1.
        FHotBar = -2;
        SetHotBar(Hot);
    }
    // The tool is added without the flag that lets the tooltip watch the window itself, so mouse
    // messages are handed on by hand. The position is in screen coordinates and may be negative
    // left of the main monitor, hence the signed macros.
    MSG Message{WindowHandle(), Msg, WParam, LParam, static_cast<DWORD>(GetMessageTime()), {}};
    const DWORD At = GetMessagePos();
    Message.pt = {GET_X_LPARAM(At), GET_Y_LPARAM(At)};
    SendMessageW(FHintWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&Message));
}

void TActivityChart::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    FPressedBar = FStrip.BarAt(X);
    if (FPressedBar >= 0)
        SetFocusedBar(FPressedBar);
    // The click is the answer to the hint: it goes, and shows again on another bar.
    SetHintOf(-1);
}

void TActivityChart::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    SetHotBar(FStrip.BarAt(X));
}

// Also when no bar was hot: a hint shown over a bar's column above the bar stays otherwise.
void TActivityChart::MouseLeave() {
    SetHotBar(-1);
    SetHintOf(-1);
}

void TActivityChart::Click() {
    // The click belongs to the bar where the button went down, even if the mouse has moved since.
    // Relayout clears it, so a click across a change of bars does nothing.
    const int Bar = FPressedBar;
    FPressedBar = -1;
    ClickBar(Bar);
    TCustomControl::Click();
}

LRESULT TActivityChart::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_GETOBJECT:
        // Only the low 32 bits are compared: the object id is negative, and in a 64-bit process it
        // may arrive with or without its sign extended.
        if (static_cast<DWORD>(LParam) == static_cast<DWORD>(OBJID_CLIENT)) {
            if (!FAccessible)
                FAccessible = new TActivityChartAccessible(*this);
            return LresultFromObject(__uuidof(IAccessible), WParam, static_cast<IAccessible*>(FAccessible));
        }
        break;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between controls and the bars
        // would never see them.
        return DLGC_WANTARROWS;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // Relayed and then still passed on, because the base class turns the same messages into
        // MouseMove, MouseDown and Click.
        RelayToHint(Msg, WParam, LParam);
        break;
    case WM_SETFOCUS:
        // The keyboard starts on the chosen bar, else on the newest.
        if (FFocusedBar < 0 && !FStrip.Bars().empty()) {
            const int Chosen = FChosen ? FStrip.BarOf(FChosenFirst, FChosenLast) : -1;
            FFocusedBar = Chosen >= 0 ? Chosen : static_cast<int>(FStrip.Bars().size()) - 1;
        }
        Invalidate();
        break;
    case WM_KILLFOCUS:
        Invalidate();
        break;
    case WM_KEYDOWN:
        switch (WParam) {
        case VK_LEFT:
            SetFocusedBar(FFocusedBar - 1);
            return 0;
        case VK_RIGHT:
            SetFocusedBar(FFocusedBar + 1);
            return 0;
        case VK_HOME:
            SetFocusedBar(0);
            return 0;
        case VK_END:
            SetFocusedBar(static_cast<int>(FStrip.Bars().size()) - 1);
            return 0;
        case VK_SPACE:
        case VK_RETURN:
            ClickBar(FFocusedBar);
            return 0;
        case VK_ESCAPE:
            ClearChoice();
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    const LRESULT Result = TCustomControl::WndProc(Msg, WParam, LParam);
    // Told once the focus has arrived, so that tools asking at once find the bar focused.
    if (Msg == WM_SETFOCUS)
        NotifyFocus();
    return Result;
}

void TActivityChart::Paint() {
    TCanvas& C = Canvas();
    const RECT Client = ClientRect();
    const RECT Bars = BarsRect();
    // One row less than the bars' area, as the foot line takes the lowest one.
    const int Tall = std::max(0, static_cast<int>(Bars.bottom - Bars.top) - 1);
    const std::vector<TActivityBar>& All = FStrip.Bars();
    // -1 means either no choice or chosen days that are no single bar, so it is read together with
    // FChosen. In the second case each bar that overlaps the days is marked: a week across two
    // months marks both.
    const int ChosenBar = FChosen ? FStrip.BarOf(FChosenFirst, FChosenLast) : -1;

    // The foot line across the bars, then the bars standing on it.
    C.Brush().SetColor(clBtnShadow);
    if (!All.empty())
        C.FillRect({0, Bars.bottom - 1, FStrip.BarRight(All.size() - 1), Bars.bottom});
    // Heights are relative to the fullest bar. With Tall 35 and 5000 entries at most, 2500 entries
    // give 17 pixels, and 3 entries would give 0 and are raised to 2. An empty bar skips the
    // division, so Most is never 0 there.
    for (size_t i = 0; i < All.size(); ++i) {
        const TActivityBar& Bar = All[i];
        // The chosen days are marked also where the bars no longer fit them one to one.
        const bool Marked =
            static_cast<int>(i) == ChosenBar ||
            (FChosen && ChosenBar < 0 && Bar.LastDay >= FChosenFirst && Bar.FirstDay <= FChosenLast);
        RECT R = BarRect(static_cast<int>(i));
        // A bar of a few entries among thousands still stands out from the foot line.
        const int Height =
            Bar.Count == 0
                ? 0
                : std::max(2, static_cast<int>(static_cast<uint64_t>(Bar.Count) * Tall / FStrip.Most()));
        if (Marked) {
            // The chosen bar's whole column is framed: a low bar alone would hardly show it.
            C.Brush().SetColor(clHighlight);
            C.FrameRect({R.left, R.top, R.right, R.bottom - 1});
        }
        // The fill includes the foot line's row, so an empty bar, with Height 0, still colours its
        // piece of that line when it is marked or under the mouse.
        R.top = R.bottom - 1 - Height;
        C.Brush().SetColor(Marked                           ? clHighlight
                           : static_cast<int>(i) == FHotBar ? cl3DDkShadow
                                                            : clBtnShadow);
        if (R.bottom > R.top)
            C.FillRect(R);
    }
    if (Focused() && FFocusedBar >= 0 && static_cast<size_t>(FFocusedBar) < All.size()) {
        RECT Focus = BarRect(FFocusedBar);
        InflateRect(&Focus, 1, 1);
        // Widening the first bar's frame would put its left edge at -1, outside the window.
        Focus.left = std::max(Focus.left, 0L);
        DrawFocusRect(C.Handle(), &Focus);
    }

    // Under the bars: the first bar's days at the left, the last one's at the right, and between them
    // what the strip shows or which days it has chosen.
    C.Brush().SetStyle(bsClear);
    C.Font().SetColor(clGrayText);
    RECT Line{0, Bars.bottom + TextGap - 1, Client.right, Client.bottom};
    std::wstring Middle;
    if (!All.empty()) {
        const std::wstring First = FStrip.BarName(0), Last = FStrip.BarName(All.size() - 1);
        C.DrawText(First, Line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        if (All.size() > 1)
            C.DrawText(Last, Line, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        // Leaves the middle text what the two outer ones do not use, with 12 pixels between. In a
        // width of 400, with texts of 80 and 90, it runs from 92 to 298.
        Line.left += C.TextWidth(First) + 12;
        Line.right -= (All.size() > 1 ? C.TextWidth(Last) : 0) + 12;
        // Chosen days that are no longer one bar are named as a span of days.
        const TActivityUnit Unit = ChosenBar >= 0 ? FStrip.Unit() : auDay;
        // With the day unit a chosen week in a strip of months reads "Showing 11 to 17 March 2013
        // only (Esc shows all)", where the month unit would claim the whole month.
        Middle = FChosen ? L"Showing " + TActivityStrip::SpanName(Unit, FChosenFirst, FChosenLast) +
                               L" only (Esc shows all)"
                         : ChartName();
    }
    if (FChosen)
        C.Font().SetColor(clWindowText);
    // Left out when it does not fit, rather than drawn over the days at either side.
    if (!Middle.empty() && C.TextWidth(Middle) <= Line.right - Line.left)
        C.DrawText(Middle, Line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Undoes the clear style that kept the text from painting a background.
    C.Brush().SetStyle(bsSolid);
}
