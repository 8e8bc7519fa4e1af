#pragma once
// TAction: a command with a caption and an enabled state that controls take over. A control
// linked to an action (TControl::SetAction) shows the action's Caption and Enabled, follows
// their changes, and runs the action's OnExecute when clicked and it has no OnClick of its own.
//
// Ownership: the action is owned like any component (by the form); it knows its linked controls
// without owning them, and unlinks them when it goes.

#include "platform/base/Component.h"
#include "platform/base/Events.h"

#include <vector>

class TControl;

class TAction : public TComponent {
    PK_CLASS(TAction)
public:
    explicit TAction(TComponent* AOwner);
    ~TAction() override;

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    // Runs OnExecute when the action is enabled and has one; answers whether it ran.
    virtual bool Execute();

    TNotifyEvent OnExecute;

private:
    friend class TControl;
    void Changed();

    AnsiString FCaption;
    bool FEnabled = true;
    std::vector<TControl*> FClients;
};
