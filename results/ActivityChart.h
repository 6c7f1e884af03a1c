#pragma once
#include <cstdint>
#include <string>

#include "forms/Controls.h"
#include "results/ActivityStrip.h"

class TActivityChartAccessible;

// The activity strip over the results: a grey bar a day (or week, month, year) whose height is the
// number of entries last accessed then. The mouse over a bar tells its days and count; a click on a bar
// chooses its days, and a click on the chosen bar, or Esc, lets go of them. From the keyboard it takes
// the focus with Tab; Left and Right (Home, End) move between the bars, Space or Enter clicks one.
// Assistive tools see a chart whose children are the bars.
class TActivityChart : public forms::TCustomControl {
  public:
    explicit TActivityChart(forms::TComponent* AOwner);
    ~TActivityChart() override;

    // Counts the entries' days afresh; no days are chosen then.
    void CountEntries(const TUrlEntryStore& Entries);
    // No reading: no bars.
    void Clear();
    const TActivityStrip& Strip() const { return FStrip; }

    // The chosen days; Chosen() is false when the rows are not narrowed to any.
    bool Chosen() const { return FChosen; }
    int64_t ChosenFirstDay() const { return FChosenFirst; }
    int64_t ChosenLastDay() const { return FChosenLast; }
    // A click on bar Index: chooses its days, or lets go of them when they are the chosen ones.
    void ClickBar(int Index);
    // Lets go of the chosen days (Esc).
    void ClearChoice();
    // The bar the keyboard is on, or -1.
    int FocusedBar() const { return FFocusedBar; }
    void SetFocusedBar(int Index);
    // "Activity by day", as assistive tools name the chart.
    std::wstring ChartName() const;
    // A bar's count and days as the hint shows them: "17 March 2013: 1,234 entries".
    std::wstring BarHint(int Index) const;

    // Raised when the chosen days change by the user's hand (or an assistive tool's).
    forms::TNotifyEvent OnChoiceChange;

    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void MouseDown(forms::TMouseButton Button, forms::TShiftState Shift, int X, int Y) override;
    void MouseMove(forms::TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void Click() override;

    // Where the bars stand in the client area (the text line under them is left out).
    RECT BarsRect() const;
    // The place of bar Index in the client area, its full height.
    RECT BarRect(int Index) const;

  protected:
    void Paint() override;
    void UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void FontChanged() override;
    void DestroyWnd() override;

  private:
    void Choose(bool Value, int64_t FirstDay, int64_t LastDay);
    void Relayout();
    void SetHotBar(int Index);
    // Puts the hint on bar Index, or away for -1 (until the mouse comes to another bar).
    void SetHintOf(int Index);
    void RelayToHint(UINT Msg, WPARAM WParam, LPARAM LParam);
    void NotifyFocus();
    int LineHeight();

    TActivityStrip FStrip;
    bool FChosen = false;
    int64_t FChosenFirst = 0, FChosenLast = 0;
    int FFocusedBar = -1;
    int FHotBar = -1;     // under the mouse
    int FPressedBar = -1; // the left button went down on it
    int FLineHeight = 0;  // of the text under the bars, in the control's font; 0 until measured
    HWND FHintWindow = nullptr;
    // Handed out to assistive tools, which may hold it longer than the control lives.
    TActivityChartAccessible* FAccessible = nullptr;
};
