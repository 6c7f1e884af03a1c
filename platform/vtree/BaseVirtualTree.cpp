/*
 * Runs the window side of a tree control: scrolling, the header strip, cell hints, timers and
 * message dispatch. WndProc receives the messages and passes most of the work to the methods above
 * it, while painting of rows, selection and keys go on to PaintRows, HandleMouseDown and
 * WMKeyDown. The header lies in the non-client area but is hit-tested as client, so its mouse
 * messages arrive with a negative y. FOffsetX and FOffsetY link client and tree coordinates
 * throughout: tree x is client x plus FOffsetX. While FUpdateCount is above zero, repaints and
 * scroll bar updates are held back.
 */
#include "BaseVirtualTree.h"

#include <algorithm>
#include <windowsx.h>

namespace vtree {

namespace {
constexpr UINT_PTR ChangeTimerId = 1;
constexpr UINT_PTR HintTimerId = 2;
constexpr UINT HintDelay = 500; // ms the mouse rests on a cell before its hint shows
// Pixels on either side of a column's right edge that still count as the edge: an edge at 100 is
// gripped from 97 to 103.
constexpr int ColumnEdgeGrip = 3;
} // namespace

TBaseVirtualTree::TBaseVirtualTree(TComponent* AOwner)
    : TControlBase(AOwner), Header([this] {
          // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, so the strip cut off for the
          // header is worked out anew. InvalidateTree alone would not do: it marks just the client
          // area, and the header lies outside it.
          if (HandleAllocated()) {
              SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
              UpdateScrollBars();
          }
          InvalidateTree();
      }) {
    SetTabStop(true);
    SetColor(clWindow);
}

TBaseVirtualTree::~TBaseVirtualTree() {
    // The nodes go here, in the destructor's body, because DoFreeNode still needs this object's
    // members, which are destroyed once the body ends.
    FNodes.Clear([this](PVirtualNode node) { DoFreeNode(node); });
}

void TBaseVirtualTree::CreateParams(TCreateParams& Params) {
    TControlBase::CreateParams(Params);
    Params.Style |= WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
    // Without CS_DBLCLKS Windows sends a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK, and
    // neither the rows nor the header would see a double click.
    Params.ClassStyle |= CS_DBLCLKS;
}

bool TBaseVirtualTree::HasFocus() const {
    // The handle is tested first because GetFocus returns null when no window of this thread has
    // the focus; a control without a window would otherwise compare equal to it.
    return WindowHandle() && GetFocus() == WindowHandle();
}

int TBaseVirtualTree::RowsClientWidth() {
    return std::max(0, ClientWidth());
}

int TBaseVirtualTree::RowsClientHeight() {
    // Kept from going below zero because UpdateScrollBars casts it to an unsigned page size, where
    // a negative height would become a huge one.
    return std::max(0, ClientHeight());
}

void TBaseVirtualTree::InvalidateTree() {
    // Bulk operations invalidate once per node; one pending invalidation covers them all.
    if (FUpdateCount == 0 && HandleAllocated() && !FInvalidated) {
        FInvalidated = true;
        // FALSE leaves the background unerased, in line with WM_ERASEBKGND, so PaintRows draws
        // over the old pixels without a flash.
        InvalidateRect(WindowHandle(), nullptr, FALSE);
    }
}

void TBaseVirtualTree::UpdateScrollBars() {
    if (FUpdateCount > 0 || !HandleAllocated())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    std::int64_t total = FNodes.TotalHeight();
    // nMax is the last pixel, not the count, hence the minus one: 1000 pixels of rows give 999,
    // and with a page of 400 the thumb stops at 999 - 400 + 1 = 600. The cap is there because the
    // total is 64-bit and SCROLLINFO holds an int.
    si.nMax = static_cast<int>(std::min<std::int64_t>(total, 0x7FFFFFFF) - 1);
    si.nPage = static_cast<UINT>(RowsClientHeight());
    si.nPos = static_cast<int>(FOffsetY);
    SetScrollInfo(WindowHandle(), SB_VERT, &si, TRUE);
    si.nMax = Header.Columns.TotalWidth() - 1;
    si.nPage = static_cast<UINT>(RowsClientWidth());
    si.nPos = FOffsetX;
    SetScrollInfo(WindowHandle(), SB_HORZ, &si, TRUE);
}

void TBaseVirtualTree::RowsChanged() {
    // Rows came, went or changed height: the offset must stay within them and the scroll bars must show
    // them. Inside an update bracket EndUpdate does this once for all the changes.
    if (FUpdateCount == 0)
        SetOffsetY(FOffsetY);
}

void TBaseVirtualTree::StartChangeTimer() {
    if (!HandleAllocated()) {
        // without a window there is nothing to time the report with: give it now
        FlushChanges();
        return;
    }
    FChangeTimerRunning = true;
    // Setting a timer whose id is already running restarts its countdown, so repeated calls within
    // ChangeDelay end in one WM_TIMER after the last of them. The timer repeats until it is
    // killed, which StopChangeTimer does.
    SetTimer(WindowHandle(), ChangeTimerId, ChangeDelay, nullptr);
}

void TBaseVirtualTree::StopChangeTimer() {
    if (FChangeTimerRunning && HandleAllocated())
        KillTimer(WindowHandle(), ChangeTimerId);
    // Cleared even when the window is gone, since its timers went with it and there is nothing
    // left to kill.
    FChangeTimerRunning = false;
}

// Gives the header strip in window coordinates, as a DC from GetWindowDC expects, by measuring how
// far the client origin lies from the window's corner. With the window at (100, 100), the client
// origin at (102, 130) and a header of 28, the strip runs from y 2 to y 30. This relies on
// WM_NCCALCSIZE having moved the client area down by Header.Height.
RECT TBaseVirtualTree::HeaderWindowRect() {
    RECT window{}, client{};
    GetWindowRect(WindowHandle(), &window);
    GetClientRect(WindowHandle(), &client);
    POINT origin{0, 0};
    ::ClientToScreen(WindowHandle(), &origin);
    int left = origin.x - window.left;
    int top = origin.y - window.top;
    return {left, top - Header.Height, left + client.right, top};
}

// Draws the whole strip into a bitmap and copies it over in one go, so the header does not flicker
// while columns are dragged or scrolled. Coordinates inside the bitmap start at 0, and area is
// used just for the size and the final copy.
void TBaseVirtualTree::PaintHeader(HDC dc, const RECT& area) {
    forms::UniqueMemoryDC memory(CreateCompatibleDC(dc));
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    forms::UniqueBitmap bitmap(CreateCompatibleBitmap(dc, width, height));
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    {
        TCanvas canvas(memory.get());
        canvas.Brush().SetColor(clBtnFace);
        RECT all{0, 0, width, height};
        canvas.FillRect(all);
        canvas.Font().SetName(Header.FontName);
        canvas.Font().SetHeight(Header.FontHeight);
        canvas.Font().SetColor(forms::clBtnText);
        canvas.Brush().SetStyle(forms::bsClear);
        for (TColumnIndex c : Header.Columns.PositionOrder()) {
            const TVirtualTreeColumn* column = Header.Columns.Items(c);
            RECT r{column->Left - FOffsetX, 0, column->Left + column->Width - FOffsetX, height};
            // Columns scrolled wholly out to the left or right are skipped; a column partly in
            // view is drawn in full and clipped by the bitmap.
            if (r.right <= 0 || r.left >= width)
                continue;
            DrawEdge(memory.get(), &r, EDGE_RAISED, BF_RECT | BF_SOFT);
            // For a column 100 wide at x 0 the text runs from 4 to 96. With a sort glyph it ends
            // at 84 and the triangle takes 87 to 93.
            RECT text{r.left + 4, r.top, r.right - 4, r.bottom};
            const bool glyph = Header.Options.Contains(hoShowSortGlyphs) && Header.SortColumn == c;
            if (glyph)
                text.right -= 12;
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            format |= column->Alignment == taRightJustify ? DT_RIGHT
                      : column->Alignment == taCenter     ? DT_CENTER
                                                          : DT_LEFT;
            canvas.DrawText(column->Text, text, format);
            // In a column of 20 pixels or less the text area is used up once the glyph's 12 pixels
            // are taken off, so the triangle is left out instead of running over the edge.
            if (glyph && text.right > text.left) {
                int x = text.right + 3;
                int y = height / 2;
                canvas.Pen().SetColor(forms::clBtnShadow);
                canvas.Brush().SetStyle(forms::bsSolid);
                canvas.Brush().SetColor(forms::clBtnShadow);
                POINT points[3];
                if (Header.SortDirection == sdAscending)
                    points[0] = {x, y + 2}, points[1] = {x + 6, y + 2}, points[2] = {x + 3, y - 2};
                else
                    points[0] = {x, y - 2}, points[1] = {x + 6, y - 2}, points[2] = {x + 3, y + 2};
                // Polygon works on the DC directly and uses whatever pen and brush are selected
                // there, so the canvas has to put its own in place first.
                canvas.RequirePen();
                canvas.RequireBrush();
                Polygon(memory.get(), points, 3);
                // Back to the clear brush, so that the next column's text is drawn under the same
                // conditions as the first one's.
                canvas.Brush().SetStyle(forms::bsClear);
            }
        }
    }
    BitBlt(dc, area.left, area.top, width, height, memory.get(), 0, 0, SRCCOPY);
    // The bitmap was declared after the memory DC and is therefore destroyed before it; GDI does
    // not delete a bitmap that is still selected, so the old one goes back in first.
    SelectObject(memory.get(), old);
}

void TBaseVirtualTree::PaintTreeWindow() {
    PAINTSTRUCT ps;
    // Cleared before painting starts: if something calls InvalidateTree while the rows are drawn,
    // it must be able to queue another paint, which a flag still set would suppress.
    FInvalidated = false;
    HDC dc = BeginPaint(WindowHandle(), &ps);
    RECT client{};
    GetClientRect(WindowHandle(), &client);
    PaintRows(dc, client.right, ps.rcPaint.top, ps.rcPaint.bottom - ps.rcPaint.top);
    EndPaint(WindowHandle(), &ps);
}

// Serves both bars. The horizontal codes SB_LINELEFT, SB_PAGELEFT, SB_LEFT and their opposites
// have the same values as the vertical ones, so one switch covers them. Codes not listed, such as
// SB_ENDSCROLL, change nothing.
void TBaseVirtualTree::HandleScroll(int Bar, WORD Code) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(WindowHandle(), Bar, &si);
    const int line = Bar == SB_VERT ? DefaultNodeHeight : 16;
    const int page = Bar == SB_VERT ? RowsClientHeight() : RowsClientWidth();
    std::int64_t current = Bar == SB_VERT ? FOffsetY : FOffsetX;
    std::int64_t target = current;
    switch (Code) {
    case SB_LINEUP:
        target -= line;
        break;
    case SB_LINEDOWN:
        target += line;
        break;
    case SB_PAGEUP:
        target -= page;
        break;
    case SB_PAGEDOWN:
        target += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Read from SCROLLINFO because the position in the message itself has just 16 bits, which
        // a tall tree soon exceeds.
        target = si.nTrackPos;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        // This is the full extent, past the last useful offset; the setter is left to pull it back
        // by the height or width of the view.
        target = Bar == SB_VERT ? FNodes.TotalHeight() : Header.Columns.TotalWidth();
        break;
    default:
        return;
    }
    if (Bar == SB_VERT)
        SetOffsetY(target);
    else
        SetOffsetX(static_cast<int>(std::clamp<std::int64_t>(target, 0, 0x7FFFFFFF)));
}

std::int64_t TBaseVirtualTree::WheelScrollDistance(int Delta) {
    // Pixels to scroll up for a wheel turn of Delta: the system's number of lines per notch, or a page per
    // notch when it is set to scroll by pages.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const std::int64_t notch =
        lines == WHEEL_PAGESCROLL ? RowsClientHeight() : static_cast<std::int64_t>(lines) * DefaultNodeHeight;
    // Multiplying before dividing keeps fine wheel steps: with 3 lines of 18 pixels a full notch
    // of 120 gives 54, and a Delta of 60 gives 27 instead of 0.
    return Delta * notch / WHEEL_DELTA;
}

void TBaseVirtualTree::AutoSizeColumnToContent(TColumnIndex Column) {
    TVirtualTreeColumn* column = Header.Columns.Items(Column);
    if (!column)
        return;
    // Only the rows on screen are measured: the whole tree may hold a million rows.
    forms::TWindowDC screen(WindowHandle());
    TCanvas canvas(screen.Handle());
    canvas.Font().Assign(Font());
    int width = 0;
    std::int64_t top = 0;
    PVirtualNode node = FNodes.NodeAtOffset(FOffsetY, top);
    // Starts at the top of the row that holds FOffsetY, which may lie above the view. With an
    // offset of 50, a view of 100 and rows of 20, y runs from 40 to 140, so rows cut at either end
    // are measured too.
    for (std::int64_t y = top; node && y < FOffsetY + RowsClientHeight(); node = FNodes.NextVisible(node)) {
        RECT cell{0, 0, 0, node->NodeHeight};
        // The cell has no width because just content.left matters: it tells how far the text is
        // pushed in before its own width counts.
        RECT content = ContentMarginRect(&canvas, node, Column, cell);
        width = std::max<int>(width, static_cast<int>(content.left) +
                                         canvas.TextWidth(SearchText(node, Column)) + 2 * TextMargin);
        y += node->NodeHeight;
    }
    Header.SetWidthByHand(Column, width);
    // The measured width is set first, then AutoFit shares out what is left of the view, in the
    // same order as while dragging an edge.
    Header.AutoFit(RowsClientWidth());
}

// Returns the header to rest. It may run twice for one drag, since ReleaseCapture itself brings a
// WM_CAPTURECHANGED, so it must stay free of side effects.
void TBaseVirtualTree::EndHeaderDrag() {
    FHeaderDrag = THeaderDrag::None;
    FHeaderColumn = NoColumn;
    FHeaderMoved = false;
}

// Starts a resize or a move and captures the mouse; WndProc carries it on in WM_MOUSEMOVE and
// finishes it in WM_LBUTTONUP. Positions are kept in tree coordinates, so scrolling sideways does
// not shift the starting point.
LRESULT TBaseVirtualTree::HeaderMouse(UINT Msg, int X, int Y) {
    (void)Y;
    const int x = X + FOffsetX;
    auto edgeAt = [this](int treeX) -> TColumnIndex {
        for (TColumnIndex c : Header.Columns.PositionOrder()) {
            const TVirtualTreeColumn* column = Header.Columns.Items(c);
            int right = column->Left + column->Width;
            if (treeX >= right - ColumnEdgeGrip && treeX <= right + ColumnEdgeGrip)
                return c;
        }
        return NoColumn;
    };
    switch (Msg) {
    case WM_LBUTTONDOWN: {
        TColumnIndex edge = edgeAt(x);
        TVirtualTreeColumn* edgeColumn = Header.Columns.Items(edge);
        if (edgeColumn && Header.Options.Contains(hoColumnResize) &&
            edgeColumn->Options.Contains(coResizable)) {
            FHeaderDrag = THeaderDrag::Resize;
            FHeaderColumn = edge;
            FHeaderStartX = x;
            FHeaderStartWidth = edgeColumn->Width;
            SetCapture(WindowHandle());
            return 0;
        }
        // A press on an edge that may not be resized ends up here too and counts as a press on the
        // column under it. Whether it becomes a click or a move is settled later by FHeaderMoved.
        TColumnIndex hit = Header.Columns.ColumnAt(x);
        if (hit != NoColumn) {
            FHeaderDrag = THeaderDrag::Move;
            FHeaderColumn = hit;
            FHeaderStartX = x;
            FHeaderMoved = false;
            SetCapture(WindowHandle());
        }
        return 0;
    }
    // The first press already came as WM_LBUTTONDOWN. No drag starts here, so the second release
    // finds FHeaderDrag at None and a double click calls OnHeaderClick once.
    case WM_LBUTTONDBLCLK: {
        TColumnIndex edge = edgeAt(x);
        if (edge != NoColumn && Header.Options.Contains(hoDblClickResize))
            AutoSizeColumnToContent(edge);
        return 0;
    }
    default:
        return 0;
    }
}

// Empty text tells ShowHintForCursor that nothing is cut off, so with this version no hint
// appears.
std::wstring TBaseVirtualTree::CutCellText(PVirtualNode, TColumnIndex) {
    return {};
}

RECT TBaseVirtualTree::CellRect(PVirtualNode Node, TColumnIndex Column, int Top) {
    const int Height = Node ? Node->NodeHeight : DefaultNodeHeight;
    if (const TVirtualTreeColumn* column = Header.Columns.Items(Column))
        return {column->Left - FOffsetX, Top, column->Left + column->Width - FOffsetX, Top + Height};
    // Without a valid column the cell is the whole row, at least as wide as the view: with columns
    // of 500 in total, a view of 300 and FOffsetX 50, it runs from -50 to 450.
    return {-FOffsetX, Top, std::max(RowsClientWidth(), Header.Columns.TotalWidth()) - FOffsetX,
            Top + Height};
}

TColumnIndex TBaseVirtualTree::CellAt(int X, int Y, PVirtualNode& Node) {
    // Node is set on every call, so callers may pass an uninitialised pointer. A negative Y is the
    // header and has no node.
    Node = Y >= 0 ? GetNodeAt(X, Y) : nullptr;
    return Header.Columns.Count() ? Header.Columns.ColumnAt(X + FOffsetX) : NoColumn;
}

void TBaseVirtualTree::HintMouseMove(int X, int Y) {
    if (!FTrackingMouseLeave) {
        TRACKMOUSEEVENT Track{sizeof Track, TME_LEAVE, WindowHandle(), 0};
        // Windows drops the request once it has sent WM_MOUSELEAVE, where the flag is cleared so
        // that the next move asks again.
        FTrackingMouseLeave = TrackMouseEvent(&Track) != FALSE;
    }
    PVirtualNode node;
    const TColumnIndex column = CellAt(X, Y, node);
    // Moves within one cell neither hide a hint on show nor restart the delay, which therefore
    // counts from entering the cell.
    if (node == FHintNode && column == FHintColumn)
        return;
    // Must come before the two assignments, because HideHint clears FHintNode and FHintColumn. For
    // the same reason a key or click lets the hint come back on the next move in the same cell.
    HideHint();
    FHintNode = node;
    FHintColumn = column;
    if (node)
        SetTimer(WindowHandle(), HintTimerId, HintDelay, nullptr);
}

void TBaseVirtualTree::ShowHintForCursor() {
    // SetTimer repeats until killed; this makes it fire once per cell.
    KillTimer(WindowHandle(), HintTimerId);
    // The cell is found again where the mouse is now: rows may have changed since it came to rest.
    POINT mouse;
    GetCursorPos(&mouse);
    POINT client = mouse;
    ::ScreenToClient(WindowHandle(), &client);
    PVirtualNode node;
    const TColumnIndex column = CellAt(client.x, client.y, node);
    if (!node || node != FHintNode || column != FHintColumn)
        return;
    const std::wstring text = CutCellText(node, column);
    if (!text.empty())
        FHint.Show(WindowHandle(), text, Font().Handle(), mouse);
}

void TBaseVirtualTree::HideHint() {
    if (HandleAllocated())
        KillTimer(WindowHandle(), HintTimerId);
    FHint.Hide();
    FHintNode = nullptr;
    FHintColumn = NoColumn;
}

LRESULT TBaseVirtualTree::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KILLFOCUS:
        HideHint(); // the hint answers a resting mouse, nothing else
        break;
    default:
        break;
    }
    switch (Msg) {
    case WM_NCCALCSIZE: {
        LRESULT result = TControlBase::WndProc(Msg, WParam, LParam);
        if (Header.Visible()) {
            RECT* r = WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(LParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(LParam);
            // The base class has already taken off the frame and scroll bars; the header comes off
            // what remains. In a window too low for it the client area shrinks to nothing instead
            // of turning upside down.
            r->top = std::min(r->bottom, r->top + Header.Height);
        }
        return result;
    }
    case WM_NCPAINT: {
        LRESULT result = TControlBase::WndProc(Msg, WParam, LParam);
        if (Header.Visible()) {
            HDC dc = GetWindowDC(WindowHandle());
            PaintHeader(dc, HeaderWindowRect());
            ReleaseDC(WindowHandle(), dc);
        }
        return result;
    }
    case WM_NCHITTEST: {
        LRESULT result = TControlBase::WndProc(Msg, WParam, LParam);
        if (Header.Visible()) {
            POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
            ::ScreenToClient(WindowHandle(), &p);
            RECT client{};
            GetClientRect(WindowHandle(), &client);
            if (p.y < 0 && p.y >= -Header.Height && p.x >= 0 && p.x < client.right)
                return HTCLIENT;
        }
        return result;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintTreeWindow();
        return 0;
    case WM_SIZE: {
        LRESULT result = TControlBase::WndProc(Msg, WParam, LParam);
        // Columns are fitted before the offsets are set again, since their widths decide how far
        // the tree can scroll sideways.
        Header.AutoFit(RowsClientWidth());
        SetOffsetY(FOffsetY);
        SetOffsetX(FOffsetX);
        InvalidateTree();
        return result;
    }
    case WM_VSCROLL:
        HandleScroll(SB_VERT, LOWORD(WParam));
        return 0;
    case WM_HSCROLL:
        HandleScroll(SB_HORZ, LOWORD(WParam));
        return 0;
    case WM_MOUSEWHEEL:
        // A positive distance means up, towards smaller offsets, hence the subtraction.
        SetOffsetY(FOffsetY - WheelScrollDistance(GET_WHEEL_DELTA_WPARAM(WParam)));
        return 0;
    case WM_GETDLGCODE:
        // Inside a dialog the arrow keys and typed characters would otherwise go to the dialog's
        // own navigation and never reach WMKeyDown or IncrementalSearchKey.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        InvalidateTree();
        return TControlBase::WndProc(Msg, WParam, LParam);
    case WM_KILLFOCUS: {
        LRESULT result = TControlBase::WndProc(Msg, WParam, LParam);
        TWMKillFocus message;
        message.FocusedWnd = reinterpret_cast<HWND>(WParam);
        WMKillFocus(message);
        return result;
    }
    case WM_KEYDOWN: {
        TWMKey message;
        message.CharCode = static_cast<WORD>(WParam);
        message.KeyData = LParam;
        WMKeyDown(message);
        return message.Result;
    }
    case WM_CHAR:
        IncrementalSearchKey(static_cast<wchar_t>(WParam));
        return 0;
    case WM_TIMER:
        if (WParam == ChangeTimerId) {
            FlushChanges();
            return 0;
        }
        if (WParam == HintTimerId) {
            ShowHintForCursor();
            return 0;
        }
        break;
    case WM_MOUSELEAVE:
        FTrackingMouseLeave = false;
        HideHint();
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(LParam) == HTCLIENT && Header.Visible()) {
            POINT p;
            GetCursorPos(&p);
            ::ScreenToClient(WindowHandle(), &p);
            if (p.y < 0 && Header.Options.Contains(hoColumnResize)) {
                for (TColumnIndex c : Header.Columns.PositionOrder()) {
                    const TVirtualTreeColumn* column = Header.Columns.Items(c);
                    int right = column->Left + column->Width - FOffsetX;
                    if (p.x >= right - ColumnEdgeGrip && p.x <= right + ColumnEdgeGrip &&
                        column->Options.Contains(coResizable)) {
                        ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                        // TRUE ends the handling here; passing the message on would let the
                        // default cursor replace this one.
                        return TRUE;
                    }
                }
            }
        }
        break;
    case WM_MOUSEMOVE:
        if (FHeaderDrag == THeaderDrag::Resize) {
            // The auto-size column is given the room the others leave after each step: a column
            // dragged wider takes it from that column, and the width it is dragged to holds even when
            // the horizontal scroll bar, coming or going, resizes the rows' area.
            Header.SetWidthByHand(FHeaderColumn,
                                  FHeaderStartWidth + GET_X_LPARAM(LParam) + FOffsetX - FHeaderStartX);
            Header.AutoFit(RowsClientWidth());
            return 0;
        }
        if (FHeaderDrag == THeaderDrag::Move) {
            // Once set, the flag stays set until the drag ends, so going back to the start does
            // not turn a move into a click. Pressed at 50, a release at 54 is still a click, while
            // reaching 55 makes it a move.
            if (std::abs(GET_X_LPARAM(LParam) + FOffsetX - FHeaderStartX) > 4)
                FHeaderMoved = true;
            return 0;
        }
        HintMouseMove(GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam));
        break;
    case WM_LBUTTONUP:
        if (FHeaderDrag != THeaderDrag::None) {
            const int x = GET_X_LPARAM(LParam) + FOffsetX;
            TVirtualTreeColumn* column = Header.Columns.Items(FHeaderColumn);
            // A resize has nothing left to do here, as each mouse move has already applied its
            // width.
            if (FHeaderDrag == THeaderDrag::Move && column) {
                if (FHeaderMoved && Header.Options.Contains(hoDrag) &&
                    column->Options.Contains(coDraggable)) {
                    TColumnIndex over = Header.Columns.ColumnAt(x);
                    if (over != NoColumn && over != FHeaderColumn)
                        Header.Columns.MoveToPosition(FHeaderColumn, Header.Columns.Items(over)->Position);
                } else if (!FHeaderMoved && column->Options.Contains(coAllowClick) && OnHeaderClick) {
                    OnHeaderClick(this, FHeaderColumn);
                }
            }
            EndHeaderDrag();
            ReleaseCapture();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a menu, a dialog, a drag elsewhere): the button will not come up
        // here, so a resize, move or click in the header ends now instead of following the next mouse move.
        if (reinterpret_cast<HWND>(LParam) != WindowHandle())
            EndHeaderDrag();
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(LParam);
        int y = GET_Y_LPARAM(LParam);
        if (y < 0 && Header.Visible() && (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK))
            return HeaderMouse(Msg, x, y);
        // Right and middle presses select rows just when their options are on, but all of these
        // messages still go to the base class afterwards.
        TWMMouse message{Msg, WParam, x, y};
        THitInfo hit;
        GetHitTestInfoAt(x, y, hit);
        if (Msg == WM_LBUTTONDBLCLK) {
            HandleMouseDblClick(message, hit);
        } else if (Msg == WM_LBUTTONDOWN ||
                   (Msg == WM_RBUTTONDOWN && TreeOptions.SelectionOptions.Contains(toRightClickSelect)) ||
                   (Msg == WM_MBUTTONDOWN && TreeOptions.SelectionOptions.Contains(toMiddleClickSelect))) {
            HandleMouseDown(message, hit);
        }
        return TControlBase::WndProc(Msg, WParam, LParam);
    }
    default:
        break;
    }
    return TControlBase::WndProc(Msg, WParam, LParam);
}

} // namespace vtree
