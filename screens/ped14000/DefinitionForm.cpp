// Definition of PED14000: the form page of the current parameter record.
#include "../Cli_ped14000.h"

namespace pedweb::screens {

namespace {

// The label is 13 high and the edits 21, so the offset of 4 centres it beside its edit: (21 - 13)
// / 2 = 4.
void boldLabel(ui::Control& parent, const char* name, const char* caption, int top) {
    auto& label = parent.add<ui::Label>(name);
    label.setCaption(caption);
    label.setBounds(8, top + 4, 160, 13);
}

// Ties an edit to one field and places it. The edit is handed the address of the source, so the
// source has to outlive it.
void bindEdit(ui::DBEdit& edit, data::DataSource& source, const char* field, int left, int top,
              int width, int tabOrder) {
    edit.setDataSource(&source);
    edit.setDataField(field);
    edit.setBounds(left, top, width, 21);
    edit.setTabOrder(tabOrder);
}

// Description edits beside a code: shown only, never typed into.
void descriptionEdit(ui::DBEdit& edit) {
    edit.setReadOnly(true);
    // A disabled edit cannot take the focus, so tabbing passes over it although bindEdit gave it a
    // tab number.
    edit.setEnabled(false);
    edit.setColor(ui::colors::BtnFace);
}

}  // namespace

void TfrmPedWebService::defineFormPage() {
    tshFormulario.setCaption("Formulário");
    // The page starts disabled, so its edits accept no input until it is enabled.
    tshFormulario.setEnabled(false);
    Panel1.setAlign(ui::Align::Client);
    ScrollBox1.setAlign(ui::Align::Client);
    panPedidoWeb.setAlign(ui::Align::Client);

    // The columns follow from a code edit 40 wide: it ends at 220, the button starts 4 further at
    // 224 and ends at 245, and the name starts at 248.
    const int codeLeft = 180, buttonLeft = 224, nameLeft = 248;
    // Rows count from 1 and lie 28 apart: top(1) is 8 and top(5) is 120, which leaves 7 between
    // edits 21 high.
    auto top = [](int row) { return 8 + 28 * (row - 1); };

    boldLabel(panPedidoWeb, "lblNrPed", "Nº Web Service", top(1));
    bindEdit(dbeNRSEQWEBSERVICE, dtsPadrao, "NRSEQWEBSERVICE", codeLeft, top(1), 66, 0);
    // The description starts at 252 and ends at 642, the same right edge as the 462 wide edits
    // below.
    bindEdit(dbeDSWEBSERVICE, dtsPadrao, "DSWEBSERVICE", codeLeft + 72, top(1), 390, 1);
    dbeDSWEBSERVICE.setColor(ui::colors::Info);
    lockNumberEdit(true);

    boldLabel(panPedidoWeb, "Label1", "URL do Domínio", top(2));
    bindEdit(dbeDSWEBSERVICEURL, dtsPadrao, "DSWEBSERVICEURL", codeLeft, top(2), 462, 2);
    boldLabel(panPedidoWeb, "Label2", "Chave do Consumidor", top(3));
    bindEdit(dbeDSCHAVECLIENTE, dtsPadrao, "DSCHAVECLIENTE", codeLeft, top(3), 462, 3);
    boldLabel(panPedidoWeb, "Label3", "Segredo do Consumidor", top(4));
    bindEdit(dbeDSSENHACLIENTE, dtsPadrao, "DSSENHACLIENTE", codeLeft, top(4), 462, 4);
    dbeDSSENHACLIENTE.setPassword(true);

    // Holds references, so the loop below sets up the screen's own edits and buttons. The order of
    // the rows in the table is also their order on screen and in tabbing.
    struct LookupRow {
        const char* label;
        const char* caption;
        ui::DBEdit& code;
        const char* codeField;
        int codeWidth;
        ui::LookupButton& button;
        ui::DBEdit& name;
        const char* nameField;
        int nameWidth;
    };
    const LookupRow rows[] = {
        {"lblFiliDest", "Filial Padrão", dbeCDFILIAL, "CDFILIAL", 40, btnFili, dbeNMFILIAL,
         "NMFILIAL", 390},
        {"lblVende", "Vendedor Padrão", dbeCDVENDEDOR, "CDVENDEDOR", 40, btnVend, dbeNMRAZSOCVEN,
         "NMRAZSOCVEN", 390},
        {"lblTipoOper", "Tipo de Operação Padrão", dbeCDTIPOOPERWEB, "CDTIPOOPERWEB", 40,
         btnTipoOper, dbeNMTIPOOPER, "NMTIPOOPER", 390},
        {"lblPrecoBase", "Tabela de Preço Padrão", dbeCDPRECOBASE, "CDPRECOBASE", 40, btnPrcBase,
         dbeDSPRECOBASE, "DSPRECOBASE", 390},
        {"lblModPgto", "Modalidade Padrão", dbeCDMODPGTO, "CDMODPGTO", 40, btnModPgto, dbeDSMODPGTO,
         "DSMODPGTO", 390},
        {"lblOperador", "Operador Padrão", dbeCDOPERADOR, "CDOPERADOR", 150, btnOperador,
         dbeNMOPERADOR, "NMOPERADOR", 279},
    };
    // Four rows and the tab numbers 0 to 4 are used above. The six lookup rows take rows 5 to 10
    // and two tab numbers each, 5 to 16, so a seventh would run into the check box at row 11.
    int row = 5, tab = 5;
    for (const LookupRow& r : rows) {
        boldLabel(panPedidoWeb, r.label, r.caption, top(row));
        bindEdit(r.code, dtsPadrao, r.codeField, codeLeft, top(row), r.codeWidth, tab++);
        // Moves the button and name right when the code is wider than 40. For the operator it is
        // 150 - 40 = 110: the code ends at 330, the button starts at 334 and the name at 358.
        const int shift = r.codeWidth - 40;
        r.button.setBounds(buttonLeft + shift, top(row), 21, 21);
        r.button.setHint("Pesquisar");
        r.button.setGlyph("pesquisar");
        r.button.setAssociate(&r.code);
        bindEdit(r.name, dtsPadrao, r.nameField, nameLeft + shift, top(row), r.nameWidth, tab++);
        descriptionEdit(r.name);
        ++row;
    }
    dbeNMOPERADOR.setTabStop(false);

    chbUtiTabAux.setCaption("Utiliza Tabelas Auxiliares para Cliente e Produto");
    chbUtiTabAux.setDataSource(&dtsPadrao);
    chbUtiTabAux.setDataField("IDUTTABELAAUX");
    // The field stores "S" when checked and "N" when not.
    chbUtiTabAux.setValues("S", "N");
    chbUtiTabAux.setBounds(codeLeft, top(11), 400, 17);
    chbUtiTabAux.setTabOrder(23);

    rdgTpPedidoWeb.setCaption("Tipo de pedido de integração  via webservice");
    rdgTpPedidoWeb.setColumns(2);
    // Unlike the check box, the group gets no data source here, so code has to carry the choice to
    // and from the record. That code depends on this order: Orçamento is index 0, Pedido index 1.
    rdgTpPedidoWeb.setItems({"Orçamento", "Pedido"});
    rdgTpPedidoWeb.setBounds(codeLeft, top(12), 462, 40);
    rdgTpPedidoWeb.setTabOrder(24);
}

}  // namespace pedweb::screens
