#include "TreeHint.h"

#include <algorithm>

namespace vtree {

namespace {

constexpr int Padding = 3;

UINT TextFormat() {
    return DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL;
}

} // namespace

TTreeHint::~TTreeHint() {
    if (FWindow)
        DestroyWindow(FWindow);
}

LRESULT CALLBACK TTreeHint::WindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* self = reinterpret_cast<TTreeHint*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    switch (Msg) {
    case WM_PAINT:
        if (self) {
            self->Paint();
            return 0;
        }
        break;
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the mouse goes on to the tree below
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCDESTROY:
        // Destroyed with the window that owns it: the handle must not be used again.
        if (self)
            self->FWindow = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(Window, Msg, WParam, LParam);
}

void TTreeHint::Show(HWND Owner, const std::wstring& Text, HFONT Font, POINT Screen) {
    if (!FWindow) {
        static const ATOM Registered = [] {
            WNDCLASSEXW c{};
            c.cbSize = sizeof c;
            c.style = CS_SAVEBITS | CS_DROPSHADOW;
            c.lpfnWndProc = WindowProc;
            c.hInstance = GetModuleHandleW(nullptr);
            c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            c.lpszClassName = ClassName;
            return RegisterClassExW(&c);
        }();
        (void)Registered;
        FWindow = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, ClassName, L"",
                                  WS_POPUP | WS_BORDER, 0, 0, 0, 0, Owner, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
        if (!FWindow)
            return;
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    FText = Text;
    FFont = Font;
    SetWindowTextW(FWindow, Text.c_str());

    // As wide as the text, up to the monitor's width less a margin; a longer text wraps.
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoW(MonitorFromPoint(Screen, MONITOR_DEFAULTTONEAREST), &Monitor);
    const RECT Work = Monitor.rcWork;
    const int MaxWidth = std::max<int>(100, (Work.right - Work.left) - 16 - 2 * Padding);
    RECT Measure{0, 0, MaxWidth, 0};
    HDC Dc = GetDC(FWindow);
    HGDIOBJ Old = SelectObject(Dc, Font ? Font : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(Dc, Text.c_str(), static_cast<int>(Text.size()), &Measure, TextFormat() | DT_CALCRECT);
    SelectObject(Dc, Old);
    ReleaseDC(FWindow, Dc);
    const int Width = Measure.right + 2 * Padding + 2, Height = Measure.bottom + 2 * Padding + 2;
    int X = Screen.x + 12, Y = Screen.y + 20;
    X = std::max<int>(Work.left, std::min<int>(X, Work.right - Width));
    if (Y + Height > Work.bottom)
        Y = Screen.y - Height - 4;
    SetWindowPos(FWindow, HWND_TOPMOST, X, Y, Width, Height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(FWindow, nullptr, TRUE);
}

void TTreeHint::Hide() {
    if (FWindow && IsWindowVisible(FWindow))
        ShowWindow(FWindow, SW_HIDE);
}

void TTreeHint::Paint() {
    PAINTSTRUCT ps;
    HDC Dc = BeginPaint(FWindow, &ps);
    RECT Client;
    GetClientRect(FWindow, &Client);
    FillRect(Dc, &Client, GetSysColorBrush(COLOR_INFOBK));
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, GetSysColor(COLOR_INFOTEXT));
    HGDIOBJ Old = SelectObject(Dc, FFont ? FFont : GetStockObject(DEFAULT_GUI_FONT));
    RECT Text = Client;
    InflateRect(&Text, -Padding, -Padding);
    DrawTextW(Dc, FText.c_str(), static_cast<int>(FText.size()), &Text, TextFormat());
    SelectObject(Dc, Old);
    EndPaint(FWindow, &ps);
}

} // namespace vtree
