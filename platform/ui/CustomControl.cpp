// TCustomControl.

#include "platform/ui/Controls.h"

// Gives a windowed control its own canvas, paints through it onto the window's device context, and
// frees the canvas's handle before the window or the control goes.
PK_CLASS_IMPL(TCustomControl, TWinControl, &CreateComponent<TCustomControl>)

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl()
{
    FCanvas->FreeHandle();
}

TCanvas& TCustomControl::Canvas() const
{
    return *FCanvas;
}

void TCustomControl::PaintWindow(HDC DC)
{
    PaintOnCanvas(*FCanvas, DC, [this] { Paint(); });
}

void TCustomControl::DestroyWnd()
{
    FCanvas->FreeHandle();
    TWinControl::DestroyWnd();
}
