#pragma once
// THandlerForm: a form with a published handler for each event type the kits publish, so that a
// form description can bind every event by name. It defines its class info and registers its
// methods here: include it from one source file per test program.

#include "platform/streaming/Methods.h"
#include "platform/streaming/Published.h"
#include "platform/ui/Forms.h"

class THandlerForm : public TForm {
    PK_CLASS(THandlerForm)
public:
    explicit THandlerForm(TComponent* AOwner)
        : TForm(AOwner)
    {
    }
    void Notify(TObject*) { }
    void Mouse(TObject*, TMouseButton, TShiftState, int, int) { }
    void Move(TObject*, TShiftState, int, int) { }
};

PK_CLASS_IMPL(THandlerForm, TForm, &CreateComponent<THandlerForm>)

namespace HandlerFormDetail {

inline const TMethodTable& Methods()
{
    static const TMethodTable table = ::Methods<THandlerForm>()
        .Method("Notify", &THandlerForm::Notify)
        .Method("Mouse", &THandlerForm::Mouse)
        .Method("Move", &THandlerForm::Move);
    return table;
}

inline const TPublishedRegistration Published(THandlerForm::StaticClassInfo(), nullptr, Methods);

} // namespace HandlerFormDetail
