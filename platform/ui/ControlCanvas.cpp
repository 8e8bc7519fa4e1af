// TControlCanvas and painting on a canvas attached to a paint's device context.

#include "platform/ui/Controls.h"

#include <algorithm>

void PaintOnCanvas(TCanvas& canvas, HDC dc, const std::function<void()>& paint)
{
    canvas.Lock();
    try {
        canvas.SetHandle(dc);
        paint();
    } catch (...) {
        canvas.SetHandle(nullptr);
        canvas.Unlock();
        throw;
    }
    canvas.SetHandle(nullptr);
    canvas.Unlock();
}

namespace {
std::vector<TControlCanvas*>& CanvasesWithWindowDC()
{
    static std::vector<TControlCanvas*> list;
    return list;
}
}

TControlCanvas::TControlCanvas(TControl* control)
    : FControl(control)
{
}

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::FreeHandle()
{
    if (FOwnDC && AttachedHandle() == FOwnDC.get())
        SetHandle(nullptr);
    FOwnDC.reset();
    auto& list = CanvasesWithWindowDC();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TControlCanvas::FreeDeviceContexts()
{
    std::vector<TControlCanvas*> list = CanvasesWithWindowDC();
    for (TControlCanvas* c : list)
        if (c->LockCount() == 0)
            c->FreeHandle();
}

void TControlCanvas::CreateHandle()
{
    // Outside a paint the canvas draws straight onto the window: the control's own, or for a
    // graphic control its parent's, with the origin at the control and clipping limited to it.
    TWinControl* window = FControl->IsWindowed() ? static_cast<TWinControl*>(FControl) : FControl->Parent();
    if (!window)
        return;
    FOwnDC = GetDC(window->Handle());
    if (!FControl->IsWindowed()) {
        FOwnDC->IntersectClip(FControl->BoundsRect());
        FOwnDC->Origin = FOwnDC->Origin + TPoint { FControl->Left(), FControl->Top() };
    }
    SetHandle(FOwnDC.get());
    CanvasesWithWindowDC().push_back(this);
}
