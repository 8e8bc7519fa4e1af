#pragma once
// TMenuItem and TPopupMenu: a menu that a control shows where it is right-clicked.
//
// A popup menu holds its items under Items(), a root item of its own; a description nests them
// in the menu's block. Popup(X, Y) raises OnPopup and shows the visible top-level items as a
// column of buttons in a borderless stay-on-top window at that screen point; choosing one hides
// the window and runs the item's Click (its OnClick). Sub-items are kept but not shown.
//
// Ownership: items are components owned by whoever created them (the form, when read from a
// description) and sit in their parent item's list without being owned by it; an item leaves
// its parent's list when it goes, and an item that goes takes its own list's items out of it.
// The menu owns its root item and its window, and knows the controls that show it (their
// PopupMenu), without owning them; it clears their reference when it goes.

#include "platform/base/Component.h"
#include "platform/base/Events.h"

#include <memory>
#include <vector>

class TControl;
class TForm;
class TPopupMenu;

class TMenuItem : public TComponent {
    PK_CLASS(TMenuItem)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& value) { FCaption = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { FChecked = value; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
    TMenuItem* Parent() const { return FParent; }
    // Appends item to this item's list (taking it out of any other first).
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);

    // Runs OnClick.
    virtual void Click();

    TNotifyEvent OnClick;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;

private:
    friend class TPopupMenu;

    AnsiString FCaption;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    TPopupMenu* FMenu = nullptr; // set on a menu's root item
};

class TPopupMenu : public TComponent {
    PK_CLASS(TPopupMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    TMenuItem& Items() const { return *FItems; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    // The control the menu was last shown for.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* value) { FPopupComponent = value; }

    // Shows the menu with its top-left corner at the screen point (X, Y).
    virtual void Popup(int X, int Y);
    // Hides the menu's window, if it is shown.
    void CloseMenu();
    // The window the menu shows itself in (null before the first Popup), for tests to look at.
    TForm* Window() const { return FWindow.get(); }

    TNotifyEvent OnPopup;

    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;

private:
    friend class TControl;
    void Choose(TMenuItem* item);

    std::unique_ptr<TMenuItem> FItems;
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    std::unique_ptr<TForm> FWindow;
    std::vector<TControl*> FClients;
};
