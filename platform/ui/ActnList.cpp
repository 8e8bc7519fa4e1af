/*
 * Keeps an action's caption and enabled state and passes each real change to every linked control
 * through ActionChange, because the setters ignore equal values. Execute runs OnExecute only while
 * enabled. Linked controls sit unowned in FClients, and the destructor keeps unlinking the last
 * one until the list is empty.
 */
#include "platform/ui/ActnList.h"

#include "platform/ui/Controls.h"

#include <algorithm>

PK_CLASS_IMPL(TAction, TComponent, &CreateComponent<TAction>)

TAction::TAction(TComponent* AOwner)
    : TComponent(AOwner)
{
}

TAction::~TAction()
{
    // Each unlinking control removes itself from the list.
    while (!FClients.empty())
        FClients.back()->SetAction(nullptr);
}

void TAction::SetCaption(const AnsiString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    Changed();
}

void TAction::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Changed();
}

bool TAction::Execute()
{
    if (!FEnabled || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

void TAction::Changed()
{
    // A client may unlink itself while it takes the change.
    const std::vector<TControl*> clients = FClients;
    // A client that an earlier client's change unlinked is skipped, so no control hears from an
    // action it has left.
    for (TControl* c : clients)
        if (std::find(FClients.begin(), FClients.end(), c) != FClients.end())
            c->ActionChange(false);
}
