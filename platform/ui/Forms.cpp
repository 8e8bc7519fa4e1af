/*
 * Implements forms, the application object and the screen queries. A form is created through
 * TApplication::CreateForm; the first one becomes the main form and the message loop runs until
 * Terminate. Closing passes through OnCloseQuery and OnClose. On the main form that ends the loop;
 * otherwise the form hides, or it is released by a posted CM_RELEASE that deletes it once the
 * queue reaches it. ShowModal runs a nested loop over the same HandleMessage and asks the same
 * questions when ModalResult is set. The idle step frees cached device contexts and tracks the
 * control under the pointer.
 */
#include "platform/ui/Forms.h"

#include "platform/base/CodePage.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RunObserver.h"
#include "platform/ui/Trace.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/UiRegistration.h"

#include <algorithm>

// These stay null until InitApplication points them at the objects below.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;
TMouse* Mouse = nullptr;

namespace {
TScreen gScreen;
TMouse gMouse;
std::unique_ptr<TApplication> gApplication;
}

// ---------------------------------------------------------------------------------------------

PK_CLASS_IMPL(TControlScrollBar, TPersistent, nullptr)

void TControlScrollBar::Assign(const TPersistent* Source)
{
    // Only the stored settings are copied; any other source goes to the base class.
    if (auto* s = dynamic_cast<const TControlScrollBar*>(Source)) {
        FVisible = s->FVisible;
        FRange = s->FRange;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TCustomForm

PK_CLASS_IMPL(TCustomForm, TWinControl, &CreateComponent<TCustomForm>)
PK_CLASS_IMPL(TForm, TCustomForm, &CreateComponent<TForm>)

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner)
    , FHorzScrollBar(std::make_unique<TControlScrollBar>())
    , FVertScrollBar(std::make_unique<TControlScrollBar>())
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
    SetControlStyle({ csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks });
    // A form starts hidden: the application shows its main form when the loop starts.
    TControl::SetVisible(false);
    SetParentColor(false);
    SetParentFont(false);
    SetColor(clBtnFace);
    FLeft = 0;
    FTop = 0;
    FWidth = 320;
    FHeight = 240;
}

TForm::TForm(TComponent* AOwner)
    : TCustomForm(AOwner)
{
}

TCustomForm::~TCustomForm()
{
    // The flag is set first so that code running during teardown can tell the form is going.
    SetComponentStateFlag(csDestroying, true);
    // The application's main form pointer is cleared so that Run and CloseFor never see a freed
    // form.
    if (Application && Application->FMainForm == this)
        Application->FMainForm = nullptr;
    FCanvas->FreeHandle();
    // The owned components go while the form is still a form.
    DestroyComponents();
}

void TCustomForm::ReadDescription(const AnsiString& resourceName)
{
    ReadFormDescription(this, resourceName);
}

void TCustomForm::AfterConstruction()
{
    // What escapes OnCreate is shown in the error box and creation goes on.
    try {
        OnCreate(this);
    } catch (...) {
        // Without an application there is no error box, so the exception propagates to the caller.
        if (!Application)
            throw;
        Application->HandleException(this);
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    if (FBorderStyle == value)
        return;
    FBorderStyle = value;
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    if (FFormStyle == value)
        return;
    FFormStyle = value;
    // Before the window exists, CreateParams applies the style when the window is made.
    if (HandleAllocated())
        SetStayOnTop(FHandle, value == fsStayOnTop);
}

TWindowFrame TCustomForm::Frame() const
{
    switch (FBorderStyle) {
    case bsNone:
        return wfNone;
    case bsDialog:
        return wfDialog;
    default:
        // Every captioned style has the tool window's frame here: the toy needs no other.
        return wfToolWindow;
    }
}

TRect TCustomForm::ClientRect() const
{
    // Before the window exists, the client size is the outer size less the frame, and it never
    // goes below zero.
    if (FHandle)
        return GetClientRect(FHandle);
    TPoint frame = FrameSizeFor(Frame(), 0, 0);
    return { 0, 0, std::max(0, FWidth - frame.X), std::max(0, FHeight - frame.Y) };
}

void TCustomForm::TraceBounds(const TRect& before)
{
    // Only what changed is traced: a move line, a size line, both or neither.
    if (!TraceEnabled() || !FTraceWindowEvents)
        return;
    if (before.Left != FLeft || before.Top != FTop)
        TraceLine({ "move", Name(), IntToStr(FLeft), IntToStr(FTop) });
    if (before.Width() != FWidth || before.Height() != FHeight)
        TraceLine({ "size", Name(), IntToStr(FWidth), IntToStr(FHeight) });
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Framed forms get a minimum size. The old bounds are captured before the base call so the
    // trace can compare them.
    if (Frame() != wfNone) {
        AWidth = std::max(AWidth, MinCaptionedWidth);
        AHeight = std::max(AHeight, MinCaptionedHeight);
    }
    TRect before = BoundsRect();
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    TraceBounds(before);
}

void TCustomForm::SetVisible(bool value)
{
    TWinControl::SetVisible(value);
}

TCanvas& TCustomForm::Canvas() const
{
    return *FCanvas;
}

void TCustomForm::CreateParams(TWindowCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // A zero parent makes the form's window top-level.
    Params.Parent = 0;
    Params.Frame = Frame();
    Params.StayOnTop = FFormStyle == fsStayOnTop;
    if (FPosition == poScreenCenter || FPosition == poDesktopCenter) {
        // A fixed size stands in when there is no display driver. For example, a 320x240 form on
        // 1920x1080 gets Left 800 and Top 420. The position is written to the fields directly, so
        // the minimum-size rule does not apply and the trace is made here.
        TPoint screen = HasDisplayDriver() ? DisplayDriver().ScreenSize() : TPoint { 1920, 1080 };
        TRect before = BoundsRect();
        FLeft = (screen.X - FWidth) / 2;
        FTop = (screen.Y - FHeight) / 2;
        TraceBounds(before);
        Params.Bounds = BoundsRect();
    }
}

void TCustomForm::PaintWindow(HDC DC)
{
    PaintOnCanvas(*FCanvas, DC, [this] { Paint(); });
}

void TCustomForm::Paint()
{
    OnPaint(this);
}

void TCustomForm::DestroyWnd()
{
    // The canvas drops its device context before the window it belongs to goes.
    FCanvas->FreeHandle();
    TWinControl::DestroyWnd();
}

void TCustomForm::CloseFor(TCloseReason reason)
{
    // The entries follow TCloseReason's order, so the reason indexes them directly.
    static const char* const reasons[] = { "code", "user", "idle" };
    TraceLine({ "close", Name(), reasons[reason] });
    if (FModal) {
        // The modal loop asks OnCloseQuery and OnClose when it sees the result.
        FModalResult = mrCancel;
        return;
    }
    // Either handler may free the form, so the tracker is checked after each one before any member
    // is touched.
    TComponentTracker alive(this);
    bool canClose = true;
    OnCloseQuery(this, canClose);
    if (alive.Deleted() || !canClose)
        return;
    TCloseAction action = caHide;
    OnClose(this, action);
    if (alive.Deleted() || action == caNone)
        return;
    // Closing the main form ends the whole loop whatever action OnClose chose, even caHide or
    // caFree. The observer hears of it while the window handle still exists.
    if (Application && Application->MainForm() == this) {
        if (TRunObserver* observer = RunObserver(); observer && HandleAllocated())
            observer->MainWindowClosing(FHandle);
        Application->Terminate();
    } else if (action == caFree) {
        Release();
    } else {
        Hide();
    }
}

void TCustomForm::Release()
{
    // Posting defers the delete until the current handler has returned; see the CM_RELEASE case in
    // Dispatch.
    PostMessage(Handle(), CM_RELEASE);
}

void TCustomForm::CloseModal()
{
    TComponentTracker alive(this);
    bool canClose = true;
    OnCloseQuery(this, canClose);
    if (alive.Deleted())
        return;
    TCloseAction action = caHide;
    // OnClose runs only when OnCloseQuery allowed the close. Resetting to mrNone keeps the modal
    // loop running.
    if (canClose)
        OnClose(this, action);
    if (alive.Deleted())
        return;
    if (!canClose || action == caNone)
        FModalResult = mrNone;
    else if (action == caFree)
        Release();
}

TModalResult TCustomForm::ShowModal()
{
    HWND activeBefore = GetActiveWindow();
    HWND focusBefore = GetFocus();
    HWND self = Handle();
    // Every other window the user could reach waits while the modal form runs its own loop.
    std::vector<HWND> disabled;
    // Only windows that were visible and enabled are recorded, so the restore step re-enables
    // exactly those.
    for (HWND h : TopLevelWindows())
        if (h != self && IsWindowVisible(h) && IsWindowEnabled(h)) {
            EnableWindow(h, false);
            disabled.push_back(h);
        }
    TComponentTracker alive(this);
    FModal = true;
    FModalResult = mrNone;
    // Whatever happens in the loop (an exception, the form freed by a handler), the other windows
    // are enabled again and the activation and focus go back where they were.
    auto restore = [&] {
        // A freed form is not touched; only the other windows and the earlier focus are restored.
        if (alive.Exists()) {
            FModal = false;
            Hide();
        }
        for (HWND h : disabled)
            EnableWindow(h, true);
        if (IsWindow(activeBefore) && IsWindowVisible(activeBefore))
            SetActiveWindow(activeBefore);
        if (IsWindow(focusBefore) && IsWindowVisible(focusBefore))
            SetFocus(focusBefore);
    };
    try {
        Show();
        SetFocus(self);
        ModalShown();
        // The loop also ends when the form is freed or the application terminates. A result
        // survives CloseModal only when the form agreed to close.
        while (alive.Exists() && Application && !Application->Terminated()) {
            Application->HandleMessage();
            if (alive.Exists() && FModalResult != mrNone) {
                CloseModal();
                if (alive.Exists() && FModalResult != mrNone)
                    break;
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    // A form freed during its loop reports mrCancel.
    if (!alive.Exists()) {
        restore();
        return mrCancel;
    }
    // An application terminated while the form had no result also yields mrCancel.
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    TModalResult result = FModalResult;
    restore();
    return result;
}

void TCustomForm::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_CLOSE:
        WMClose(m);
        return;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(m);
        return;
    case WM_KEYDOWN:
        WMKeyDown(m);
        return;
    case CM_RELEASE:
        // The owner's list and observers are updated by the component's destructor.
        delete this; // nothing touches the form after this: the window procedure returns at once
        return;
    default:
        TWinControl::Dispatch(m);
    }
}

void TCustomForm::WMClose(TMessage& m)
{
    // The WParam distinguishes closes made by the idle step from user closes for the trace.
    CloseFor(m.WParam == CloseByIdle ? crIdle : crUser);
}

void TCustomForm::WMKeyDown(TMessage& m)
{
    // Return and Escape go to the default and cancel buttons as a dialog key.
    if (m.WParam == static_cast<WPARAM>(VK_RETURN) || m.WParam == static_cast<WPARAM>(VK_ESCAPE)) {
        TMessage key { CM_DIALOGKEY, m.WParam, 0, 0 };
        // Every child sees the key; a nonzero Result means some control handled it, and that is
        // passed back to the sender.
        Broadcast(key);
        if (key.Result)
            m.Result = 1;
    }
}

void TCustomForm::CMShowingChanged(TMessage& m)
{
    bool showing = Showing();
    // FTracedVisible makes each trace line appear once per transition, even if CM_SHOWINGCHANGED
    // repeats.
    if (!FTraceWindowEvents) {
    } else if (showing && !FTracedVisible) {
        FTracedVisible = true;
        TraceLine({ "show", Name() });
    } else if (!showing && FTracedVisible) {
        FTracedVisible = false;
        TraceLine({ "hide", Name() });
    }
    if (FHandle)
        ShowWindow(FHandle, showing ? SW_SHOW : SW_HIDE);
    (void)m;
    if (showing)
        OnShow(this);
    else
        OnHide(this);
}

// ---------------------------------------------------------------------------------------------
// TApplication

PK_CLASS_IMPL(TApplication, TComponent, nullptr)

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner)
{
}

TApplication::~TApplication()
{
    // The forms the application owns are freed here, while the application object is still whole.
    DestroyComponents();
}

void InitApplication()
{
    RegisterStandardClasses();
    // A second call keeps the existing application and only re-registers classes and resets the
    // screen and mouse pointers.
    if (!gApplication) {
        gApplication = std::make_unique<TApplication>(nullptr);
        Application = gApplication.get();
    }
    Screen = &gScreen;
    Mouse = &gMouse;
}

void DoneApplication()
{
    gApplication.reset();
    Application = nullptr;
}

void TApplication::Initialize()
{
}

void TApplication::FormCreated(TCustomForm* form)
{
    form->AfterConstruction();
    if (!FMainForm) {
        // The main form's window is made at once so the observer receives a real handle.
        form->HandleNeeded();
        FMainForm = form;
        if (TRunObserver* observer = RunObserver())
            observer->MainWindowCreated(form->Handle());
    }
}

void TApplication::Run()
{
    // Without a main form there is nothing to show, and Run returns at once.
    if (!FMainForm)
        return;
    FMainForm->Show();
    while (!FTerminated)
        HandleMessage();
}

bool TApplication::ProcessMessage()
{
    // A quit request counts as handled, so ProcessMessages stops and HandleMessage does not wait.
    if (QuitRequested()) {
        FTerminated = true;
        return true;
    }
    TMsg msg;
    if (!PeekMessage(msg, 0, 0, 0, PM_REMOVE))
        return false;
    try {
        DispatchMessage(msg);
    } catch (...) {
        HandleException(this);
    }
    // Mouse messages update enter and leave at once instead of waiting for idle time.
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
        DoMouseIdle();
    return true;
}

void TApplication::HandleMessage()
{
    // The idle step runs only when the queue is empty, and the loop blocks only if nothing asked
    // it to stop.
    if (!ProcessMessage()) {
        Idle();
        if (!FTerminated && !QuitRequested())
            WaitMessage();
    }
}

// Drains the queue without idling or waiting, stopping early after Terminate.
void TApplication::ProcessMessages()
{
    while (ProcessMessage()) {
        if (FTerminated)
            break;
    }
}

void TApplication::Idle()
{
    TControlCanvas::FreeDeviceContexts();
    DoMouseIdle();
    OnIdle(this);
}

void TApplication::DoMouseIdle()
{
    TControl* control = FindDragTarget(GetCursorPos(), true);
    if (control == FMouseControl)
        return;
    TControl* capture = GetCaptureControl();
    // While something holds the pointer, only the capturing control hears of entering and leaving.
    // Either handler may free the control it runs on; the free notification forgets it then.
    TControl* left = FMouseControl;
    if (left) {
        left->RemoveFreeNotification(this);
        FMouseControl = nullptr;
        if (!capture || capture == left) {
            // The tracker watches the new control, since the leave handler may free it. The old
            // control is already off FMouseControl and its notification list.
            TComponentTracker alive(control);
            left->Perform(CM_MOUSELEAVE);
            if (alive.Deleted())
                return; // the leave handler freed the control now under the pointer
        }
    }
    FMouseControl = control;
    if (!control)
        return;
    control->FreeNotification(this);
    // Under capture by another control, neither the leave nor the enter message is sent, but
    // FMouseControl still follows the pointer.
    if (!capture || capture == control)
        control->Perform(CM_MOUSEENTER);
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FMouseControl)
        FMouseControl = nullptr;
}

void TApplication::Terminate()
{
    FTerminated = true;
    // The quit code is 1 when an error box has been shown, matching ExitCode.
    PostQuitMessage(ExitCode());
}

void TApplication::HandleException(TObject*)
{
    try {
        // Rethrows the exception being handled, so this method must be called from inside a catch
        // block. Each exception type then gets its own message: a fixed text for bad_alloc, and an
        // empty message for anything that is not an Exception.
        throw;
    } catch (const Exception& e) {
        ShowException(e);
    } catch (const std::bad_alloc&) {
        ShowException(Exception(Utf8ToActive("メモリが不足しています")));
    } catch (...) {
        ShowException(Exception(""));
    }
}

void TApplication::ShowException(const Exception& E)
{
    // Once set, this flag stays set, so ExitCode reports 1 for the rest of the run.
    FErrorShown = true;
    AnsiString text = E.Message();
    MessageBox(text, FTitle, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags)
{
    return ShowMessageBox(Text, Caption, Flags);
}

int TApplication::Finish()
{
    int code = ExitCode();
    TraceLine({ "exit", IntToStr(code) });
    return code;
}

// ---------------------------------------------------------------------------------------------

int TScreen::Width() const
{
    return HasDisplayDriver() ? DisplayDriver().ScreenSize().X : 1920;
}

int TScreen::Height() const
{
    return HasDisplayDriver() ? DisplayDriver().ScreenSize().Y : 1080;
}

int TScreen::FormCount() const
{
    int n = 0;
    // Counts every form the application owns, visible or not; other owned components are skipped.
    for (int i = 0; Application && i < Application->ComponentCount(); ++i)
        if (dynamic_cast<TCustomForm*>(Application->Components(i)))
            ++n;
    return n;
}
