#pragma once

#include "components/GroupedVirtualStringTree.h"
#include "forms/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A grouped tree in a shown form, filled through OnGetText from per-node captions.
class GroupedTreeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Adds groups with the given numbers of items inside one update bracket, expanded.
    void Fill(const std::vector<int>& itemsPerGroup);
    vtree::PVirtualNode Group(int index);
    void SetCaption(vtree::PVirtualNode node, const std::wstring& text);
    // A press and release; Keys adds MK_CONTROL or MK_SHIFT.
    void Press(int x, int y, UINT msg = WM_LBUTTONDOWN, WPARAM Keys = 0);
    void Key(WORD vk);
    int RowTop(vtree::PVirtualNode node);

    std::unique_ptr<forms::TForm> Form;
    TGroupedVirtualStringTree* Tree = nullptr;
};

// The rows of a tree painted into a 32-bit bitmap whose pixels can be read back.
class TRowPicture {
  public:
    TRowPicture(vtree::TBaseVirtualTree& tree, int width, int height);
    ~TRowPicture();
    COLORREF At(int x, int y) const;
    bool Any(int left, int top, int right, int bottom, COLORREF color) const;

  private:
    HDC FDC;
    HBITMAP FBitmap;
    HGDIOBJ FOld;
    const DWORD* FBits = nullptr;
    int FWidth;
};

COLORREF Rgb(forms::TColor color);
