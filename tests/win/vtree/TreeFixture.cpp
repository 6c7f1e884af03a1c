/*
 * Builds the window and tree the tests share and offers helpers to fill it, send it input and look
 * at its pixels. SetUp shows a form with the tree on it, and captions live in the node data, from
 * where the OnGetText handler reads them. TRowPicture paints rows into a bitmap in memory, whose
 * pixels At and Any then read directly.
 */
#include "TreeFixture.h"

#include <cstring>

using namespace vtree;

namespace {
struct TCaption {
    wchar_t Text[64];
};
} // namespace

void GroupedTreeTest::SetUp() {
    Form = std::make_unique<forms::TForm>(nullptr);
    Form->SetBounds(0, 0, 640, 480);
    // The form is passed as owner and nothing here deletes the tree: it goes with the form in
    // TearDown, after which the pointer must not be used.
    Tree = new TGroupedVirtualStringTree(Form.get());
    Tree->SetParent(Form.get());
    Tree->SetBounds(8, 8, 585, 409);
    Tree->SetNodeDataSize(sizeof(TCaption));
    Tree->OnGetText = [](TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column, TVSTTextType,
                         std::wstring& text) {
        if (column <= 0)
            text = static_cast<TCaption*>(sender->GetNodeData(node))->Text;
    };
    Form->Show();
    Tree->Handle();
}

void GroupedTreeTest::TearDown() {
    Form.reset();
}

void GroupedTreeTest::SetCaption(PVirtualNode node, const std::wstring& text) {
    auto* data = static_cast<TCaption*>(Tree->GetNodeData(node));
    // Copies at most 63 characters and relies on the zero-filled node data for the terminator in
    // the 64th; longer text is cut.
    wcsncpy(data->Text, text.c_str(), 63);
}

void GroupedTreeTest::Fill(const std::vector<int>& itemsPerGroup) {
    Tree->BeginUpdate();
    for (std::size_t g = 0; g < itemsPerGroup.size(); ++g) {
        PVirtualNode group = Tree->AddChild(nullptr);
        SetCaption(group, L"Group " + std::to_wstring(g));
        for (int i = 0; i < itemsPerGroup[g]; ++i)
            SetCaption(Tree->AddChild(group), L"http://example.com/" + std::to_wstring(i));
    }
    Tree->FullExpand();
    Tree->EndUpdate();
}

// Gives null when there are fewer groups than asked for.
PVirtualNode GroupedTreeTest::Group(int index) {
    PVirtualNode node = Tree->GetFirst();
    while (node && index-- > 0)
        node = Tree->GetNextSibling(node);
    return node;
}

// Extra keys such as MK_CONTROL go with the press alone; the matching release follows at the same
// point.
void GroupedTreeTest::Press(int x, int y, UINT msg, WPARAM Keys) {
    SendMessageW(Tree->Handle(), msg, (msg == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON) | Keys,
                 MAKELPARAM(x, y));
    UINT up = msg == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP;
    SendMessageW(Tree->Handle(), up, 0, MAKELPARAM(x, y));
}

void GroupedTreeTest::Key(WORD vk) {
    SendMessageW(Tree->Handle(), WM_KEYDOWN, vk, 1);
}

// In client coordinates, so a value taken before scrolling or expanding is out of date afterwards.
int GroupedTreeTest::RowTop(PVirtualNode node) {
    return Tree->GetDisplayRect(node).top;
}

COLORREF Rgb(forms::TColor color) {
    return forms::ColorToRGB(color);
}

TRowPicture::TRowPicture(TBaseVirtualTree& tree, int width, int height) : FWidth(width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so pixel (x, y) lies at y * width + x; 32-bit
    // pixels need no padding between rows.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    FDC = CreateCompatibleDC(screen);
    FBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    FOld = SelectObject(FDC, FBitmap);
    tree.PaintRows(FDC, width, 0, height);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bits are
    // read directly.
    GdiFlush();
    FBits = static_cast<const DWORD*>(bits);
}

TRowPicture::~TRowPicture() {
    // A bitmap cannot be deleted while selected into a context, so the old one goes back first.
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
}

COLORREF TRowPicture::At(int x, int y) const {
    DWORD p = FBits[y * FWidth + x];
    // The bitmap keeps red in the high byte and COLORREF in the low one: 0x00FF8000 becomes
    // 0x000080FF.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Right and bottom are exclusive, so an empty rectangle gives false. Nothing is clipped: the
// caller must stay within the picture.
bool TRowPicture::Any(int left, int top, int right, int bottom, COLORREF color) const {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (At(x, y) == color)
                return true;
    return false;
}
