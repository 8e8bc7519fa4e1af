// TControl's links to the pieces it does not own: its popup menu and its action, and the parts
// that come with them (size constraints, reading direction).

#include "platform/ui/ActnList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SizeConstraints.h"

#include <algorithm>

void TControl::SetPopupMenu(TPopupMenu* value)
{
    if (value == FPopupMenu)
        return;
    if (FPopupMenu)
        std::erase(FPopupMenu->FClients, this);
    FPopupMenu = value;
    if (FPopupMenu)
        FPopupMenu->FClients.push_back(this);
}

void TControl::DoContextPopup(TPoint clientPoint)
{
    if (IsDesigning())
        return;
    OnContextPopup(this);
    // The handler may have taken the menu away.
    if (!FPopupMenu || !FPopupMenu->AutoPopup())
        return;
    const TPoint at = ClientToScreen(clientPoint);
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(at.X, at.Y);
}

void TControl::SetAction(TAction* value)
{
    if (value == FAction)
        return;
    if (FAction)
        std::erase(FAction->FClients, this);
    FAction = value;
    if (FAction) {
        FAction->FClients.push_back(this);
        ActionChange(IsLoading());
    }
}

void TControl::ActionChange(bool checkDefaults)
{
    if (!FAction)
        return;
    if (!checkDefaults || Caption().empty())
        SetCaption(FAction->Caption());
    if (!checkDefaults || Enabled())
        SetEnabled(FAction->Enabled());
}

void TControl::SetConstraints(const TSizeConstraints* value)
{
    FConstraints->Assign(value);
}

void TControl::ConstraintsChanged(TObject*)
{
    // Brings the current size within the new limits.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetBiDiMode(TBiDiMode value)
{
    if (value == FBiDiMode)
        return;
    FBiDiMode = value;
    FParentBiDiMode = false;
    // Children that follow their parent follow this one.
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < w->ControlCount(); ++i)
            if (TControl* child = w->Controls(i); child->ParentBiDiMode())
                child->TakeParentBiDiMode();
}

void TControl::SetParentBiDiMode(bool value)
{
    if (value == FParentBiDiMode)
        return;
    FParentBiDiMode = value;
    if (value && FParent)
        TakeParentBiDiMode();
}

void TControl::TakeParentBiDiMode()
{
    if (!FParent)
        return;
    SetBiDiMode(FParent->BiDiMode());
    FParentBiDiMode = true;
}
