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
    using Field = data::Field;
    host::EventBinder<Self> bind(*this);
    bind.on(*this, &ui::Form::onActivate, &Self::FormActivate)
        .on(medWeb, &Edit::onChange, &Self::medWebChange)
        .on(medPreco, &Edit::onChange, &Self::medPrecoChange)
        .on(btnWeb, &Lookup::onBeforePesq, &Self::btnWebBeforePesq)
        .on(btnWeb, &Lookup::onAfterPesq, &Self::btnWebAfterPesq)
        .on(btnPreco, &Lookup::onBeforePesq, &Self::btnPrecoBeforePesq)
        .on(btnPreco, &Lookup::onAfterPesq, &Self::btnPrecoAfterPesq)
        .on(chbClie, &Check::onClick, &Self::chbClieClick)
        .on(rbtTCliente, &Radio::onClick, &Self::rbtLClienteClick)
        .on(rbtLCliente, &Radio::onClick, &Self::rbtLClienteClick)
        .on(rbtLCliente, &Radio::onKeyDown, &Self::rbtLClienteKeyDown)
        .on(sbtCliente, &Tool::onClick, &Self::sbtClienteClick)
        .on(chbMod, &Check::onClick, &Self::chbModClick)
        .on(rbtTMod, &Radio::onClick, &Self::rbtLModClick)
        .on(rbtLMod, &Radio::onClick, &Self::rbtLModClick)
        .on(rbtLMod, &Radio::onKeyDown, &Self::rbtLModKeyDown)
        .on(sbtMod, &Tool::onClick, &Self::sbtModClick)
        .on(chbProd, &Check::onClick, &Self::chbProdClick)
        .on(grbProd, &ui::GroupBox::onExit, &Self::grbProdExit)
        .on(rbtTProd, &Radio::onClick, &Self::rbtLProdClick)
        .on(rbtIntervalo, &Radio::onClick, &Self::rbtLProdClick)
        .on(medProdIni, &Edit::onChange, &Self::medProdIniChange)
        .on(medProdIni, &Edit::onExit, &Self::medProdIniExit)
        .on(btpPesqProdInicial, &Lookup::onBeforePesq,
            &Self::btpPesqProdInicialBeforePesq)
        .on(btpPesqProdInicial, &Lookup::onAfterPesq,
            &Self::btpPesqProdInicialAfterPesq)
        .on(medProdFin, &Edit::onChange, &Self::medProdFinChange)
        .on(medProdFin, &Edit::onExit, &Self::medProdFinExit)
        .on(btpPesqProdFinal, &Lookup::onBeforePesq,
            &Self::btpPesqProdFinalBeforePesq)
        .on(btpPesqProdFinal, &Lookup::onAfterPesq,
            &Self::btpPesqProdFinalAfterPesq)
        .on(rbtLProd, &Radio::onClick, &Self::rbtLProdClick)
        .on(rbtLProd, &Radio::onKeyDown, &Self::rbtLProdKeyDown)
        .on(sbtProd, &Tool::onClick, &Self::sbtProdClick)
        .on(sbtConfirma, &Tool::onClick, &Self::sbtConfirmaClick)
        .on(cdsClienteNRINSJURCLIE, &Field::onGetText,
                 &Self::cdsClienteNRINSJURCLIEGetText);
    boundEvents_ = bind.bound();
}

}  // namespace pedweb::screens
