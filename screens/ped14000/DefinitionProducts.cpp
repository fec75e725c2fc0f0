// Definition of PED14000: the product page with its photo sub-page.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

namespace {

constexpr Flags money{.visible = false, .format = "###0.00"};

// The fields of the product list; the validation copy differs in labels,
// formats and the footer.
void productFields(data::ClientDataSet& ds, bool copy) {
    const Flags price = copy ? hidden : money;
    ds.addField(text("NRSEQWEBSERVICE", 4, "", hidden));
    ds.addField(text("CDPRODUTO", 10, "", hidden));
    ds.addField(text("CDARVPROD", 20, "Cód. Produto"));
    ds.addField(text("NMPRODUTO", 50, "Produto"));
    ds.addField(text("SGUNIDADE", 10, "UN", hidden));
    ds.addField(number("VRITEPREBASE", "Vr. Produto", price));
    ds.addField(dateTime("DTINIVALIPB", "Val. Inicial", hidden));
    ds.addField(dateTime("DTFIMVALIPB", "Val. Final", hidden));
    if (!copy) ds.addField(text("RODAPE", 71, "", hidden));
    ds.addField(number("VRTOTALPROMO", "Vr. Promoção", price));
    ds.addField(dateTime("DTINIPROMO", copy ? "Val. Inicial" : "Val. Inicial Prom.", hidden));
    ds.addField(dateTime("DTFINPROMO", copy ? "Val. Final" : "Val. Final Prom.", hidden));
    ds.addField(text("DSDESCRICAO", 1000, "Descrição", hidden));
    ds.addField(text("DSRESUMO", 1000, "Resumo"));
    ds.addField(text("CDPRODEXTERNO", 20, copy ? "Cód. Externo" : "Cód. Site"));
    ds.addField(text("IDATUALIZADO", 1, "Atualizado", hiddenReadOnly));
    ds.addField(dateTime("DTULTATUPROD", "Última Atualização", hiddenReadOnly));
    ds.addField(dateTime("DTULTALTPROD", "Última Alteração", hiddenReadOnly));
}

}  // namespace

void TfrmPedWebService::defineProductPage() {
    productFields(cdsProdPedWeb, false);
    productFields(cdsVdProdPedWeb, true);
    for (data::FieldDef field : {
             text("RODAPE", 81, "", hidden),
             number("NRORG", "", hidden),
             text("NRSEQWEBSERVICE", 4, "", hidden),
             text("CDPRODUTO", 20, "Código"),
             text("NMPRODUTO", 60, "Produto"),
         })
        cdsProdAux.addField(field);
    for (data::FieldDef field : {
             text("IDMARCADO", 1, "", hidden),
             text("CDPRODUTO", 10, "", hidden),
             text("CDARVPROD", 20, "Cód. Produto"),
             text("NMPRODUTO", 50, "Produto"),
             text("SGUNIDADE", 10, "UN", hidden),
             number("VRITEPREBASE", "Vr. Produto", {.format = "###0.00"}),
             dateTime("DTINIVALIPB", "Val. Inicial", hidden),
             dateTime("DTFIMVALIPB", "Val. Final", hidden),
             number("VRTOTALPROMO", "Vr. Promoção", {.format = "###0.00"}),
             dateTime("DTINIPROMO", "Val. Inicial", hidden),
             dateTime("DTFINPROMO", "Val. Final", hidden),
             text("DSOBSNUTR", 1000, "Resumo"),
         })
        cdsProd.addField(field);
    qryValidaProd.setTexts({"SELECT", "   CDPRODUTO,", "   CDARVPROD,", "   NMPRODUTO", "FROM",
                            "   PRODUTO", "WHERE", "   (CDARVPROD = :P_CDARVPROD) "},
                           {}, {}, {});
    qryValidaProd.addField(text("CDPRODUTO", 10));
    qryValidaProd.addField(text("CDARVPROD", 20));
    qryValidaProd.addField(text("NMPRODUTO", 50));

    tshProduto.setCaption("Produtos");
    pgcProdutos.setAlign(ui::Align::Client);
    tshProd.setCaption("Produtos");
    tshFoto.setCaption("Fotos");
    tshFoto.setEnabled(false);
    panProduto.setAlign(ui::Align::Client);
    detailGrid(dbgProduto, dtsProdPedWeb, false);
    dbgProduto.addColumn("IDATUALIZADO", 55).setPickList({"Não", "Sim"});
    dbgProduto.addColumn("CDPRODEXTERNO", 80);
    dbgProduto.addColumn("CDARVPROD", 100).setButton(ui::ColumnButton::Ellipsis);
    struct Shown {
        const char* field;
        int width;
    };
    for (Shown c : {Shown{"NMPRODUTO", 250}, {"SGUNIDADE", 30}})
        dbgProduto.addColumn(c.field, c.width).setReadOnly(true);
    dbgProduto.addColumn("DTULTATUPROD", 100);
    dbgProduto.addColumn("DTULTALTPROD", 100);
    for (Shown c : {Shown{"VRITEPREBASE", 60},
                    {"DTINIVALIPB", 80},
                    {"DTFIMVALIPB", 80},
                    {"VRTOTALPROMO", 70},
                    {"DTINIPROMO", 80},
                    {"DTFINPROMO", 80}})
        dbgProduto.addColumn(c.field, c.width).setReadOnly(true);
    dbgProduto.addColumn("DSRESUMO", 250);
    dbgProduto.addColumn("DSDESCRICAO", 500);
    splProd.setAlign(ui::Align::Right);
    splProd.setWidth(5);
    detailGrid(dbgProdAux, dtsProdAux, true);
    dbgProdAux.setAlign(ui::Align::Right);
    dbgProdAux.setWidth(300);
    dbgProdAux.addColumn("CDPRODUTO", 80);
    dbgProdAux.addColumn("NMPRODUTO", 250);

    for (data::FieldDef field : {
             text("RODAPE", 260, "", hidden),
             text("NRSEQWEBSERVICE", 4, "", hidden),
             text("CDPRODUTO", 10, "", hidden),
             text("NRSEQPROD", 4, "Seq."),
             text("DSLINKFOTO", 255, "Link da Foto"),
             text("IDFOTOPRINC", 1, "Principal"),
         })
        cdsFotoPedWeb.addField(field);
    cdsSeqFoto.addField(number("NRSEQPROD"));
    detailGrid(dbgFoto, dtsFotoPedWeb, false);
    dbgFoto.addColumn("NRSEQPROD", 30).setReadOnly(true);
    dbgFoto.addColumn("IDFOTOPRINC", 50).setPickList({"Não", "Sim"});
    dbgFoto.addColumn("DSLINKFOTO", 580);
}

}  // namespace pedweb::screens
