// TGraphicControl.

#include "platform/ui/Controls.h"

// The class is registered with CreateComponent<TGraphicControl> as its factory, so the form reader
// can create it by class name.
PK_CLASS_IMPL(TGraphicControl, TControl, &CreateComponent<TGraphicControl>)

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl() = default;

// A change of parent drops the canvas handle before TControl reparents the control; setting the
// same parent keeps it.
void TGraphicControl::SetParent(TWinControl* AParent)
{
    if (AParent != FParent)
        FCanvas->FreeHandle();
    TControl::SetParent(AParent);
}

void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Only a real change of position or size drops the handle; the same bounds keep it.
    if (ALeft != FLeft || ATop != FTop || AWidth != FWidth || AHeight != FHeight)
        FCanvas->FreeHandle();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TCanvas& TGraphicControl::Canvas() const
{
    return *FCanvas;
}

void TGraphicControl::Dispatch(TMessage& m)
{
    // A paint message that carries a device context in WParam is painted on the canvas here and
    // not passed on; WParam 0 falls through to TControl.
    if (m.Msg == WM_PAINT && m.WParam) {
        PaintTo(reinterpret_cast<HDC>(m.WParam));
        return;
    }
    TControl::Dispatch(m);
}

void TGraphicControl::PaintTo(HDC dc)
{
    PaintOnCanvas(*FCanvas, dc, [this] { Paint(); });
}
