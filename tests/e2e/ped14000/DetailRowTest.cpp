// New rows of PED14000's detail lists through the driver: where Include puts
// them, and what a first row shows while it is being inserted.
#include <memory>

#include "ScreenSession.h"

using namespace pedweb::e2e;

namespace {

struct DetailList {
    const char* name;
    std::vector<std::pair<const char*, const char*>> pages;  // page control, page
    const char* productRow;  // the product row made current first, or nullptr
    const char* grid;
    const char* dataSet;
    const char* key;
    const char* column;  // a column the grid shows
};

void openList(ScreenSession& s, const DetailList& list) {
    s.select("pgcPadrao", "tshDados");
    for (const auto& [pages, page] : list.pages) {
        if (std::string(page) == "tshFoto") s.cell("dbgProduto", std::stoi(list.productRow), "CDARVPROD");
        s.select(pages, page);
    }
}

class IncludeOnDetailListTest : public ::testing::TestWithParam<DetailList> {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    IncludeOnDetailListTest() : s(*server) {}

    static inline std::unique_ptr<TestServer> server;
    ScreenSession s;
};

// Web service 0001 has clients, products, photos of product row 1 and
// payment modes: at least two rows in each list.
TEST_P(IncludeOnDetailListTest, InsertsAtTheCurrentRowAndCancelReturnsToIt) {
    const DetailList& list = GetParam();
    openList(s, list);
    s.cell(list.grid, 1, list.column);
    json before = s.driver.dataset(list.dataSet);
    ASSERT_GE(before["count"].get<int>(), 2);
    const json key = before["current"][list.key];

    s.click("sbtIncluir");
    json inserting = s.driver.dataset(list.dataSet);
    EXPECT_EQ(inserting["state"], "insert");
    EXPECT_EQ(inserting["recno"], 1);
    EXPECT_EQ(inserting["rows"][2][list.key], key);  // the row the user was on moved down

    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    json after = s.driver.dataset(list.dataSet);
    EXPECT_EQ(after["count"], before["count"]);
    EXPECT_EQ(after["recno"], 1);
    EXPECT_EQ(after["current"][list.key], key);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, IncludeOnDetailListTest,
    ::testing::Values(
        DetailList{"Clients", {{"pgcDados", "tshCliente"}}, nullptr, "dbgCliente", "cdsCliePedWeb",
                   "CDCLIENTE", "NRINSJURCLIE"},
        DetailList{"Products", {{"pgcDados", "tshProduto"}}, nullptr, "dbgProduto",
                   "cdsProdPedWeb", "CDPRODUTO", "CDARVPROD"},
        DetailList{"Photos", {{"pgcDados", "tshProduto"}, {"pgcProdutos", "tshFoto"}}, "1",
                   "dbgFoto", "cdsFotoPedWeb", "NRSEQPROD", "NRSEQPROD"},
        DetailList{"PaymentModes", {{"pgcDados", "tshModPgto"}}, nullptr, "dbgMod",
                   "cdsModPedWeb", "CDMODPGTO", "CDMODPGTO"}),
    [](const auto& info) { return std::string(info.param.name); });

// A first row being inserted into an empty list shows no yes/no text.
struct FirstRowCase {
    const char* name;
    DetailList list;
    const char* flag;
    bool newWebService;  // the list is empty on a web service saved first
};

class FirstNewRowTest : public ::testing::TestWithParam<FirstRowCase> {
  protected:
    FirstNewRowTest() : server(std::make_unique<TestServer>()), s(*server) {}
    std::unique_ptr<TestServer> server;
    ScreenSession s;
};

TEST_P(FirstNewRowTest, ShowsNoYesNoText) {
    const FirstRowCase& c = GetParam();
    if (c.newWebService) {
        s.click("sbtIncluir");
        s.type("dbeNRSEQWEBSERVICE", "9");
        s.type("dbeDSWEBSERVICE", "Sem listas");
        s.click("sbtConfirmar");
        ASSERT_EQ(s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"], "0009");
    }
    openList(s, c.list);
    ASSERT_EQ(s.driver.dataset(c.list.dataSet)["count"], 0);
    s.click("sbtIncluir");
    json ds = s.driver.dataset(c.list.dataSet, true);
    EXPECT_EQ(ds["state"], "insert");
    EXPECT_EQ(ds["display_current"][c.flag], "");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FirstNewRowTest,
    ::testing::Values(
        FirstRowCase{"ClientUpdated",
                     {"", {{"pgcDados", "tshCliente"}}, nullptr, "", "cdsCliePedWeb", "", ""},
                     "IDATUALIZADO", true},
        FirstRowCase{"ProductUpdated",
                     {"", {{"pgcDados", "tshProduto"}}, nullptr, "", "cdsProdPedWeb", "", ""},
                     "IDATUALIZADO", true},
        // Product row 12 of web service 0001 has no photos.
        FirstRowCase{"MainPhoto",
                     {"", {{"pgcDados", "tshProduto"}, {"pgcProdutos", "tshFoto"}}, "12", "",
                      "cdsFotoPedWeb", "", ""},
                     "IDFOTOPRINC", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
