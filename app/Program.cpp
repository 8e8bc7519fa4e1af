#include "app/Program.h"

#include "app/Edition.h"
#include "app/MainWindow1.h"
#include "controls/shaped/ClearCtrl.h"
#include "controls/shine_button/ShineSpdBtn.h"
#include "platform/base/CodePage.h"
#include "platform/ui/Forms.h"

int RunProgram()
{
    // Every control class of the program is known to the form reader, the speed button's too.
    ClearCtrl::Register();
    ShineSpdBtn::Register();
    RegisterMainWindow();
    try {
        Application->Initialize();
        Application->SetTitle(Cp932ToActive(Edition::Title));
        Application->CreateForm(MainForm1);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return Application->Finish();
}
