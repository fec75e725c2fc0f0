// PED14000's received orders and their items through the driver: a view
// with a fixed toolbar, the items of the order current when the item page
// is shown, registration numbers in the layout of each client's type.
#include <algorithm>
#include <memory>
#include <set>

#include "ScreenSession.h"

using namespace pedweb::e2e;

namespace {

const std::vector<std::pair<std::string, std::string>> kOrderPages{{"pgcPadrao", "tshDados"},
                                                                  {"pgcDados", "tshPedidos"}};

void openOrders(ScreenSession& s) {
    for (const auto& [control, page] : kOrderPages) s.select(control, page);
}

// Search, refresh and the automatic registration on, every edit command
// off, with the menu entries alike.
void expectFixedToolbar(ScreenSession& s, const std::string& source) {
    for (const char* on :
         {"sbtProcurar", "sbtVerificar", "sbtCadAuto", "mnuProcurar", "mnuVerificar", "mnuCadAuto"})
        EXPECT_TRUE(s.enabled(on)) << on;
    for (const char* off :
         {"sbtIncluir", "sbtAlterar", "sbtExcluir", "sbtConfirmar", "sbtCancelar", "mnuIncluir",
          "mnuAlterar", "mnuExcluir", "mnuConfirmar", "mnuCancelar"})
        EXPECT_FALSE(s.enabled(off)) << off;
    EXPECT_TRUE(s.enabled("dbnPadrao"));
    EXPECT_EQ(s.driver.inspect("dbnPadrao")["datasource"], source);
    EXPECT_EQ(s.driver.inspect("dbtNome")["datasource"], source);
}

std::vector<std::string> columnFields(ScreenSession& s, const std::string& grid) {
    const json g = s.driver.inspect(grid);
    std::vector<std::string> out;
    for (const auto& c : g["columns"]) out.push_back(c["field"]);
    return out;
}

class OrderListTest : public SharedServerScreenTest {
  protected:
    OrderListTest() : SharedServerScreenTest(kOrderPages) {}
};

TEST_F(OrderListTest, OrdersAndItemsOnlyShowWithAFixedToolbar) {
    ASSERT_GT(s.driver.dataset("cdsPedPedWeb")["count"].get<int>(), 1);
    expectFixedToolbar(s, "dtsPedPedWeb");
    EXPECT_TRUE(s.driver.inspect("dbgPed")["readonly"].get<bool>());
    s.select("pgcPedidos", "tshItem");
    ASSERT_GT(s.driver.dataset("cdsItemPedWeb")["count"].get<int>(), 0);
    expectFixedToolbar(s, "dtsItemPedWeb");
    EXPECT_TRUE(s.driver.inspect("dbgItem")["readonly"].get<bool>());

    // Back from an editable list, the rule is applied again.
    s.select("pgcDados", "tshCliente");
    EXPECT_TRUE(s.enabled("sbtIncluir"));
    s.select("pgcDados", "tshPedidos");
    expectFixedToolbar(s, "dtsItemPedWeb");
    s.select("pgcPedidos", "tshPed");
    expectFixedToolbar(s, "dtsPedPedWeb");
}

TEST_F(OrderListTest, ItemPageShowsTheItemsOfTheOrderCurrentWhenItIsShown) {
    for (int row : {2, 0}) {
        s.select("pgcPedidos", "tshPed");
        s.cell("dbgPed", row, "NRPEDIDO");
        const std::string order = s.current("cdsPedPedWeb")["NRPEDIDO"];
        s.select("pgcPedidos", "tshItem");
        json items = s.driver.dataset("cdsItemPedWeb")["rows"];
        ASSERT_FALSE(items.empty());
        for (const auto& item : items) EXPECT_EQ(item["NRPEDIDO"], order) << row;
    }
}

TEST_F(OrderListTest, RegistrationNumbersFollowEachClientsPersonType) {
    json ds = s.driver.dataset("cdsPedPedWeb", true);
    std::set<std::string> types;
    for (std::size_t i = 0; i < ds["rows"].size(); ++i) {
        const json& raw = ds["rows"][i];
        const std::string number = raw["NRINSJURCLIE"];
        const std::string shown = ds["display_rows"][i]["NRINSJURCLIE"];
        types.insert(raw["IDTPIJURCLIE"].get<std::string>());
        if (raw["IDTPIJURCLIE"] == "F") {
            EXPECT_EQ(shown, number.substr(0, 3) + "." + number.substr(3, 3) + "." +
                                 number.substr(6, 3) + "-" + number.substr(9));
        } else {
            EXPECT_EQ(shown, number.substr(0, 2) + "." + number.substr(2, 3) + "." +
                                 number.substr(5, 3) + "/" + number.substr(8, 4) + "-" +
                                 number.substr(12));
        }
    }
    EXPECT_EQ(types, (std::set<std::string>{"F", "J"}));
}

TEST_F(OrderListTest, StatusLettersAreInNoColumn) {
    const auto orders = columnFields(s, "dbgPed");
    const auto items = columnFields(s, "dbgItem");
    EXPECT_EQ(std::count(orders.begin(), orders.end(), "IDSITPEDIDO"), 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), "IDSITITEMPED"), 0);
}

TEST(OrderListEmpty, WebServiceWithoutOrdersKeepsSearchAndRefreshAndSendsNoOrderNumber) {
    TestServer server;
    ScreenSession s(server);
    ASSERT_EQ(addWebService(s, "9", "Loja Sem Pedidos"), "0009");
    openOrders(s);
    EXPECT_EQ(s.driver.dataset("cdsPedPedWeb")["count"], 0);
    expectFixedToolbar(s, "dtsPedPedWeb");
    s.driver.log();
    s.select("pgcPedidos", "tshItem");
    EXPECT_EQ(ScreenSession::calls(s.driver.log(), remote::GetItemPedWeb).at(0),
              json::array({"0009", "", "T"}));
    EXPECT_EQ(s.driver.dataset("cdsItemPedWeb")["count"], 0);
    expectFixedToolbar(s, "dtsItemPedWeb");
}

}  // namespace
