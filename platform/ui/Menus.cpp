/*
 * Links menu items into a tree of raw pointers and shows a popup menu's top-level items as buttons
 * in a borderless window. Add and Remove keep each item's FParent and its parent's FItems in step,
 * and both destructors unlink through them. A popup menu owns a root item whose FMenu points back
 * to it, so streaming sees top-level items as the menu's children. Popup rebuilds the window on
 * every call, and a button click goes to Choose, which hides the window and then runs the item's
 * Click.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

PK_CLASS_IMPL(TMenuItem, TComponent, &CreateComponent<TMenuItem>)
PK_CLASS_IMPL(TPopupMenu, TComponent, &CreateComponent<TPopupMenu>)

namespace {

// Three visible items make a window 160 wide and 66 high.
constexpr int ItemHeight = 22;
constexpr int MenuWidth = 160;

} // namespace

// ---- TMenuItem ----------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner)
{
}

TMenuItem::~TMenuItem()
{
    // Children are unlinked, not deleted, since their owner frees them; each Remove shortens
    // FItems, which ends the loop.
    while (!FItems.empty())
        Remove(FItems.back());
    if (FParent)
        FParent->Remove(this);
}

void TMenuItem::Add(TMenuItem* item)
{
    if (!item || item == this)
        return;
    // An item already in this list is taken out first, so re-adding it moves it to the end instead
    // of listing it twice.
    if (item->FParent)
        item->FParent->Remove(item);
    FItems.push_back(item);
    item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    if (std::erase(FItems, item) > 0)
        item->FParent = nullptr;
}

void TMenuItem::Click()
{
    OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const
{
    if (FParent && FParent->FMenu)
        return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value)
{
    if (auto* menu = dynamic_cast<TPopupMenu*>(Value))
        menu->Items().Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(Value))
        item->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const
{
    for (TMenuItem* item : FItems)
        if (item->Owner() == Root)
            Proc(item);
}

// ---- TPopupMenu ---------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner)
    : TComponent(AOwner)
    , FItems(std::make_unique<TMenuItem>(nullptr))
{
    FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu()
{
    // The loop ends only because each SetPopupMenu(nullptr) takes that control out of FClients.
    while (!FClients.empty())
        FClients.back()->SetPopupMenu(nullptr);
    FWindow.reset();
    FItems.reset();
}

void TPopupMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const
{
    FItems->GetChildren(Proc, Root);
}

void TPopupMenu::Popup(int X, int Y)
{
    OnPopup(this);
    // The window is built afresh from the items as they are now.
    FWindow.reset();
    FWindow = std::make_unique<TForm>(nullptr);
    TForm& window = *FWindow;
    window.SetName(Name().empty() ? AnsiString("PopupMenu") : Name());
    window.SetBorderStyle(bsNone);
    window.SetFormStyle(fsStayOnTop);
    int top = 0;
    for (int i = 0; i < FItems->Count(); ++i) {
        TMenuItem* item = FItems->Items(i);
        if (!item->Visible())
            continue;
        auto* button = new TButton(&window);
        button->SetParent(&window);
        button->SetBounds(0, top, MenuWidth, ItemHeight);
        button->SetCaption(item->Caption());
        button->SetEnabled(item->Enabled());
        button->OnClick = [this, item](TObject*) { Choose(item); };
        top += ItemHeight;
    }
    // With no visible item the window is still 1 high, not 0.
    window.SetBounds(X, Y, MenuWidth, std::max(top, 1));
    window.Show();
}

void TPopupMenu::CloseMenu()
{
    if (FWindow)
        FWindow->Hide();
}

// The window is hidden rather than freed, so the clicked button stays alive while its handler
// runs.
void TPopupMenu::Choose(TMenuItem* item)
{
    CloseMenu();
    // Last: the item's handler may free the menu.
    item->Click();
}
