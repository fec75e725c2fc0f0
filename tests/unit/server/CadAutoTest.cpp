// Automatic registration: selections, skipping what is attached, all or nothing.
#include "StoreFixture.h"
#include "server/methods/Selection.h"

namespace pedweb::server::testing {
namespace {

using methods::parseSelection;
using methods::Selection;

// Arguments in the method's call order: web service, price table, then the selections of clients,
// products and payment modes, then the two ends of a range. A selection is "T" for all, "N" for
// none, "INTERVALO" for a range, or else a list of codes. The ends default to empty because they
// matter to a range alone.
Params cadAuto(const char* ws, const char* price, const char* clients, const char* products,
               const char* modes, const char* first = "", const char* last = "") {
    // All seven are passed even when the ends are empty, since a call with too few parameters is
    // refused before its selections are looked at.
    return {text(ws),    text(price), text(clients), text(products),
            text(modes), text(first), text(last)};
}

TEST_F(StoreTest, AllActiveClientsAreAttachedOnce) {
    // Counted before the call, because the call changes the answer: afterwards the same query
    // gives 0. The text starts with the table name and goes on as the rest of a query.
    const double missing = count(
        "CLIENTE WHERE IDCLIEATIV = 'S' AND CDCLIENTE NOT IN "
        "(SELECT CDCLIENTE FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0001')");
    EXPECT_EQ(ok(remote::SetCadAuto, cadAuto("0001", "", "T", "N", "N")).applied, missing);
    // The same call again finds each active client attached, so nothing more is written and no
    // duplicate or error arises.
    EXPECT_EQ(ok(remote::SetCadAuto, cadAuto("0001", "", "T", "N", "N")).applied, 0);
}

TEST_F(StoreTest, ProductRangeStaysWithinThePriceTable) {
    // Products 000001..000100; web service 0002 has 40 of them, table 02 lacks every fifth.
    const double expected = count(
        "ITEPRECOBASE I JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO WHERE I.CDPRECOBASE = '02' "
        "AND P.CDARVPROD BETWEEN '01.01.0001' AND '01.05.0100' AND P.CDPRODUTO NOT IN "
        "(SELECT CDPRODUTO FROM WSPRODUTO WHERE NRSEQWEBSERVICE = '0002')");
    EXPECT_EQ(
        ok(remote::SetCadAuto, cadAuto("0002", "02", "N", "INTERVALO", "N", "01.01.0001", "01.05.0100"))
            .applied,
        expected);
    // Looks at all products now attached to the web service, those from before the call included:
    // none may be without a price in table 02.
    EXPECT_EQ(count("WSPRODUTO W WHERE NRSEQWEBSERVICE = '0002' AND NOT EXISTS (SELECT 1 FROM "
                    "ITEPRECOBASE I WHERE I.CDPRECOBASE = '02' AND I.CDPRODUTO = W.CDPRODUTO)"),
              0);
}

TEST_F(StoreTest, PickedListsInBothFormsAreAttached) {
    // The clients are quoted with a blank after the comma, the other two lists are plain. The
    // products are not multiples of five, so table 02 has them.
    const auto result = ok(remote::SetCadAuto, cadAuto("0002", "02", "'000003', '000004'",
                                                 "000051,000052", "00001,00002,00001"));
    // Two clients, two products and two payment modes: 00001 is given twice but counts once, so 2
    // + 2 + 2 = 6 and not 7.
    EXPECT_EQ(result.applied, 6);
}

using Counts = std::vector<std::pair<std::string, std::int64_t>>;

// The reply says, group by group, what was attached and what was skipped
// and why; a second run attaches nothing and says everything was there.
TEST_F(StoreTest, CountsSayWhatWasAttachedAndWhatWasSkipped) {
    // The conditions name the alias P, which the products helper below gives to PRODUTO; they work
    // just inside its query.
    const std::string inRange = "P.CDARVPROD BETWEEN '01.01.0001' AND '01.05.0100'";
    const std::string attached = "P.CDPRODUTO IN (SELECT CDPRODUTO FROM WSPRODUTO WHERE "
                                 "NRSEQWEBSERVICE = '0002')";
    const std::string priced = "EXISTS (SELECT 1 FROM ITEPRECOBASE I WHERE I.CDPRECOBASE = '02' "
                               "AND I.CDPRODUTO = P.CDPRODUTO)";
    const auto products = [&](const std::string& where) {
        // The fixture's count gives a floating number while the reply's counts are whole, so it is
        // cast once here to keep the later comparisons between equal types.
        return static_cast<std::int64_t>(count("PRODUTO P WHERE " + inRange + " AND " + where));
    };
    // The three groups do not overlap: priced and new, priced and already there, unpriced and new.
    // Each must be counted before the first range call, which moves products from the first group
    // to the second.
    const std::int64_t pricedNew = products(priced + " AND NOT " + attached);
    const std::int64_t pricedThere = products(priced + " AND " + attached);
    const std::int64_t unpriced = products("NOT " + priced + " AND NOT " + attached);
    // An empty group would make its check compare 0 with 0 and prove nothing, so the demo data
    // must fill all three.
    ASSERT_GT(pricedNew, 0);
    ASSERT_GT(pricedThere, 0);
    ASSERT_GT(unpriced, 0);
    const auto modes = static_cast<std::int64_t>(count("MODPGTO"));
    // Attaches one payment mode beforehand, so that the group of modes already there holds at
    // least one. The price table may be empty because no products are selected.
    ok(remote::SetCadAuto, cadAuto("0002", "", "N", "N", "00001"));
    const auto modesThere =
        static_cast<std::int64_t>(count("WSMODPGTO WHERE NRSEQWEBSERVICE = '0002'"));

    const Params params =
        cadAuto("0002", "02", "N", "INTERVALO", "T", "01.01.0001", "01.05.0100");
    const auto first = ok(remote::SetCadAuto, params);
    // The counts are a list of pairs, so their order is checked along with names and numbers.
    // Clients were "N" and have no entry at all, not even a zero.
    EXPECT_EQ(first.counts, (Counts{{"productsAttached", pricedNew},
                                    {"productsPresent", pricedThere},
                                    {"productsUnpriced", unpriced},
                                    {"paymentModesAttached", modes - modesThere},
                                    {"paymentModesPresent", modesThere}}));
    // The total adds up what was attached; skipped records are not part of it.
    EXPECT_EQ(first.applied, pricedNew + modes - modesThere);
    const auto again = ok(remote::SetCadAuto, params);
    // What the first run attached has moved to the present groups: pricedNew joins pricedThere,
    // and all modes are there. The unpriced number stays, as those products were not attached.
    EXPECT_EQ(again.counts, (Counts{{"productsAttached", 0},
                                    {"productsPresent", pricedNew + pricedThere},
                                    {"productsUnpriced", unpriced},
                                    {"paymentModesAttached", 0},
                                    {"paymentModesPresent", modes}}));

    // A picked list: codes already there are skipped as such.
    ok(remote::SetCadAuto, cadAuto("0002", "", "000003", "N", "N"));
    // 000003 was attached by the call just above and 000004 is new, hence one of each. A picked
    // list reports no inactive clients, unlike the selection of all.
    EXPECT_EQ(ok(remote::SetCadAuto, cadAuto("0002", "", "000003,000004", "N", "N")).counts,
              (Counts{{"clientsAttached", 1}, {"clientsPresent", 1}}));
}

TEST_F(StoreTest, AllClientsSkipTheInactiveOnes) {
    const auto active = static_cast<std::int64_t>(count("CLIENTE WHERE IDCLIEATIV = 'S'"));
    // NULL needs its own test, because in SQL a comparison of NULL with 'S' is not true and such
    // clients would drop out of the count. Inactive clients already attached are left out too.
    const auto inactive = static_cast<std::int64_t>(
        count("CLIENTE C WHERE (C.IDCLIEATIV IS NULL OR C.IDCLIEATIV <> 'S') AND NOT EXISTS "
              "(SELECT 1 FROM WSCLIENTE W WHERE W.NRSEQWEBSERVICE = '0001' AND "
              "W.CDCLIENTE = C.CDCLIENTE)"));
    ASSERT_GT(inactive, 0);
    ok(remote::SetCadAuto, cadAuto("0001", "", "T", "N", "N"));
    // After the first run each active client is attached, so the present number is the whole
    // active count.
    EXPECT_EQ(ok(remote::SetCadAuto, cadAuto("0001", "", "T", "N", "N")).counts,
              (Counts{{"clientsAttached", 0}, {"clientsPresent", active},
                      {"clientsInactive", inactive}}));
}

TEST_F(StoreTest, RefusedRegistrationAttachesNothing) {
    // The three tables are added up, so a group written before the refusal and left behind would
    // show, whichever it was.
    const double before = count("WSCLIENTE") + count("WSPRODUTO") + count("WSMODPGTO");
    // Product 000100 is not in price table 02.
    const auto f = fails(remote::SetCadAuto, cadAuto("0002", "02", "T", "000099,000100", "T"));
    EXPECT_EQ(f.code, -32011);
    // The message names 000100 and not 000099, which is in the table. Clients and payment modes
    // were both "T" and acceptable by themselves, yet the one bad product stops them as well.
    EXPECT_EQ(f.message,
              "O produto 000100 não está na tabela de preço 02; nenhum cadastro foi feito.");
    EXPECT_EQ(count("WSCLIENTE") + count("WSPRODUTO") + count("WSMODPGTO"), before);
}

TEST_F(StoreTest, EveryClientListedWithRepeatsIsAttachedOnce) {
    // Every client of the store picked by code, each twice, in reverse order.
    std::string list;
    {
        // The inner block ends the statement and the connection handle before the calls that
        // follow need the store.
        auto db = pool_->acquire();
        auto codes = db->prepare("SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE DESC");
        while (codes->step()) {
            const std::string code(codes->text(0));
            // Codes 2 and 1 would give "2,2,1,1,". The last comma leaves an empty item, which the
            // reading of a list drops.
            list += code + "," + code + ",";
        }
    }
    // No condition on IDCLIEATIV here, unlike the tests of "T": clients picked by code are
    // attached even when they are not active.
    const double missing = count(
        "CLIENTE WHERE CDCLIENTE NOT IN "
        "(SELECT CDCLIENTE FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0001')");
    ASSERT_GT(missing, 0);
    EXPECT_EQ(ok(remote::SetCadAuto, cadAuto("0001", "", list.c_str(), "N", "N")).applied, missing);
    EXPECT_EQ(count("CLIENTE WHERE CDCLIENTE NOT IN "
                    "(SELECT CDCLIENTE FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0001')"),
              0);
}

struct UnknownPick {
    const char* name;
    Params params;
    const char* message;
};

// WithParamInterface and not TestWithParam, because StoreTest already brings the test base class
// and a second one would make it ambiguous.
class UnknownPickTest : public StoreTest, public ::testing::WithParamInterface<UnknownPick> {};

// The refusal names the first unknown code in the order given, whatever
// characters it holds, and attaches nothing.
TEST_P(UnknownPickTest, NamesTheFirstUnknownCode) {
    const double before = count("WSCLIENTE") + count("WSPRODUTO") + count("WSMODPGTO");
    const auto f = fails(remote::SetCadAuto, GetParam().params);
    EXPECT_EQ(f.code, -32011);
    EXPECT_EQ(f.message, GetParam().message);
    EXPECT_EQ(count("WSCLIENTE") + count("WSPRODUTO") + count("WSMODPGTO"), before);
}

// The order of the codes is what tells. zz9 stands before zz1 and 000100 before 000095, so a check
// that sorted the codes first would name the wrong one. The quote and the backslash must come back
// in the message exactly as they were given.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownPickTest,
    ::testing::Values(
        UnknownPick{"Client", cadAuto("0002", "02", "000003,zz9,000004,zz1", "N", "N"),
                    "O cliente zz9 não está cadastrado; nenhum cadastro foi feito."},
        UnknownPick{"QuotesAndBackslash", cadAuto("0002", "02", "000003,a\"b\\c", "N", "N"),
                    "O cliente a\"b\\c não está cadastrado; nenhum cadastro foi feito."},
        UnknownPick{"Product", cadAuto("0002", "02", "N", "000099,000100,000095", "N"),
                    "O produto 000100 não está na tabela de preço 02; nenhum cadastro foi feito."},
        UnknownPick{"Mode", cadAuto("0002", "02", "N", "N", "00001,99999,00002"),
                    "A modalidade de pagamento 99999 não está cadastrada; nenhum cadastro foi "
                    "feito."}),
    [](const auto& info) { return std::string(info.param.name); });

struct CadAutoError {
    const char* name;
    Params params;
    int code;
};

class CadAutoErrorTest : public StoreTest, public ::testing::WithParamInterface<CadAutoError> {};

TEST_P(CadAutoErrorTest, IsRefused) {
    EXPECT_EQ(fails(remote::SetCadAuto, GetParam().params).code, GetParam().code);
}

// Two kinds of refusal are kept apart. Codes that can be read but are not in the store give
// -32011; selections that make no sense give -32602, such as products without a price table, a
// range without ends or a range of clients. A list of blanks and commas counts as an error and not
// as "none".
INSTANTIATE_TEST_SUITE_P(
    Cases, CadAutoErrorTest,
    ::testing::Values(
        CadAutoError{"UnknownWebService", cadAuto("0099", "01", "T", "N", "N"), -32011},
        CadAutoError{"UnknownPriceTable", cadAuto("0001", "99", "N", "T", "N"), -32011},
        CadAutoError{"ProductsWithoutPriceTable", cadAuto("0001", "", "N", "T", "N"), -32602},
        CadAutoError{"RangeWithoutEnds", cadAuto("0001", "01", "N", "INTERVALO", "N", "", ""),
                     -32602},
        CadAutoError{"RangeOfClients", cadAuto("0001", "01", "INTERVALO", "N", "N"), -32602},
        CadAutoError{"EmptyList", cadAuto("0001", "01", " , ", "N", "N"), -32602},
        CadAutoError{"UnknownClient", cadAuto("0001", "01", "000001,x'--", "N", "N"), -32011}),
    [](const auto& info) { return std::string(info.param.name); });

struct SelectionCase {
    const char* name;
    const char* text;
    Selection::Kind kind;
    // Empty for all, none and range, where the kind says everything.
    std::vector<std::string> codes;
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, IsRead) {
    const Selection s = parseSelection(GetParam().text, true, "produtos");
    EXPECT_EQ(s.kind, GetParam().kind);
    EXPECT_EQ(s.codes, GetParam().codes);
}

// " 1 ,,1, 2" splits into " 1 ", "", "1" and " 2". Blanks are trimmed, the empty item is dropped
// and the second 1 is a repeat, which leaves 1 and 2 in the order of first appearance. The words
// are matched with their letter case, so "t" is a code.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTest,
    ::testing::Values(
        SelectionCase{"All", "T", Selection::Kind::All, {}},
        SelectionCase{"None", "N", Selection::Kind::None, {}},
        SelectionCase{"Range", "INTERVALO", Selection::Kind::Range, {}},
        SelectionCase{"Commas", "000123,000456", Selection::Kind::List, {"000123", "000456"}},
        SelectionCase{
            "QuotedLegacyForm", "'000123','000456'", Selection::Kind::List, {"000123", "000456"}},
        SelectionCase{"BlanksAndRepeats", " 1 ,,1, 2", Selection::Kind::List, {"1", "2"}},
        SelectionCase{"LowerCaseIsACode", "t", Selection::Kind::List, {"t"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pedweb::server::testing
