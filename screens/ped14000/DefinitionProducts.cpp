// Definition of PED14000: the product page with its photo sub-page.
#include "../Cli_ped14000.h"
#include "DefinitionHelpers.h"

namespace pedweb::screens {

using namespace def;

namespace {

// Sets up the product list, its validation copy, the side list, the product pick list, the code
// query and the photo list, then the grids over them. One helper gives the working list and the
// copy the same columns, so a column added there reaches both. Looks decide how a field behaves
// wherever it appears, and the grids add order, width, buttons and column locks on top. This
// constant is the price look of the working list: hidden, with two decimals.
constexpr Flags money{.visible = false, .format = "###0.00"};

// How the product list shows; the validation copy differs in labels and
// formats.
void productLooks(data::ClientDataSet& ds, bool copy) {
    // The copy gets the plain hidden look, without a number format; the working list gets money.
    // Both keep the price invisible by default.
    const Flags price = copy ? hidden : money;
    ds.setLooks({
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDPRODUTO", "", hidden),
        look("CDARVPROD", "Cód. Produto"),
        look("NMPRODUTO", "Produto"),
        look("SGUNIDADE", "UN", hidden),
        look("VRITEPREBASE", "Vr. Produto", price),
        look("DTINIVALIPB", "Val. Inicial", hidden),
        look("DTFIMVALIPB", "Val. Final", hidden),
        look("VRTOTALPROMO", "Vr. Promoção", price),
        look("DTINIPROMO", copy ? "Val. Inicial" : "Val. Inicial Prom.", hidden),
        look("DTFINPROMO", copy ? "Val. Final" : "Val. Final Prom.", hidden),
        look("DSDESCRICAO", "Descrição", hidden),
        look("DSRESUMO", "Resumo"),
        look("CDPRODEXTERNO", copy ? "Cód. Externo" : "Cód. Site"),
        look("IDATUALIZADO", "Atualizado", hiddenReadOnly),
        look("DTULTATUPROD", "Última Atualização", hiddenReadOnly),
        look("DTULTALTPROD", "Última Alteração", hiddenReadOnly),
    });
}

}  // namespace

void TfrmPedWebService::defineProductPage() {
    productLooks(cdsProdPedWeb, false);
    // This second call passes RODAPE alone, so it works only as long as setLooks adds to the looks
    // given just before instead of replacing them. The copy gets no RODAPE look.
    cdsProdPedWeb.setLooks({look("RODAPE", "", hidden)});
    productLooks(cdsVdProdPedWeb, true);
    cdsProdAux.setLooks({
        look("RODAPE", "", hidden),
        look("NRORG", "", hidden),
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDPRODUTO", "Código"),
        look("NMPRODUTO", "Produto"),
    });
    cdsProd.setLooks({
        look("IDMARCADO", "", hidden),
        look("CDPRODUTO", "", hidden),
        look("CDARVPROD", "Cód. Produto"),
        look("NMPRODUTO", "Produto"),
        look("SGUNIDADE", "UN", hidden),
        look("VRITEPREBASE", "Vr. Produto", {.format = "###0.00"}),
        look("DTINIVALIPB", "Val. Inicial", hidden),
        look("DTFIMVALIPB", "Val. Final", hidden),
        look("VRTOTALPROMO", "Vr. Promoção", {.format = "###0.00"}),
        look("DTINIPROMO", "Val. Inicial", hidden),
        look("DTFINPROMO", "Val. Final", hidden),
        look("DSOBSNUTR", "Resumo"),
    });
    // Only the first of the four texts is filled. The query matches one exact CDARVPROD and has no
    // 'T' case, so it cannot list the whole table. CDPRODUTO comes back with it, which turns the
    // typed code into the internal one.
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
    // The photo page starts disabled, while the product page beside it stays reachable.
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
    // Name and unit describe the product picked by its code, so the columns are locked against
    // typing.
    for (Shown c : {Shown{"NMPRODUTO", 250}, {"SGUNIDADE", 30}})
        dbgProduto.addColumn(c.field, c.width).setReadOnly(true);
    // These two dates get no lock on the column, as their looks already make the fields read-only
    // through hiddenReadOnly.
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
    // detailGrid has just aligned this grid to fill its place, so the right alignment and the
    // width must come after that call. applyAuxiliaryRule shows or hides the grid and its splitter
    // together.
    dbgProdAux.setAlign(ui::Align::Right);
    dbgProdAux.setWidth(300);
    dbgProdAux.addColumn("CDPRODUTO", 80);
    dbgProdAux.addColumn("NMPRODUTO", 250);

    cdsFotoPedWeb.setLooks({
        look("RODAPE", "", hidden),
        look("NRSEQWEBSERVICE", "", hidden),
        look("CDPRODUTO", "", hidden),
        look("NRSEQPROD", "Seq."),
        look("DSLINKFOTO", "Link da Foto"),
        look("IDFOTOPRINC", "Principal"),
    });
    detailGrid(dbgFoto, dtsFotoPedWeb, false);
    // The sequence number is shown but cannot be typed; the main-photo flag and the link remain
    // open to editing.
    dbgFoto.addColumn("NRSEQPROD", 30).setReadOnly(true);
    dbgFoto.addColumn("IDFOTOPRINC", 50).setPickList({"Não", "Sim"});
    dbgFoto.addColumn("DSLINKFOTO", 580);
}

}  // namespace pedweb::screens
