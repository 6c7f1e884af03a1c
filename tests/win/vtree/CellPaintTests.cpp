#include "TreeFixture.h"

#include <set>

using namespace vtree;

TEST_F(GroupedTreeTest, CellsAreDrawnWithOneFontHandleUntilTheFontChanges)
{
    Tree->Header.Columns.Add()->Width = 200;
    Tree->Header.Columns.Add()->Width = 200;
    Fill({4, 4});
    std::set<HFONT> handles;
    Tree->OnDrawText = [&](TBaseVirtualTree*, TCanvas* canvas, PVirtualNode, TColumnIndex, const std::wstring&,
                           const RECT&, bool&) { handles.insert(canvas->Font().Handle()); };
    const int width = Tree->ClientWidth();
    { TRowPicture rows(*Tree, width, 180); }
    { TRowPicture rows(*Tree, width, 180); }
    EXPECT_EQ(handles.size(), 1u);

    Tree->Font().SetHeight(-20);
    handles.clear();
    { TRowPicture rows(*Tree, width, 180); }
    ASSERT_EQ(handles.size(), 1u);
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(*handles.begin(), sizeof(font), &font), 0);
    EXPECT_EQ(font.lfHeight, -20);
}
