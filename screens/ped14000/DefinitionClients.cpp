// Definition of PED14000: the client page, its data sets, grids and the
// query that resolves a registration number to the active client.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

namespace {

// The fields of the client list; the validation copy differs in three.
void clientFields(data::ClientDataSet& ds, bool copy) {
    ds.addField(text("CDCLIENTE", 21, "", hidden));
    ds.addField(text("IDTPIJURCLIE", 1, "", hidden));
    ds.addField(text("NRINSJURCLIE", 20, "Inscrição Jurídica"));
    ds.addField(text("NMRAZSOCCLIE", 50, "Cliente"));
    ds.addField(text("NMFANTCLIE", 50, "Nome Fantasia"));
    ds.addField(text("IDCLIEATIV", 1, "", hidden));
    ds.addField(text("DSEMAILCLIE", 100, "E-mail"));
    if (!copy) ds.addField(text("RODAPE", 71, "", hidden));
    ds.addField(text("CDSENHACLIE", 200, "Senha", hidden));
    ds.addField(text("CDVENDEDOR", 4, "Cód. Vendedor", hidden));
    ds.addField(text("NMRAZSOCVEN", 50, "Vendedor", hidden));
    ds.addField(text("CDMODPGTO", 5, "Cód. Modalidade", hidden));
    ds.addField(text("NRSEQWEBSERVICE", 4, "", hidden));
    ds.addField(text("DSMODPGTO", 100, "Modalidade", hidden));
    ds.addField(text("CDPRECOBASE", 2, "Cód. Tabela de Preço", hidden));
    ds.addField(text("DSPRECOBASE", 30, "Tabela de Preço", hidden));
    if (copy)
        ds.addField(text("CDCLIEEXTERNO", 20, "Cód. Externo", hidden));
    else
        ds.addField(text("CDCLIEEXTERNO", 20, "Cód. Site"));
    ds.addField(dateTime("DTULTATUCLIE", "Última Atualização", hiddenReadOnly));
    ds.addField(dateTime("DTULTALTCLIE", "Última Alteração", hiddenReadOnly));
    ds.addField(text("IDATUALIZADO", 1, "Atualizado", hiddenReadOnly));
}

}  // namespace

void TfrmPedWebService::defineClientPage() {
    clientFields(cdsCliePedWeb, false);
    clientFields(cdsVdCliePedWeb, true);
    for (data::FieldDef field : {
             text("RODAPE", 131, "", hidden),
             number("NRORG", "", hidden),
             text("NRSEQWEBSERVICE", 4, "", hidden),
             text("CDCLIENTE", 30, "Código"),
             text("NMCLIENTE", 100, "Cliente"),
             text("NMSOBRENOME", 100, "", hidden),
             text("DSEMAILCLIE", 100, "E-mail"),
         })
        cdsClieAux.addField(field);
    for (data::FieldDef field : {
             text("IDMARCADO", 1, "", hidden),
             text("CDCLIENTE", 21, "", hidden),
             text("IDTPIJURCLIE", 1, "", hidden),
             text("NRINSJURCLIE", 20, "Inscrição Jurídica"),
             text("NMRAZSOCCLIE", 50, "Cliente"),
             text("NMFANTCLIE", 50, "Nome Fantasia"),
             text("DSEMAILCLIE", 100, "E-mail"),
             text("DSENDECLIE", 50, "Endereço"),
             text("IDCLIEATIV", 1, "", hidden),
         })
        cdsCliente.addField(field);

    std::vector<std::string> outerJoin{
        "SELECT C.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE, C.NMFANTCLIE, "
        "E.DSEMAILCLIE, E.DSENDECLIE",
        "  FROM CLIENTE C, ENDECLIE E",
        " WHERE (C.IDCLIEATIV       = 'S'         )",
        "   AND (E.IDTPENDECLIE (+) = 'P'         )",
        "   AND (E.CDCLIENTE    (+) = C.CDCLIENTE )",
        "   AND (C.NRINSJURCLIE = :P_NRINSJURCLIE)",
        " ORDER BY C.NMRAZSOCCLIE"};
    std::vector<std::string> leftJoin{
        "SELECT C.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE, C.NMFANTCLIE, "
        "E.DSEMAILCLIE, E.DSENDECLIE",
        "  FROM CLIENTE C LEFT JOIN ENDECLIE E ON (E.CDCLIENTE = C.CDCLIENTE) AND "
        "(E.IDTPENDECLIE = 'P')",
        " WHERE (C.NRINSJURCLIE = :P_NRINSJURCLIE)", "   AND (C.IDCLIEATIV   = 'S')",
        " ORDER BY C.NMRAZSOCCLIE"};
    qryCdCliente.setTexts(outerJoin, outerJoin, leftJoin, leftJoin);
    for (data::FieldDef field : {
             text("CDCLIENTE", 21),
             text("IDTPIJURCLIE", 1),
             text("NRINSJURCLIE", 20),
             text("NMRAZSOCCLIE", 50),
             text("NMFANTCLIE", 50),
             text("DSEMAILCLIE", 50),
             text("DSENDECLIE", 50),
         })
        qryCdCliente.addField(field);

    tshCliente.setCaption("Clientes");
    panCliente.setAlign(ui::Align::Client);
    detailGrid(dbgCliente, dtsCliePedWeb, false);
    auto& updated = dbgCliente.addColumn("IDATUALIZADO", 55);
    updated.setPickList({"Não", "Sim"});
    dbgCliente.addColumn("CDCLIEEXTERNO", 80);
    dbgCliente.addColumn("NRINSJURCLIE", 110).setButton(ui::ColumnButton::Ellipsis);
    dbgCliente.addColumn("NMRAZSOCCLIE", 250);
    dbgCliente.addColumn("DTULTATUCLIE", 100);
    dbgCliente.addColumn("DTULTALTCLIE", 100);
    dbgCliente.addColumn("DSEMAILCLIE", 250);
    splClie.setAlign(ui::Align::Right);
    splClie.setWidth(5);
    detailGrid(dbgClieAux, dtsClieAux, true);
    dbgClieAux.setAlign(ui::Align::Right);
    dbgClieAux.setWidth(310);
    dbgClieAux.addColumn("CDCLIENTE", 80);
    dbgClieAux.addColumn("NMCLIENTE", 150);
    dbgClieAux.addColumn("DSEMAILCLIE", 150);
}

}  // namespace pedweb::screens
