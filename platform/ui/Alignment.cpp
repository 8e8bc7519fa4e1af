// Alignment and anchors: how a windowed control places its children when its size changes.

#include "platform/ui/Controls.h"

#include <algorithm>

void TWinControl::EnableAlign()
{
    // Each call undoes one DisableAlign, and the realign is deferred until the count reaches zero.
    // A call made when the count is already zero is ignored, so the level never goes below zero.
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        Realign();
}

void TWinControl::Realign()
{
    // FRealigning stops recursion: each SetBounds made below calls RequestAlign, which lands back
    // here on this parent. While loading, the realign is left for later.
    if (FAlignLevel > 0 || FRealigning || IsLoading())
        return;
    FRealigning = true;
    try {
        TRect r = ClientRect();
        AlignControls(nullptr, r);
    } catch (...) {
        FRealigning = false;
        throw;
    }
    FRealigning = false;
}

void TWinControl::AlignControls(TControl*, TRect& Rect)
{
    // Taken before the strips shrink Rect, so anchors compare against the whole client size.
    TPoint parentSize { Rect.Width(), Rect.Height() };
    auto place = [](TControl* c, int l, int t, int w, int h) {
        // Strips that together exceed the space would give negative sizes, so they are clamped to
        // zero.
        c->SetBounds(l, t, std::max(0, w), std::max(0, h));
    };
    // Edge-aligned controls take their strips in the order top, bottom, left, right; client
    // controls take what is left.
    for (TAlign kind : { alTop, alBottom, alLeft, alRight, alClient }) {
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            // Hidden controls take no strip, except at design time.
            if (c->Align() != kind || !(c->Visible() || c->IsDesigning()))
                continue;
            switch (kind) {
            case alTop:
                place(c, Rect.Left, Rect.Top, Rect.Width(), c->Height());
                Rect.Top += c->Height();
                break;
            case alBottom:
                place(c, Rect.Left, Rect.Bottom - c->Height(), Rect.Width(), c->Height());
                Rect.Bottom -= c->Height();
                break;
            case alLeft:
                place(c, Rect.Left, Rect.Top, c->Width(), Rect.Height());
                Rect.Left += c->Width();
                break;
            case alRight:
                place(c, Rect.Right - c->Width(), Rect.Top, c->Width(), Rect.Height());
                Rect.Right -= c->Width();
                break;
            default:
                place(c, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
                break;
            }
        }
    }
    // Anchored controls keep their distances to the anchored edges; a control anchored to
    // neither side of an axis keeps its centre at the same proportion of the parent.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != alNone)
            continue;
        // The first pass only records the control's position and the parent size it belongs to;
        // nothing moves until a later call sees a different size.
        if (!c->FAnchorsKnown) {
            c->FAnchorOrigin = { c->Left(), c->Top() };
            c->FAnchorParentSize = parentSize;
            c->FAnchorsKnown = true;
            continue;
        }
        TPoint old = c->FAnchorParentSize;
        // An old size of zero would divide by zero in the proportional case below.
        if (old == parentSize || old.X <= 0 || old.Y <= 0)
            continue;
        TAnchors a = c->Anchors();
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        int dx = parentSize.X - old.X, dy = parentSize.Y - old.Y;
        // Centre case for an origin x of 40, width 20, and parent width 200 growing to 400: (40 +
        // 10) * 400 / 200 - 10 = 90, so the centre stays at a quarter of the width.
        if (a.Contains(akRight) && a.Contains(akLeft))
            w += dx;
        else if (a.Contains(akRight))
            l += dx;
        else if (!a.Contains(akLeft))
            l = (c->FAnchorOrigin.X + w / 2) * parentSize.X / old.X - w / 2;
        if (a.Contains(akBottom) && a.Contains(akTop))
            h += dy;
        else if (a.Contains(akBottom))
            t += dy;
        else if (!a.Contains(akTop))
            t = (c->FAnchorOrigin.Y + h / 2) * parentSize.Y / old.Y - h / 2;
        c->SetBounds(l, t, w, h);
        // SetBounds clears FAnchorsKnown, so the new position and parent size are stored again
        // here.
        c->FAnchorOrigin = { c->Left(), c->Top() };
        c->FAnchorParentSize = parentSize;
        c->FAnchorsKnown = true;
    }
}
