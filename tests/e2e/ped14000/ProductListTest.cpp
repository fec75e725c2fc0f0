// PED14000's product list through the driver: products attached by typed
// product-tree code or by lookup in the web service's price table, resolved
// on the host database and checked for duplicates; the photo tab follows
// the list's state.
#include <memory>

#include "ScreenSession.h"
#include "adapters/sql/SqlConnection.h"

using namespace pedweb::e2e;

namespace {

// Seeded products: 1 to 60 are attached to web service 0001 (price table
// 01); 61 to 500 are not. Every product is in table 01; those whose number
// divides by 8 end their price's validity, by 10 have a promotion.
json productRows(ScreenSession& s) {
    // Opens the lookup on a new row only to collect the rows it offers, then cancels first the
    // lookup and then the row, so that the list is left as it was.
    s.click("sbtIncluir");
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgProduto"}});
    EXPECT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    s.driver.ok({{"op", "dialog"}, {"cancel", true}});
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    return ev["rows"];
}

// An unknown code is recorded as a failure and gives an empty object, so the test carries on
// without a row to compare.
json product(const json& rows, const std::string& code) {
    for (const auto& r : rows)
        if (r["CDPRODUTO"] == code) return r;
    ADD_FAILURE() << "no product " << code;
    return json::object();
}

// Kept as data because it is used twice: the shared fixture takes it to open its sessions, and
// openProducts goes through it. The order matters, outer page first.
const std::vector<std::pair<std::string, std::string>> kProductPages{{"pgcPadrao", "tshDados"},
                                                                    {"pgcDados", "tshProduto"}};

void openProducts(ScreenSession& s) {
    for (const auto& [control, page] : kProductPages) s.select(control, page);
}

// Shares one server among its tests, so none of them may post a change successfully; each one that
// opens a row cancels it or leaves it unposted.
class ProductGridTest : public SharedServerScreenTest {
  protected:
    static void SetUpTestSuite() {
        // The base has to run first, since it provides the server used just below. The lookup rows
        // are then read once, with a session of their own, and serve as expected values for the
        // whole suite.
        SharedServerScreenTest::SetUpTestSuite();
        ScreenSession s(*server);
        openProducts(s);
        rows = productRows(s);
    }
    ProductGridTest() : SharedServerScreenTest(kProductPages) {}

    // A new row with the code typed and the column left; the log of leaving.
    json typeCode(const std::string& code) {
        // An empty code types nothing, so the column is left blank. The log is emptied before Tab,
        // and the result holds only what leaving the column caused.
        s.click("sbtIncluir");
        if (!code.empty()) s.type("dbgProduto", code);
        s.driver.log();
        s.key("dbgProduto", "Tab");
        return s.driver.log();
    }

    static inline json rows;
};

// The product lookup shows its prices as money: two decimals ("89,40").
TEST_F(ProductGridTest, LookupShowsPricesWithTwoDecimals) {
    s.click("sbtIncluir");
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgProduto"}});
    ASSERT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    // Read while the lookup is still open, because its dataset is the one being shown; the dialog
    // is closed before the checks begin.
    const json shown = s.driver.dataset("cdsProd", true)["display_rows"];
    s.driver.ok({{"op", "dialog"}, {"cancel", true}});
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    ASSERT_GT(shown.size(), 0u);
    for (const auto& row : shown) {
        const std::string price = row["VRITEPREBASE"];
        // A product without a price shows an empty text, which has no decimals to check.
        if (price.empty()) continue;
        const auto comma = price.find(',');
        ASSERT_NE(comma, std::string::npos) << price;
        // The comma counts too: "89,40" has five characters with the comma at position 2, and 5 -
        // 2 = 3 means two decimals.
        EXPECT_EQ(price.size() - comma, 3u) << price;
    }
}

// Two steps are expected on leaving the column. A query on the host database turns the
// product-tree code into the product code, and the server is then asked whether that product is
// already attached.
TEST_F(ProductGridTest, TypedCodeResolvesCodeAndNameOnly) {
    const json p = product(rows, "000061");
    json log = typeCode(p["CDARVPROD"]);
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    auto sql = entriesOfType(log, "sql");
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_EQ(sql[0]["query"], "qryValidaProd");
    EXPECT_EQ(sql[0]["params"]["P_CDARVPROD"], p["CDARVPROD"]);
    EXPECT_EQ(ScreenSession::calls(log, remote::GetProdPedWeb).at(0),
              json::array({"0001", "000061", "01"}));
    json row = s.current("cdsProdPedWeb");
    EXPECT_EQ(row["CDPRODUTO"], "000061");
    EXPECT_EQ(row["NMPRODUTO"], p["NMPRODUTO"]);
    // Typing brings the code and the name only; unit, price, validity and summary are copied just
    // by a pick from the lookup.
    for (const char* derived : {"SGUNIDADE", "VRITEPREBASE", "DTINIVALIPB", "DSRESUMO"})
        EXPECT_TRUE(row[derived].is_null()) << derived;
    EXPECT_EQ(s.driver.dataset("cdsProdPedWeb")["state"], "insert");
}

// One refused product: the code typed, blank for none, and whether the message is looked for on
// leaving the column or on the confirmation after it.
struct RefusedProduct {
    const char* name;
    const char* code;  // typed product-tree code
    bool post;
    const char* message;
};

class RefusedProductTest : public ProductGridTest,
                           public ::testing::WithParamInterface<RefusedProduct> {};

TEST_P(RefusedProductTest, RaisesWithTheFocusBackOnTheColumn) {
    const RefusedProduct& c = GetParam();
    json log = typeCode(c.code);
    // typeCode has already left the column and taken that log, so in a post case the log read here
    // holds only what the confirmation raised. An unknown code is therefore refused a second time
    // at post.
    if (c.post) {
        s.click("sbtConfirmar");
        log = s.driver.log();
    }
    EXPECT_EQ(ScreenSession::messages(log), std::vector<std::string>{c.message});
    EXPECT_EQ(s.focused(), "dbgProduto");
    EXPECT_EQ(s.driver.inspect("dbgProduto")["column"], "CDARVPROD");
    EXPECT_EQ(s.driver.dataset("cdsProdPedWeb")["state"], "insert");
    EXPECT_TRUE(ScreenSession::calls(log, remote::SetProdWeb).empty());
}

// The code 01.01.0001 belongs to a product already in the list, so it is found on the host and
// refused only by the duplicate check.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedProductTest,
    ::testing::Values(
        RefusedProduct{"Unknown", "99.99.9999", false, "Produto não cadastrado."},
        RefusedProduct{"BlankOnPost", "", true, "Código deve ser informado."},
        RefusedProduct{"UnknownOnPost", "99.99.9999", true, "Produto não cadastrado."},
        RefusedProduct{"AlreadyAttached", "01.01.0001", false, "Produto já cadastrado."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductGridTest, RetypedCodeOfAnExistingRowClearsDerivedFieldsAndSkipsTheDuplicateCheck) {
    json before = s.driver.dataset("cdsProdPedWeb")["rows"];
    ASSERT_GT(before.size(), 1u);
    // The first row must have a summary to start with, otherwise finding it null afterwards would
    // prove nothing.
    ASSERT_FALSE(before[0]["DSRESUMO"].is_null());
    s.cell("dbgProduto", 0, "CDARVPROD");
    s.clear("dbgProduto");
    // The code of the second row is used on purpose: it is a duplicate for certain, so a check
    // made here would raise a message. On a saved row none is made.
    s.type("dbgProduto", before[1]["CDARVPROD"]);
    s.driver.log();
    s.key("dbgProduto", "Tab");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    EXPECT_TRUE(ScreenSession::calls(log, remote::GetProdPedWeb).empty());
    json row = s.current("cdsProdPedWeb");
    EXPECT_EQ(row["CDPRODUTO"], before[1]["CDPRODUTO"]);
    EXPECT_EQ(row["NMPRODUTO"], before[1]["NMPRODUTO"]);
    for (const char* derived : {"SGUNIDADE", "VRITEPREBASE", "DTINIVALIPB", "DTFIMVALIPB",
                                "VRTOTALPROMO", "DTINIPROMO", "DTFINPROMO", "DSRESUMO"})
        EXPECT_TRUE(row[derived].is_null()) << derived;
    // The description and the external code are kept from the row as it was, while what was copied
    // from the previous product is cleared.
    EXPECT_EQ(row["DSDESCRICAO"], before[0]["DSDESCRICAO"]);
    EXPECT_EQ(row["CDPRODEXTERNO"], before[0]["CDPRODEXTERNO"]);
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// One product picked from the lookup, and whether its promotion and the end of its price's
// validity are expected in the new row.
struct PickedProduct {
    const char* name;
    const char* code;
    bool endAndPromotion;  // the price's end and the promotion are copied
};

class PickedProductTest : public ProductGridTest,
                          public ::testing::WithParamInterface<PickedProduct> {};

TEST_P(PickedProductTest, CopiesThePriceAndTheEndOfValidityOnlyWithAPromotion) {
    const PickedProduct& c = GetParam();
    const json p = product(rows, c.code);
    s.click("sbtIncluir");
    s.driver.log();
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgProduto"}});
    ASSERT_EQ(ev.value("kind", ""), "lookup");
    EXPECT_EQ(ev["title"], "Produto");
    EXPECT_EQ(ev["message"], "Não há produto cadastrado.");
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDPRODUTO", c.code}}}});
    // The lookup reads the web service's own price table, 01. This also empties the log, so the
    // one read after Tab covers only the leaving of the column.
    EXPECT_EQ(ScreenSession::calls(s.driver.log(), remote::GetProd).at(0), json::array({"01", "T"}));
    json row = s.current("cdsProdPedWeb");
    for (const char* same :
         {"CDARVPROD", "CDPRODUTO", "NMPRODUTO", "SGUNIDADE", "VRITEPREBASE", "DTINIVALIPB"})
        EXPECT_EQ(row[same], p[same]) << same;
    // The summary is filled from a lookup column with another name, so it cannot be part of the
    // loop above.
    EXPECT_EQ(row["DSRESUMO"], p["DSOBSNUTR"]);
    for (const char* promo : {"DTFIMVALIPB", "VRTOTALPROMO", "DTINIPROMO", "DTFINPROMO"}) {
        if (c.endAndPromotion) {
            EXPECT_FALSE(p[promo].is_null()) << promo;
            EXPECT_EQ(row[promo], p[promo]) << promo;
        } else {
            EXPECT_TRUE(row[promo].is_null()) << promo;
            // The picked product does have an end of validity, which shows that the field was left
            // out for want of a promotion and not because there was nothing to copy.
            if (std::string(promo) == "DTFIMVALIPB") {
                EXPECT_FALSE(p[promo].is_null());
            }
        }
    }
    // Leaving the column resolves the code again and checks for a duplicate.
    s.key("dbgProduto", "Tab");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    // One call is the duplicate check alone. It runs for a picked code just as for a typed one.
    EXPECT_EQ(ScreenSession::calls(log, remote::GetProdPedWeb).size(), 1u);
}

// 64 divides by 8 but not by 10, so its price ends and has no promotion; 80 divides by both and
// has the two.
INSTANTIATE_TEST_SUITE_P(Picks, PickedProductTest,
                         ::testing::Values(PickedProduct{"WithoutPromotion", "000064", false},
                                           PickedProduct{"WithPromotion", "000080", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening the lookup on a saved row must not start an edit: after the cancel the dataset is still
// in browse and the row is equal field by field.
TEST_F(ProductGridTest, CancelledLookupChangesNothing) {
    s.cell("dbgProduto", 0, "CDARVPROD");
    json before = s.current("cdsProdPedWeb");
    s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgProduto"}});
    s.driver.ok({{"op", "dialog"}, {"cancel", true}});
    EXPECT_EQ(s.driver.dataset("cdsProdPedWeb")["state"], "browse");
    EXPECT_EQ(s.current("cdsProdPedWeb"), before);
}

// The photos hang on the current product, and a product not yet posted has none on the server; the
// page opens again as soon as the edit is cancelled.
TEST_F(ProductGridTest, PhotoTabIsClosedWhileTheListIsEdited) {
    EXPECT_TRUE(s.enabled("tshFoto"));
    s.click("sbtIncluir");
    EXPECT_FALSE(s.enabled("tshFoto"));
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    EXPECT_TRUE(s.enabled("tshFoto"));
}

TEST_F(ProductGridTest, UpdatedFlagAndPricesAreShown) {
    json ds = s.driver.dataset("cdsProdPedWeb", true);
    // An empty list would skip the loop and pass without checking a thing.
    ASSERT_GT(ds["count"].get<int>(), 0);
    for (std::size_t i = 0; i < ds["rows"].size(); ++i) {
        const json& raw = ds["rows"][i];
        const json& shown = ds["display_rows"][i];
        EXPECT_EQ(shown["IDATUALIZADO"], raw["IDATUALIZADO"] == "S" ? "Sim" : "Não");
        const std::string price = shown["VRITEPREBASE"];
        // The shortest price shown has four characters, as in "0,00", and this also keeps the
        // index below from running under zero. No point may appear, so thousands are not
        // separated.
        ASSERT_GE(price.size(), 4u);
        EXPECT_EQ(price.find('.'), std::string::npos) << price;
        EXPECT_EQ(price[price.size() - 3], ',') << price;
    }
}

// Writes: a fresh server each.
class ProductWriteTest : public ::testing::Test {
  protected:
    // The server is declared before the session, so it exists when the session is built and
    // outlives it.
    ProductWriteTest() : server(std::make_unique<TestServer>()), s(*server) { openProducts(s); }
    std::unique_ptr<TestServer> server;
    ScreenSession s;
};

// The page is not read again; the saved row alone is, so that it shows at
// once what the server stamped on it (its date of change, its footer).
TEST_F(ProductWriteTest, ConfirmedProductIsSentWithItsWebServiceAndNotReadAgain) {
    const int before = s.driver.dataset("cdsProdPedWeb")["count"];
    s.click("sbtIncluir");
    s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgProduto"}});
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDPRODUTO", "000070"}}}});
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    // The first read is the duplicate check, then comes the send, and the last read fetches the
    // saved row alone.
    EXPECT_EQ(ScreenSession::methods(log),
              (ScreenSession::named(
                  {remote::GetProdPedWeb, remote::SetProdWeb, remote::GetProdPedWeb})));
    const json change = ScreenSession::calls(log, remote::SetProdWeb).at(0)[0]["changes"][0];
    EXPECT_EQ(change["op"], "insert");
    EXPECT_EQ(change["new"]["NRSEQWEBSERVICE"], "0001");
    EXPECT_EQ(change["new"]["CDPRODUTO"], "000070");
    // The second argument is the product code and not the "T" used when a whole page is read,
    // which tells the two kinds of read apart.
    EXPECT_EQ(ScreenSession::calls(log, remote::GetProdPedWeb).back()[1], "000070");
    json ds = s.driver.dataset("cdsProdPedWeb");
    EXPECT_EQ(ds["count"], before + 1);
    EXPECT_EQ(ds["change_count"], 0);
    const json saved = ds["current"];
    EXPECT_EQ(saved["CDPRODUTO"], "000070");
    // Neither the date of change nor the footer was entered on the screen, so finding them in the
    // current row shows that the row came back from the server.
    EXPECT_TRUE(saved["DTULTALTPROD"].is_string()) << saved.dump();
    EXPECT_TRUE(saved["RODAPE"].is_string() && !saved["RODAPE"].get<std::string>().empty())
        << saved.dump();
    EXPECT_EQ(s.driver.inspect("dbtNome")["text"], saved["RODAPE"]);
}

// Unlike a deleted photo or payment mode, a deleted product makes the page be read again, as the
// call with "T" and the price table shows.
TEST_F(ProductWriteTest, DeletedProductIsSentAndThePageReadAgain) {
    const int before = s.driver.dataset("cdsProdPedWeb")["count"];
    s.cell("dbgProduto", 0, "CDARVPROD");
    s.driver.log();
    s.answer({{"op", "click"}, {"control", "sbtExcluir"}}, "Yes");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    EXPECT_EQ(ScreenSession::methods(log),
              (ScreenSession::named({remote::SetProdWeb, remote::GetProdPedWeb})));
    EXPECT_EQ(ScreenSession::calls(log, remote::GetProdPedWeb).at(0), json::array({"0001", "T", "01"}));
    EXPECT_EQ(s.driver.dataset("cdsProdPedWeb")["count"], before - 1);
}

TEST_F(ProductWriteTest, RefusedSendRestoresTheListAsItWas) {
    // The other user changes the same row after this session has read it, so the change sent from
    // here is based on old values and is refused.
    ScreenSession other(*server);
    openProducts(other);
    other.cell("dbgProduto", 0, "CDPRODEXTERNO");
    other.type("dbgProduto", "X");
    other.click("sbtConfirmar");

    // Taken before the edit, so it holds the rows as this session first read them. After the
    // refusal the list returns to exactly these: neither the Y nor the other user's X is in it.
    json before = s.driver.dataset("cdsProdPedWeb")["rows"];
    s.cell("dbgProduto", 0, "CDPRODEXTERNO");
    s.type("dbgProduto", "Y");
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::messages(log).size(), 1u);
    EXPECT_TRUE(ScreenSession::busyHidden(log));
    json ds = s.driver.dataset("cdsProdPedWeb");
    EXPECT_EQ(ds["rows"], before);
    EXPECT_EQ(ds["change_count"], 0);
}

// The new web service has no price table, so the lookup has nothing to look in. The refusal is
// made on the screen itself, without a single remote call.
TEST_F(ProductWriteTest, LookupWithoutAPriceTableShowsTheFormBeforeAnyCall) {
    s.select("pgcPadrao", "tshFormulario");
    ASSERT_EQ(addWebService(s, "9", "Loja Sem Tabela"), "0009");
    openProducts(s);
    EXPECT_EQ(s.driver.dataset("cdsProdPedWeb")["count"], 0);
    EXPECT_FALSE(s.enabled("tshFoto"));

    s.click("sbtIncluir");
    s.driver.log();
    // A plain request is enough, since no dialog is expected to open and there is no event to wait
    // for.
    s.driver.ok({{"op", "edit_button"}, {"control", "dbgProduto"}});
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::messages(log),
              std::vector<std::string>{"Tabela de Preço deve ser informada."});
    EXPECT_TRUE(ScreenSession::methods(log).empty());
    // The user is taken from the product page to the form, with the focus on the field that has to
    // be filled in.
    EXPECT_EQ(s.activePage("pgcPadrao"), "tshFormulario");
    EXPECT_EQ(s.focused(), "dbeCDPRECOBASE");
}

}  // namespace

namespace {

// The automatic registration run from another page of the data attaches
// products: the product list is read when its page is next shown (here
// through the photos' page, which reads only the photos), so it shows
// what the server holds.
TEST(ProductListAfterRegistration, ProductsAttachedFromTheClientPageShowOnTheirPage) {
    // The registration writes to the database, so this test has a server of its own.
    TestServer server;
    ScreenSession s(server);
    openProducts(s);
    const std::size_t before = s.driver.dataset("cdsProdPedWeb")["count"];
    // The photo page is left as the open one inside the products, so coming back shows it first.
    // The product list is therefore read only when its own page is selected, and that is the step
    // being tested.
    s.select("pgcProdutos", "tshFoto");
    s.select("pgcDados", "tshCliente");
    json event = s.driver.requestUntilEvent({{"op", "click"}, {"control", "sbtCadAuto"}});
    // The registration window must be open before its controls are addressed, as the next requests
    // name that screen.
    ASSERT_EQ(event.value("event", ""), "modal") << event.dump();
    for (const char* group : {"chbClie", "chbMod"})
        s.driver.ok({{"op", "click"}, {"screen", "frmCadAuto"}, {"control", group}});
    s.driver.ok({{"op", "click"}, {"screen", "frmCadAuto"}, {"control", "sbtConfirma"}});
    s.select("pgcDados", "tshProduto");
    s.select("pgcProdutos", "tshProd");
    // The expected number is counted directly in the database, so it does not depend on the list
    // or on the calls that fill it.
    auto db = pedweb::sql::openConnection(server.databaseUrl());
    auto stored = db->prepare("SELECT COUNT(*) FROM WSPRODUTO WHERE NRSEQWEBSERVICE = '0001'");
    ASSERT_TRUE(stored->step());
    const std::size_t held = std::stoul(std::string(stored->text(0)));
    // Without this a registration that attached nothing would pass too, as an old list would still
    // match the count.
    EXPECT_GT(held, before);
    EXPECT_EQ(s.driver.dataset("cdsProdPedWeb")["count"], held);
}

}  // namespace
