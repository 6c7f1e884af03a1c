/*
 * Declares a progress bar control that keeps its range and position in its own fields, so they can
 * be read without asking a window.
 */
#pragma once
#include "Controls.h"

namespace forms {

class TProgressBar : public TWinControl {
  public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    // Changes one bound and passes the other on as it stands, so both setters go through
    // SetRange().
    void SetMin(int Value) { SetRange(Value, FMax); }
    void SetMax(int Value) { SetRange(FMin, Value); }
    void SetRange(int AMin, int AMax);
    int Position() const { return FPosition; }
    // Kept within Min..Max.
    void SetPosition(int Value);

  protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

  private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};

} // namespace forms
