// The screen definition of PED14001: controls, data sets, the product
// query and the message catalogue.
#include "../Cli_ped14001.h"
#include "Messages.h"

namespace pedweb::screens {

using data::FieldDef;
using data::FieldLook;
using data::FieldType;

namespace {

FieldDef text(const char* name, int size) {
    return {.name = name, .type = FieldType::Text, .size = size};
}

FieldLook look(const char* column, const char* label, bool visible = true) {
    return {.column = column, .label = label, .visible = visible};
}

// Prices show as money: two decimals ("89,40").
FieldLook money(const char* column, const char* label) {
    return {.column = column, .label = label, .displayFormat = "###0.00"};
}

// Validity dates are kept but not shown.
FieldLook moment(const char* column, const char* label) {
    return {.column = column, .label = label, .visible = false};
}

template <class T>
T& placed(ui::Control& parent, const char* name, int left, int top, int width, int height) {
    T& c = parent.add<T>(name);
    c.setBounds(left, top, width, height);
    return c;
}

ui::Label& label(ui::Control& parent, const char* name, const char* caption, int left, int top) {
    auto& l = placed<ui::Label>(parent, name, left, top, 80, 13);
    l.setCaption(caption);
    return l;
}

ui::MaskEdit& codeEdit(ui::Control& parent, const char* name, int left, int top) {
    auto& e = placed<ui::MaskEdit>(parent, name, left, top, 40, 21);
    e.setColor(ui::colors::Info);
    return e;
}

// A name or description shown beside a code; never typed into.
ui::Edit& display(ui::Control& parent, const char* name, int left, int top, int width) {
    auto& e = placed<ui::Edit>(parent, name, left, top, width, 21);
    e.setColor(ui::colors::BtnFace);
    e.setEnabled(false);
    return e;
}

// Lookup and search buttons: Tab reaches them, Space or Enter press them,
// so the dialog is used without a mouse.
ui::LookupButton& lookup(ui::Control& parent, const char* name, int left, int top) {
    auto& b = placed<ui::LookupButton>(parent, name, left, top, 21, 21);
    b.setGlyph("pesquisar");
    b.setHint("Pesquisar");
    b.setKeyboardReachable(true);
    return b;
}

ui::ToolbarButton& search(ui::Control& parent, const char* name, int left, int top) {
    auto& b = placed<ui::ToolbarButton>(parent, name, left, top, 21, 21);
    b.setGlyph("pesquisar");
    b.setHint("Pesquisar");
    b.setEnabled(false);
    b.setKeyboardReachable(true);
    return b;
}

// A "Lista" radio button has room for its count: "Lista (1234)".
constexpr int kListWidth = 100;

ui::RadioButton& radio(ui::Control& parent, const char* name, const char* caption, int left,
                       int top, bool checked, int width = 70) {
    auto& r = placed<ui::RadioButton>(parent, name, left, top, width, 17);
    r.setCaption(caption);
    r.setChecked(checked);
    return r;
}

ui::CheckBox& groupCheck(ui::Control& parent, const char* name, int top) {
    auto& c = placed<ui::CheckBox>(parent, name, 8, top, 15, 17);
    c.setChecked(true);
    return c;
}

ui::GroupBox& group(ui::Control& parent, const char* name, const char* caption, int top,
                    int height) {
    auto& g = placed<ui::GroupBox>(parent, name, 28, top, 530, height);
    g.setCaption(caption);
    return g;
}

}  // namespace

TfrmCadAuto::TfrmCadAuto()
    : TBaseRoutineScreen("frmCadAuto", "TfrmCadAuto", "PED14001", "Cadastramento Automático"),
      panWebService(grbDadosRel.add<ui::Panel>("panWebService")),
      lblWeb(label(panWebService, "lblWeb", "Web Service", 8, 12)),
      medWeb(codeEdit(panWebService, "medWeb", 100, 8)),
      btnWeb(lookup(panWebService, "btnWeb", 142, 8)),
      edtWeb(display(panWebService, "edtWeb", 166, 8, 327)),
      lblPreco(label(panWebService, "lblPreco", "Tabela de Preço", 8, 38)),
      medPreco(codeEdit(panWebService, "medPreco", 100, 34)),
      btnPreco(lookup(panWebService, "btnPreco", 142, 34)),
      edtPreco(display(panWebService, "edtPreco", 166, 34, 327)),
      chbClie(groupCheck(grbDadosRel, "chbClie", 84)),
      grbCliente(group(grbDadosRel, "grbCliente", "Cliente", 68, 45)),
      rbtTCliente(radio(grbCliente, "rbtTCliente", "Todos", 12, 18, true)),
      rbtLCliente(radio(grbCliente, "rbtLCliente", "Lista", 100, 18, false, kListWidth)),
      sbtCliente(search(grbCliente, "sbtCliente", 100 + kListWidth, 16)),
      chbMod(groupCheck(grbDadosRel, "chbMod", 134)),
      grbMod(group(grbDadosRel, "grbMod", "Modalidade de Pagamento", 118, 45)),
      rbtTMod(radio(grbMod, "rbtTMod", "Todos", 12, 18, true)),
      rbtLMod(radio(grbMod, "rbtLMod", "Lista", 100, 18, false, kListWidth)),
      sbtMod(search(grbMod, "sbtMod", 100 + kListWidth, 16)),
      chbProd(groupCheck(grbDadosRel, "chbProd", 184)),
      grbProd(group(grbDadosRel, "grbProd", "Produto", 168, 130)),
      rbtTProd(radio(grbProd, "rbtTProd", "Todos", 12, 18, true)),
      rbtIntervalo(radio(grbProd, "rbtIntervalo", "Intervalo", 12, 40, false)),
      lblProdInicial(label(grbProd, "lblProdInicial", "Inicial", 30, 64)),
      medProdIni(placed<ui::MaskEdit>(grbProd, "medProdIni", 80, 60, 110, 21)),
      btpPesqProdInicial(lookup(grbProd, "btpPesqProdInicial", 192, 60)),
      edtNmProdIni(display(grbProd, "edtNmProdIni", 216, 60, 250)),
      lblProdFinal(label(grbProd, "lblProdFinal", "Final", 30, 88)),
      medProdFin(placed<ui::MaskEdit>(grbProd, "medProdFin", 80, 84, 110, 21)),
      btpPesqProdFinal(lookup(grbProd, "btpPesqProdFinal", 192, 84)),
      edtNmProdFin(display(grbProd, "edtNmProdFin", 216, 84, 250)),
      rbtLProd(radio(grbProd, "rbtLProd", "Lista", 12, 108, false, kListWidth)),
      sbtProd(search(grbProd, "sbtProd", 12 + kListWidth, 106)) {
    layOut();
    defineDataSets();
    defineQuery();
    defineCatalog();
    bindEvents();
}

TfrmCadAuto::~TfrmCadAuto() {
    destroyControls();
}

void TfrmCadAuto::layOut() {
    setBounds(0, 0, 569, 351);
    panWebService.setAlign(ui::Align::Top);
    panWebService.setBounds(0, 0, 530, 64);

    btnWeb.setAssociate(&medWeb);
    btnWeb.setDataSource(&dtsPadrao);
    btnWeb.setTitle("Web Service");
    btnWeb.setEmptyError("Não há web-service cadastrado.");
    btnPreco.setAssociate(&medPreco);
    btnPreco.setDataSource(&dtsPreco);
    btnPreco.setTitle("Tabela de Preço");
    btnPreco.setEmptyError("Não há tabela de preço cadastrada.");

    // The range row starts disabled: "Todos" is chosen.
    for (ui::Control* c : rangeControls()) c->setEnabled(false);
    for (ui::LookupButton* b : {&btpPesqProdInicial, &btpPesqProdFinal}) {
        b->setDataSource(&dtsProd);
        b->setTitle("Produto");
    }
    btpPesqProdInicial.setAssociate(&medProdIni);
    btpPesqProdFinal.setAssociate(&medProdFin);
}

std::array<ui::Control*, 6> TfrmCadAuto::rangeControls() {
    return {&lblProdInicial, &medProdIni, &btpPesqProdInicial,
            &lblProdFinal,   &medProdFin, &btpPesqProdFinal};
}

void TfrmCadAuto::defineDataSets() {
    cdsPedidoWeb.setLooks({look("NRSEQWEBSERVICE", "Número"), look("DSWEBSERVICE", "Web-Service"),
                           look("CDPRECOBASE", "Código"), look("DSPRECOBASE", "Tabela de Preço")});
    cdsPreco.setLooks({look("CDPRECOBASE", "Código"), look("DSPRECOBASE", "Tabela de Preço")});
    cdsCliente.setLooks({look("CDCLIENTE", "", false), look("IDTPIJURCLIE", "", false),
                         look("NRINSJURCLIE", "Inscrição Jurídica"), look("NMRAZSOCCLIE", "Cliente"),
                         look("NMFANTCLIE", "Nome Fantasia"), look("DSEMAILCLIE", "E-mail"),
                         look("DSENDECLIE", "Endereço"), look("IDCLIEATIV", "", false)});
    cdsProd.setLooks({look("CDPRODUTO", "", false), look("CDARVPROD", "Cód. Produto"),
                      look("NMPRODUTO", "Produto"), look("SGUNIDADE", "UN", false),
                      money("VRITEPREBASE", "Vr. Produto"), moment("DTINIVALIPB", "Val. Inicial"),
                      moment("DTFIMVALIPB", "Val. Final"), money("VRTOTALPROMO", "Vr. Promoção"),
                      moment("DTINIPROMO", "Val. Inicial"), moment("DTFINPROMO", "Val. Final"),
                      look("DSOBSNUTR", "Resumo")});
    cdsMod.setLooks({look("CDMODPGTO", "Código"), look("DSMODPGTO", "Modalidade de Pagamento")});

    for (auto* ds : {&cdsPedidoWeb, &cdsPreco, &cdsCliente, &cdsProd, &cdsMod})
        registerDataSet(*ds);
    registerDataSet(qryValidaProd.dataSet());
}

void TfrmCadAuto::defineQuery() {
    qryValidaProd.setTexts({"SELECT", "   CDPRODUTO,", "   CDARVPROD,", "   NMPRODUTO", "FROM",
                            "   PRODUTO", "WHERE", "   (CDARVPROD = :P_CDARVPROD) "},
                           {}, {}, {});
    qryValidaProd.addField(text("CDPRODUTO", 10));
    qryValidaProd.addField(text("CDARVPROD", 20));
    qryValidaProd.addField(text("NMPRODUTO", 50));
}

void TfrmCadAuto::defineCatalog() {
    for (const host::Message& message : ped14001::msg::kAll) msgPadrao.add(message);
}

}  // namespace pedweb::screens
