// The one binding table of PED14001's events.
#include "../Cli_ped14001.h"
#include "host/EventBinding.h"

namespace pedweb::screens {

void TfrmCadAuto::bindEvents() {
    using Self = TfrmCadAuto;
    using Check = ui::CheckBox;
    using Edit = ui::MaskEdit;
    using Lookup = ui::LookupButton;
    using Radio = ui::RadioButton;
    using Tool = ui::ToolbarButton;
    host::EventBinder<Self> bind(*this);
    bind.onSlot(name(), "OnActivate", onActivate, &Self::FormActivate)
        .on("medWeb", "OnChange", &Edit::onChange, &Self::medWebChange)
        .on("medPreco", "OnChange", &Edit::onChange, &Self::medPrecoChange)
        .on("btnWeb", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnWebBeforePesq)
        .on("btnWeb", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnWebAfterPesq)
        .on("btnPreco", "OnBeforePesq", &Lookup::onBeforePesq, &Self::btnPrecoBeforePesq)
        .on("btnPreco", "OnAfterPesq", &Lookup::onAfterPesq, &Self::btnPrecoAfterPesq)
        .on("chbClie", "OnClick", &Check::onClick, &Self::chbClieClick)
        .on("rbtTCliente", "OnClick", &Radio::onClick, &Self::rbtLClienteClick)
        .on("rbtLCliente", "OnClick", &Radio::onClick, &Self::rbtLClienteClick)
        .on("rbtLCliente", "OnKeyDown", &Radio::onKeyDown, &Self::rbtLClienteKeyDown)
        .on("sbtCliente", "OnClick", &Tool::onClick, &Self::sbtClienteClick)
        .on("chbMod", "OnClick", &Check::onClick, &Self::chbModClick)
        .on("rbtTMod", "OnClick", &Radio::onClick, &Self::rbtLModClick)
        .on("rbtLMod", "OnClick", &Radio::onClick, &Self::rbtLModClick)
        .on("rbtLMod", "OnKeyDown", &Radio::onKeyDown, &Self::rbtLModKeyDown)
        .on("sbtMod", "OnClick", &Tool::onClick, &Self::sbtModClick)
        .on("chbProd", "OnClick", &Check::onClick, &Self::chbProdClick)
        .on("grbProd", "OnExit", &ui::GroupBox::onExit, &Self::grbProdExit)
        .on("rbtTProd", "OnClick", &Radio::onClick, &Self::rbtLProdClick)
        .on("rbtIntervalo", "OnClick", &Radio::onClick, &Self::rbtLProdClick)
        .on("medProdIni", "OnChange", &Edit::onChange, &Self::medProdIniChange)
        .on("medProdIni", "OnExit", &Edit::onExit, &Self::medProdIniExit)
        .on("btpPesqProdInicial", "OnBeforePesq", &Lookup::onBeforePesq,
            &Self::btpPesqProdInicialBeforePesq)
        .on("btpPesqProdInicial", "OnAfterPesq", &Lookup::onAfterPesq,
            &Self::btpPesqProdInicialAfterPesq)
        .on("medProdFin", "OnChange", &Edit::onChange, &Self::medProdFinChange)
        .on("medProdFin", "OnExit", &Edit::onExit, &Self::medProdFinExit)
        .on("btpPesqProdFinal", "OnBeforePesq", &Lookup::onBeforePesq,
            &Self::btpPesqProdFinalBeforePesq)
        .on("btpPesqProdFinal", "OnAfterPesq", &Lookup::onAfterPesq,
            &Self::btpPesqProdFinalAfterPesq)
        .on("rbtLProd", "OnClick", &Radio::onClick, &Self::rbtLProdClick)
        .on("rbtLProd", "OnKeyDown", &Radio::onKeyDown, &Self::rbtLProdKeyDown)
        .on("sbtProd", "OnClick", &Tool::onClick, &Self::sbtProdClick)
        .on("sbtConfirma", "OnClick", &Tool::onClick, &Self::sbtConfirmaClick)
        .onSlot("cdsClienteNRINSJURCLIE", "OnGetText",
                cdsCliente.fieldByName("NRINSJURCLIE").onGetText,
                &Self::cdsClienteNRINSJURCLIEGetText);
}

}  // namespace pedweb::screens
