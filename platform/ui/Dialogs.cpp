/*
 * Shows message boxes and the confirmation dialog. ShowMessageBox and MessageDlg turn their flags
 * or button sets into TBoxButton lists and hand them to RunBox. RunBox first offers the box to the
 * display driver as a TSystemBox built by SystemBoxOf. If the driver declines, RunBox builds a
 * TMessageForm and runs it modally. Either way the answer is folded to IDOK, IDYES, IDNO or
 * IDCANCEL, traced, and reported to the run observer.
 */
#include "platform/ui/Dialogs.h"

#include "platform/base/CodePage.h"
#include "platform/graphics/TextDraw.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RunObserver.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Trace.h"

#include <algorithm>
#include <vector>

namespace {

enum TBoxIcon { biNoIcon, biError, biQuestion, biWarning, biInfo };

// One button. Result is the modal result it gives, Default makes Return press it, and Cancel makes
// Escape press it.
struct TBoxButton {
    AnsiString Caption;
    int Result;
    bool Default;
    bool Cancel;
};

// The dialog form: an icon at the left, the text beside it, the buttons centred below.
class TMessageForm : public TForm {
public:
    // Lays the box out from the measured text. The client width is the wider of icon plus text and
    // the button row, plus 16 pixels each side, and at least 160. For example, two buttons need
    // 2*75+8 = 158 pixels and a 100-pixel text with an icon needs 44+100 = 144, so the client is
    // 158+32 = 190 wide.
    TMessageForm(const AnsiString& text, const AnsiString& caption, TBoxIcon icon, const std::vector<TBoxButton>& buttons, UINT type)
        : TForm(nullptr) // RunBox owns the box
        , FText(text)
        , FIcon(icon)
    {
        FInfo.Caption = caption;
        FInfo.Text = text;
        FInfo.Type = type;
        SetName("MessageBox");
        SetTraceWindowEvents(false);
        SetBorderStyle(bsDialog);
        SetFormStyle(fsStayOnTop);
        SetPosition(poScreenCenter);
        SetColor(clBtnFace);
        SetCaption(caption);
        Font().SetName(Utf8ToActive("ＭＳ Ｐゴシック"));
        Font().SetHeight(-12);
        Font().SetColor(clWindowText);
        TRect measure { 0, 0, 0, 0 };
        TDeviceContext dc;
        // DT_CALCRECT only widens measure to the text's extent; nothing is drawn here.
        DrawTextDC(dc, Font().Spec(), clBlack, FText, measure, DT_CALCRECT | DT_NOPREFIX);
        int iconSpace = icon == biNoIcon ? 0 : 32 + 12;
        int buttonWidth = 75, buttonHeight = 23, gap = 8;
        int buttonsWidth = static_cast<int>(buttons.size()) * buttonWidth + static_cast<int>(buttons.size() - 1) * gap;
        int contentWidth = std::max(iconSpace + measure.Width(), buttonsWidth);
        int clientWidth = std::max(contentWidth + 2 * 16, 160);
        int textHeight = std::max(measure.Height(), icon == biNoIcon ? 0 : 32);
        int clientHeight = 16 + textHeight + 16 + buttonHeight + 12;
        SetClientSize(clientWidth, clientHeight);
        // The text row is at least as tall as the 32-pixel icon, and a shorter text is centred
        // against it: a 14-pixel text starts (32-14)/2 = 9 pixels below the top margin.
        FTextRect = Bounds(16 + iconSpace, 16 + (textHeight - measure.Height()) / 2, measure.Width(), measure.Height());
        FIconRect = Bounds(16, 16, 32, 32);
        // The button row is centred: x starts half the spare width in, and each button moves 75+8
        // pixels right. The row sits 12 pixels above the bottom edge.
        int x = (clientWidth - buttonsWidth) / 2;
        for (const TBoxButton& b : buttons) {
            auto* button = new TButton(this);
            button->SetParent(this);
            button->SetCaption(b.Caption);
            button->SetBounds(x, clientHeight - 12 - buttonHeight, buttonWidth, buttonHeight);
            button->SetModalResult(b.Result);
            button->SetDefault(b.Default);
            button->SetCancel(b.Cancel);
            x += buttonWidth + gap;
        }
    }

    // Handle in this info is only set once ModalShown has run.
    const TMessageBoxInfo& Info() const { return FInfo; }

protected:
    void ModalShown() override
    {
        // The box is on the screen, painted, before the observer hears of it (a screenshot then
        // shows it).
        Update();
        // The handle is taken only now that the window exists, so the observer's info names the
        // shown window.
        FInfo.Handle = Handle();
        if (TRunObserver* observer = RunObserver())
            observer->MessageBoxOpened(FInfo);
    }

    // Draws the icon, then the text in the form's font and colour into FTextRect. The clear brush
    // lets the face colour show behind the text, and DT_NOPREFIX keeps ampersands literal.
    void Paint() override
    {
        TCanvas& c = Canvas();
        DrawIcon(c);
        c.Font().Assign(&Font());
        c.Brush().SetStyle(bsClear);
        TRect r = FTextRect;
        DrawTextDC(*c.Handle(), c.Font().Spec(), ColorToRGB(Font().Color()), FText, r, DT_LEFT | DT_NOPREFIX);
    }

private:
    void DrawIcon(TCanvas& c)
    {
        if (FIcon == biNoIcon)
            return;
        // Error draws a red disc, warning a yellow disc with black ink, and question and info a
        // blue disc with white ink.
        TColor disc = FIcon == biError ? clRed : FIcon == biWarning ? clYellow : clBlue;
        TColor ink = FIcon == biWarning ? clBlack : clWhite;
        TRect r = FIconRect;
        // A filled disc, drawn row by row, with the icon's sign in it.
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(disc);
        int cx = r.Left + 16, cy = r.Top + 16;
        // Each row's half-width is the largest h with h*h + y*y <= 225. At y = 0 it is 15, a
        // 31-pixel row; at y = 9 it is 12; at y = ±15 it is 0, a single pixel.
        for (int y = -15; y <= 15; ++y) {
            int half = 0;
            while ((half + 1) * (half + 1) + y * y <= 15 * 15)
                ++half;
            c.FillRect({ cx - half, cy + y, cx + half + 1, cy + y + 1 });
        }
        c.Brush().SetColor(ink);
        switch (FIcon) {
        case biError:
            // Two three-pixel-wide diagonals, from -7 to +7 about the centre, cross to make an X.
            for (int i = -7; i <= 7; ++i) {
                c.FillRect({ cx + i - 1, cy + i, cx + i + 2, cy + i + 1 });
                c.FillRect({ cx - i - 1, cy + i, cx - i + 2, cy + i + 1 });
            }
            break;
        case biQuestion: {
            TRect t = r;
            // The question mark uses its own 24-pixel bold font, centred in the icon square.
            TFontSpec f;
            f.Name = Utf8ToActive("ＭＳ Ｐゴシック");
            f.Height = -24;
            f.Style = { fsBold };
            DrawTextDC(*c.Handle(), f, ink, "?", t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            break;
        }
        // Warning and info both get an exclamation mark: a 4-pixel-wide bar from 9 above the
        // centre to 3 below, then a dot 6 to 9 below.
        default:
            c.FillRect({ cx - 2, cy - 9, cx + 2, cy + 4 });
            c.FillRect({ cx - 2, cy + 6, cx + 2, cy + 10 });
            break;
        }
    }

    AnsiString FText;
    TBoxIcon FIcon;
    TMessageBoxInfo FInfo;
    TRect FTextRect;
    TRect FIconRect;
};

// Any answer other than OK, Yes or No traces as CANCEL, matching how RunBox folds results.
const char* AnswerName(int result)
{
    switch (result) {
    case IDOK:
        return "OK";
    case IDYES:
        return "YES";
    case IDNO:
        return "NO";
    default:
        return "CANCEL";
    }
}

// The same box as the system's own message box describes it: its button set, icon and default
// button, and the answer Escape gives when there is no Cancel button.
TSystemBox SystemBoxOf(const AnsiString& text, const AnsiString& caption, const std::vector<TBoxButton>& buttons, UINT type)
{
    auto has = [&buttons](int result) {
        return std::any_of(buttons.begin(), buttons.end(), [result](const TBoxButton& b) { return b.Result == result; });
    };
    // Yes and No give MB_YESNO, or MB_YESNOCANCEL when Cancel is also present. Cancel alone gives
    // MB_OKCANCEL, and anything else gives MB_OK.
    UINT kind = MB_OK;
    if (has(IDYES) && has(IDNO))
        kind = has(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
    else if (has(IDCANCEL))
        kind = MB_OKCANCEL;
    TSystemBox box;
    box.Caption = caption;
    box.Text = text;
    // Only the icon bits (0xF0) come from type; the button kind is worked out from the buttons
    // themselves.
    box.Type = kind | (type & 0xF0);
    // Only the first three buttons can be the default, their index becoming bits 8 and 9. For
    // example, a default second button adds 1 << 8.
    for (size_t i = 0; i < buttons.size() && i < 3; ++i) {
        if (buttons[i].Default)
            box.Type |= static_cast<UINT>(i) << 8; // MB_DEFBUTTON1, 2, 3
        // A cancel button whose result is not IDCANCEL, such as No in a Yes/No box, is what Escape
        // answers, since the system box has no Cancel button to press.
        if (buttons[i].Cancel && buttons[i].Result != IDCANCEL)
            box.EscapeAnswer = buttons[i].Result;
    }
    // The system box is made modal to whatever window is active at this moment.
    box.Owner = GetActiveWindow();
    return box;
}

int RunBox(const AnsiString& text, const AnsiString& caption, TBoxIcon icon, const std::vector<TBoxButton>& buttons, UINT type)
{
    // A box may be asked for before any application object exists, so one is made first.
    if (!Application)
        InitApplication();
    // Where the display has message boxes of its own, the system's box is the one shown.
    if (HasDisplayDriver()) {
        TSystemBox box = SystemBoxOf(text, caption, buttons, type);
        if (std::optional<int> answer = DisplayDriver().RunSystemBox(box)) {
            int result = *answer;
            // Any driver answer other than OK, Yes or No, such as a close, is reported as
            // IDCANCEL.
            if (result != IDOK && result != IDYES && result != IDNO)
                result = IDCANCEL;
            TraceLine({ "msgbox", caption, text, AnswerName(result) });
            if (TRunObserver* observer = RunObserver())
                observer->MessageBoxClosed({ 0, caption, text, box.Type }, result);
            return result;
        }
    }
    // When the driver shows no box, the platform's own form runs modally.
    auto form = std::make_unique<TMessageForm>(text, caption, icon, buttons, type);
    int result = form->ShowModal();
    if (result != IDOK && result != IDYES && result != IDNO)
        result = IDCANCEL;
    TraceLine({ "msgbox", caption, text, AnswerName(result) });
    if (TRunObserver* observer = RunObserver())
        observer->MessageBoxClosed(form->Info(), result);
    return result;
}

// Only the icon bits are read; a missing or unknown icon flag gives no icon.
TBoxIcon IconOf(UINT flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return biError;
    case MB_ICONQUESTION:
        return biQuestion;
    case MB_ICONWARNING:
        return biWarning;
    case MB_ICONINFORMATION:
        return biInfo;
    default:
        return biNoIcon;
    }
}

} // namespace

int ShowMessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    std::vector<TBoxButton> buttons;
    // MB_DEFBUTTON2 moves the default from the first button to the second; a lone OK ignores it.
    bool second = (flags & MB_DEFBUTTON2) != 0;
    // The low four bits pick the buttons. Only Yes/No and OK/Cancel are built; any other kind,
    // MB_YESNOCANCEL included, shows one OK button that is both default and cancel.
    switch (flags & 0x0F) {
    case MB_YESNO:
        // No is the cancel button here, so Escape answers IDNO.
        buttons = { { Utf8ToActive("はい(&Y)"), IDYES, !second, false }, { Utf8ToActive("いいえ(&N)"), IDNO, second, true } };
        break;
    case MB_OKCANCEL:
        buttons = { { "OK", IDOK, !second, false }, { Utf8ToActive("キャンセル"), IDCANCEL, second, true } };
        break;
    default:
        buttons = { { "OK", IDOK, true, true } };
        break;
    }
    return RunBox(text, caption, IconOf(flags), buttons, flags);
}

int MessageDlg(const AnsiString& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> buttons, int)
{
    // Both tables are indexed by TMsgDlgType in declaration order, so mtCustom gets an empty
    // caption and no icon.
    static const char* const captions[] = { "警告", "エラー", "情報", "確認", "" };
    static const TBoxIcon icons[] = { biWarning, biError, biInfo, biQuestion, biNoIcon };
    std::vector<TBoxButton> list;
    // The whole list is scanned first because which button takes the cancel role depends on every
    // button, not only on earlier ones.
    bool hasCancel = false, hasNo = false;
    for (TMsgDlgBtn b : buttons) {
        hasCancel |= b == mbCancel;
        hasNo |= b == mbNo;
    }
    UINT kind = MB_OK;
    for (TMsgDlgBtn b : buttons) {
        // Whichever button comes first in the list is the default.
        bool first = list.empty();
        // The cancel role goes to Cancel, else No, else OK, as the class library's dialogs do.
        switch (b) {
        case mbYes:
            list.push_back({ Utf8ToActive("はい(&Y)"), mrYes, first, false });
            // kind only reaches the type the box reports to the observer, since SystemBoxOf works
            // out its button kind from the list.
            kind = MB_YESNO;
            break;
        case mbNo:
            list.push_back({ Utf8ToActive("いいえ(&N)"), mrNo, first, !hasCancel });
            break;
        case mbOK:
            list.push_back({ "OK", mrOk, first, !hasCancel && !hasNo });
            break;
        case mbCancel:
            list.push_back({ Utf8ToActive("キャンセル"), mrCancel, first, true });
            break;
        }
    }
    // The icon flag mirrors icons[type], so a system box, which reads only the flags, shows the
    // same icon as the form.
    UINT iconFlag = type == mtConfirmation ? MB_ICONQUESTION : type == mtError ? MB_ICONERROR : type == mtWarning ? MB_ICONWARNING : type == mtInformation ? MB_ICONINFORMATION : 0;
    return RunBox(text, Utf8ToActive(captions[type]), icons[type], list, kind | iconFlag);
}
