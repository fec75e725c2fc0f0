// The one binding table of PED14001's events, and the list of the events
// the screen declares, which the binding must cover exactly once each.
#include "../Cli_ped14001.h"
#include "host/EventBinding.h"

namespace pedweb::screens {

const std::vector<std::string_view>& TfrmCadAuto::declaredEvents() {
    static const std::vector<std::string_view> events{
        "frmCadAuto.OnActivate",
        "medWeb.OnChange",
        "medPreco.OnChange",
        "btnWeb.OnBeforePesq",
        "btnWeb.OnAfterPesq",
        "btnPreco.OnBeforePesq",
        "btnPreco.OnAfterPesq",
        "chbClie.OnClick",
        "rbtTCliente.OnClick",
        "rbtLCliente.OnClick",
        "rbtLCliente.OnKeyDown",
        "sbtCliente.OnClick",
        "chbMod.OnClick",
        "rbtTMod.OnClick",
        "rbtLMod.OnClick",
        "rbtLMod.OnKeyDown",
        "sbtMod.OnClick",
        "chbProd.OnClick",
        "grbProd.OnExit",
        "rbtTProd.OnClick",
        "rbtIntervalo.OnClick",
        "medProdIni.OnChange",
        "medProdIni.OnExit",
        "btpPesqProdInicial.OnBeforePesq",
        "btpPesqProdInicial.OnAfterPesq",
        "medProdFin.OnChange",
        "medProdFin.OnExit",
        "btpPesqProdFinal.OnBeforePesq",
        "btpPesqProdFinal.OnAfterPesq",
        "rbtLProd.OnClick",
        "rbtLProd.OnKeyDown",
        "sbtProd.OnClick",
        "sbtConfirma.OnClick",
        "cdsClienteNRINSJURCLIE.OnGetText",
    };
    return events;
}

void TfrmCadAuto::bindEvents() {
    using Self = TfrmCadAuto;
    using Check = ui::CheckBox;
    using Edit = ui::MaskEdit;
    using Lookup = ui::LookupButton;
    using Radio = ui::RadioButton;
    using Tool = ui::ToolbarButton;
    using Field = data::Field;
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
        .onField(cdsCliente, "NRINSJURCLIE", "OnGetText", &Field::onGetText,
                 &Self::cdsClienteNRINSJURCLIEGetText);
    boundEvents_ = bind.bound();
}

}  // namespace pedweb::screens
