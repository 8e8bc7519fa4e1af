/*
 * Each component keeps the list of components it owns, a two-way list of free-notification
 * partners and the trackers pointing at it. Construction registers the component with its owner.
 * Destruction runs in a fixed order: it sets the destroying flag, nulls the trackers, tells each
 * partner, deletes the owned components and finally leaves its own owner.
 */
#include "platform/base/Component.h"

#include <algorithm>
#include <cctype>

PK_CLASS_IMPL(TComponent, TPersistent, &CreateComponent<TComponent>)

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // The flag is set first, so IsDestroying is already true in every notification and child
    // destructor below.
    FComponentState.Include(csDestroying);
    // Trackers first: whatever runs from here on must already see this component as gone.
    for (TComponentTracker* t : FTrackers)
        t->FComponent = nullptr;
    FTrackers.clear();
    // Those that watch this component drop their pointers to it while it is still whole.
    while (!FFreeNotifies.empty()) {
        // A while loop is used instead of a range-for, because a partner's Notification may change
        // this list.
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // Erasing this from the partner's list before calling it means the partner never reaches
        // back to a half-destroyed component through that link.
        std::erase(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
    // Each child's destructor calls RemoveComponent on this component, which shrinks FComponents
    // as it goes.
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // Both sides skip duplicates, so a single RemoveFreeNotification or destruction fully breaks
    // the link.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) == component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    std::erase(FFreeNotifies, component);
    std::erase(component->FFreeNotifies, this);
}

TComponentTracker::TComponentTracker(TComponent* component)
    : FComponent(component)
{
    // Registering the tracker lets the destructor null FComponent later.
    if (FComponent)
        FComponent->FTrackers.push_back(this);
}

TComponentTracker::~TComponentTracker()
{
    // Once the component has been destroyed, FComponent is already null and the tracker list no
    // longer exists.
    if (FComponent)
        std::erase(FComponent->FTrackers, this);
}

void TComponent::DestroyComponents()
{
    // The last inserted goes first; each one's destructor detaches it from this owner.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        delete last;
        // Usually the child's destructor has already removed it. With children [A,B], deleting B
        // leaves [A], whose back is not B, so nothing is popped; otherwise the loop would delete B
        // again.
        if (!FComponents.empty() && FComponents.back() == last)
            FComponents.pop_back();
    }
}

static bool SameTextAscii(const AnsiString& a, const AnsiString& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast keeps tolower away from negative char values. Lengths must match first,
               // so "Button1" matches "BUTTON1" but not "Button".
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    // An empty name never matches, not even an unnamed child.
    if (name.empty())
        return nullptr;
    // The first match in insertion order wins.
    for (TComponent* c : FComponents)
        if (SameTextAscii(c->FName, name))
            return c;
    return nullptr;
}

void TComponent::SetName(const AnsiString& name)
{
    FName = name;
}

void TComponent::SetDesigning(bool designing)
{
    SetComponentStateFlag(csDesigning, designing);
    // The flag spreads through the whole ownership tree.
    for (TComponent* c : FComponents)
        c->SetDesigning(designing);
}

void TComponent::SetLoadingState(bool loading)
{
    SetComponentStateFlag(csLoading, loading);
    SetComponentStateFlag(csReading, loading);
}

void TComponent::Loaded()
{
    // Only csLoading is cleared; csReading stays set until SetLoadingState(false).
    FComponentState.Exclude(csLoading);
}

void TComponent::InsertComponent(TComponent* component)
{
    // When a component moves between owners, the old owner hears opRemove before the new one hears
    // opInsert.
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    component->FOwner = this;
    FComponents.push_back(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it == FComponents.end())
        return;
    // Notification runs while the component is still in the list and still has its owner set.
    Notification(component, opRemove);
    FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::Notification(TComponent*, TOperation)
{
}

void TComponent::SetComponentStateFlag(TComponentStateFlag flag, bool on)
{
    if (on)
        FComponentState.Include(flag);
    else
        FComponentState.Exclude(flag);
}

void TComponent::SetParentComponent(TComponent*)
{
}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) const
{
}

#include "platform/base/Filer.h"

void TComponent::ReadState(TReader& Reader)
{
    Reader.ReadData(this);
}
