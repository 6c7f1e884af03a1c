#pragma once

#include "BaseVirtualTree.h"

#include <string>

namespace vtree {

class TCustomVirtualStringTree;
class TTreeAccessible;

using TVSTGetTextEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                            TVSTTextType TextType, std::wstring& CellText)>;
// The text the hint of a cut cell shows; it starts as the cell text, the whole of what was cut.
using TVSTGetHintTextEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node,
                                                TColumnIndex Column, std::wstring& HintText)>;
using TVTDrawTextEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas,
                                            PVirtualNode Node, TColumnIndex Column, const std::wstring& Text,
                                            const RECT& CellRect, bool& DefaultDraw)>;
// Raised before a cell's text is drawn, with the canvas set up for it: the handler may change its font
// (colour, style) for this cell alone.
using TVTPaintText = std::function<void(TBaseVirtualTree* Sender, TCanvas& TargetCanvas, PVirtualNode Node,
                                        TColumnIndex Column)>;
// What assistive tools are told of a row besides its name; it starts as the tree makes it from the
// other columns, and the handler may add to it.
using TVSTGetAccessibleDescriptionEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, std::wstring& Description)>;

// The tree with cell texts: asks them through OnGetText, paints, measures and searches them.
class TCustomVirtualStringTree : public TBaseVirtualTree {
  public:
    explicit TCustomVirtualStringTree(TComponent* AOwner) : TBaseVirtualTree(AOwner) {}
    ~TCustomVirtualStringTree() override;

    // The cell text: DefaultText as given to DoGetText.
    std::wstring GetText(PVirtualNode Node, TColumnIndex Column);
    // Height of Node's text in Column, word-wrapped in the column's width; Text empty = the node's own text.
    int ComputeNodeHeight(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, std::wstring Text = {});
    // What assistive tools are told of a row besides its name: the other columns as "header: text",
    // then what OnGetAccessibleDescription adds.
    std::wstring AccessibleDescription(PVirtualNode Node);

    // Answers WM_GETOBJECT for the client area with the rows as an accessible outline.
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

    std::wstring DefaultText;
    TVSTGetTextEvent OnGetText;
    TVTDrawTextEvent OnDrawText;
    TVSTGetHintTextEvent OnGetHintText;
    TVTPaintText OnPaintText;
    TVSTGetAccessibleDescriptionEvent OnGetAccessibleDescription;

  protected:
    virtual void DoGetText(PVirtualNode Node, TColumnIndex Column, TVSTTextType TextType, std::wstring& Text);
    void DoPaintNode(TVTPaintInfo& PaintInfo) override;
    virtual void DoTextDrawing(TVTPaintInfo& PaintInfo, const std::wstring& Text, RECT CellRect,
                               UINT DrawFormat);
    std::wstring SearchText(PVirtualNode Node, TColumnIndex Column) override { return GetText(Node, Column); }
    std::wstring CutCellText(PVirtualNode Node, TColumnIndex Column) override;

  private:
    // Handed out to assistive tools, which may hold it longer than the tree lives.
    TTreeAccessible* FAccessible = nullptr;
};

class TVirtualStringTree : public TCustomVirtualStringTree {
  public:
    explicit TVirtualStringTree(TComponent* AOwner) : TCustomVirtualStringTree(AOwner) {}
};

} // namespace vtree
