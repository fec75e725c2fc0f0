// Definition of PED14000: the client page, its data sets, grids and the
// query that resolves a registration number to the active client.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

namespace {

// How the client list shows; the validation copy differs in its site code.
void clientLooks(data::ClientDataSet& ds, bool copy) {
    // One layout serves both the list and its validation copy, so a change here affects both. Only
    // CDCLIEEXTERNO differs: shown as the site code in the list, hidden in the copy. Hidden fields
    // still carry data; the code and person type, for instance, are needed by the lookup and the
    // number mask.
    ds.setLooks({
        look("CDCLIENTE", "", hidden),
        look("IDTPIJURCLIE", "", hidden),
        look("NRINSJURCLIE", "Inscrição Jurídica"),
        look("NMRAZSOCCLIE", "Cliente"),
        look("NMFANTCLIE", "Nome Fantasia"),
        look("IDCLIEATIV", "", hidden),
        look("DSEMAILCLIE", "E-mail"),
        look("CDSENHACLIE", "Senha", hidden),
        look("CDVENDEDOR", "Cód. Vendedor", hidden),
        look("NMRAZSOCVEN", "Vendedor", hidden),
        look("CDMODPGTO", "Cód. Modalidade", hidden),
        look("NRSEQWEBSERVICE", "", hidden),
        look("DSMODPGTO", "Modalidade", hidden),
        look("CDPRECOBASE", "Cód. Tabela de Preço", hidden),
        look("DSPRECOBASE", "Tabela de Preço", hidden),
        copy ? look("CDCLIEEXTERNO", "Cód. Externo", hidden) : look("CDCLIEEXTERNO", "Cód. Site"),
        look("DTULTATUCLIE", "Última Atualização", hiddenReadOnly),
        look("DTULTALTCLIE", "Última Alteração", hiddenReadOnly),
        look("IDATUALIZADO", "Atualizado", hiddenReadOnly),
    });
}

}  // namespace

// Sets up the client page from data to display: first how the fields look, then the query by
// registration number, last the two grids. The field names used here have to agree with those that
// Vd_Cliente and the lookup dialog's handler read.
void TfrmPedWebService::defineClientPage() {
    clientLooks(cdsCliePedWeb, false);
    // RODAPE is given to the list alone and therefore stays out of the layout shared with the
    // validation copy.
    cdsCliePedWeb.setLooks({look("RODAPE", "", hidden)});
    clientLooks(cdsVdCliePedWeb, true);
    cdsClieAux.setLooks({
        look("RODAPE", "", hidden),
        look("NRORG", "", hidden),
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDCLIENTE", "Código"),
        look("NMCLIENTE", "Cliente"),
        look("NMSOBRENOME", "", hidden),
        look("DSEMAILCLIE", "E-mail"),
    });
    // These are the clients offered by the lookup dialog. The code, person type and active flag
    // are hidden from the user but are copied into the row when a client is picked.
    cdsCliente.setLooks({
        look("IDMARCADO", "", hidden),
        look("CDCLIENTE", "", hidden),
        look("IDTPIJURCLIE", "", hidden),
        look("NRINSJURCLIE", "Inscrição Jurídica"),
        look("NMRAZSOCCLIE", "Cliente"),
        look("NMFANTCLIE", "Nome Fantasia"),
        look("DSEMAILCLIE", "E-mail"),
        look("DSENDECLIE", "Endereço"),
        look("IDCLIEATIV", "", hidden),
    });

    // The (+) stands on the address type as well as on the client code. Without it on the type, a
    // client with no 'P' address would be dropped, because its type comes back null; as written,
    // that client is still found, with a null e-mail and address.
    std::vector<std::string> outerJoin{
        "SELECT C.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE, C.NMFANTCLIE, "
        "E.DSEMAILCLIE, E.DSENDECLIE",
        "  FROM CLIENTE C, ENDECLIE E",
        " WHERE (C.IDCLIEATIV       = 'S'         )",
        "   AND (E.IDTPENDECLIE (+) = 'P'         )",
        "   AND (E.CDCLIENTE    (+) = C.CDCLIENTE )",
        "   AND (C.NRINSJURCLIE = :P_NRINSJURCLIE)",
        " ORDER BY C.NMRAZSOCCLIE"};
    // The same result in standard join syntax. The 'P' test belongs in the ON clause: moved to
    // WHERE it would discard clients lacking such an address, as an inner join does.
    std::vector<std::string> leftJoin{
        "SELECT C.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE, C.NMFANTCLIE, "
        "E.DSEMAILCLIE, E.DSENDECLIE",
        "  FROM CLIENTE C LEFT JOIN ENDECLIE E ON (E.CDCLIENTE = C.CDCLIENTE) AND "
        "(E.IDTPENDECLIE = 'P')",
        " WHERE (C.NRINSJURCLIE = :P_NRINSJURCLIE)", "   AND (C.IDCLIEATIV   = 'S')",
        " ORDER BY C.NMRAZSOCCLIE"};
    // The first two texts use the (+) form and the last two the LEFT JOIN form. Both must keep the
    // same columns and the same parameter, since one field list and one caller serve them all.
    qryCdCliente.setTexts(outerJoin, outerJoin, leftJoin, leftJoin);
    // Matches the SELECT lists above column for column; a column added to the texts needs its
    // field here too.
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
    // The ellipsis button is for the client lookup; dbgClienteEditButtonClick ignores clicks from
    // any other column.
    dbgCliente.addColumn("NRINSJURCLIE", 110).setButton(ui::ColumnButton::Ellipsis);
    dbgCliente.addColumn("NMRAZSOCCLIE", 250);
    dbgCliente.addColumn("DTULTATUCLIE", 100);
    dbgCliente.addColumn("DTULTALTCLIE", 100);
    dbgCliente.addColumn("DSEMAILCLIE", 250);
    splClie.setAlign(ui::Align::Right);
    splClie.setWidth(5);
    detailGrid(dbgClieAux, dtsClieAux, true);
    // Set after detailGrid so that this alignment and width have the last word over what the
    // shared helper sets.
    dbgClieAux.setAlign(ui::Align::Right);
    dbgClieAux.setWidth(310);
    dbgClieAux.addColumn("CDCLIENTE", 80);
    dbgClieAux.addColumn("NMCLIENTE", 150);
    dbgClieAux.addColumn("DSEMAILCLIE", 150);
}

}  // namespace pedweb::screens
