// Every list read asked for one code gives exactly the rows of that code in
// the whole list ("T"), in the same order; an unknown code gives none.
#include "StoreFixture.h"

namespace pedweb::server::testing {
namespace {

// One list read under test. args holds the parameters in call order, and the entry at codeArg
// (counted from 0) is replaced by readWith, so what stands there only marks the place; the other
// entries are sent as written. Products, with {"01", "T"} and codeArg 1, asks for code X as ("01",
// X). codeField is the answer's column that must hold the code.
struct ListCase {
    const char* name;
    const protocol::Method* method;
    std::vector<const char*> args;  // with "T" where the code goes
    std::size_t codeArg;
    const char* codeField;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes, so it has to stay in the same namespace as ListCase.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ListReadTest : public StoreTest, public ::testing::WithParamInterface<ListCase> {
  protected:
    data::DataPacket readWith(const std::string& code) {
        Params params;
        for (std::size_t i = 0; i < GetParam().args.size(); ++i) {
            const std::string arg = i == GetParam().codeArg ? code : GetParam().args[i];
            // Naming the alternative makes the string go in as a plain value, with no overload
            // left to choose among the kinds of parameter.
            params.emplace_back(std::in_place_type<data::Value>, arg);
        }
        return read(*GetParam().method, params);
    }
};

TEST_P(ListReadTest, OneCodeGivesThatCodesRowsOfTheWholeList) {
    const auto all = readWith("T");
    // An empty list would make rows.size() - 1 wrap around below and index past the end, so the
    // test stops here.
    ASSERT_FALSE(all.rows.empty());
    const int field = fieldIndex(all.fields, GetParam().codeField);
    ASSERT_GE(field, 0);
    // The first, a middle and the last row's codes.
    for (std::size_t at : {std::size_t{0}, all.rows.size() / 2, all.rows.size() - 1}) {
        // With 5 rows the picks are 0, 2 and 4; with a single row all three are 0 and the same
        // read is just repeated. std::get throws if the code column holds something other than a
        // string.
        const std::string code = std::get<std::string>(all.rows[at][field]);
        std::vector<std::vector<data::Value>> expected;
        // A code may stand in several rows, so every match is collected, in the list's order;
        // comparing the vectors then checks both content and order.
        for (const auto& row : all.rows)
            if (row[field] == data::Value(code)) expected.push_back(row);
        const auto one = readWith(code);
        EXPECT_EQ(one.fields.size(), all.fields.size());
        EXPECT_EQ(one.rows, expected) << code;
    }
    // An unknown code must come back as an empty answer, not as an error.
    EXPECT_TRUE(readWith("nenhum").rows.empty());
}

// The name function turns each case into part of a test name, so the names must be unique and made
// of letters, digits or underscores. The code is not always the last parameter: WebServiceProducts
// has a fixed "01" after it, which is why codeArg is given apart.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListReadTest,
    ::testing::Values(
        ListCase{"WebServices", &remote::GetPedidoWeb, {"T"}, 0, "NRSEQWEBSERVICE"},
        ListCase{"WebServiceNames", &remote::GetWeb, {"T"}, 0, "NRSEQWEBSERVICE"},
        ListCase{"Clients", &remote::GetCliente, {"T"}, 0, "CDCLIENTE"},
        ListCase{"WebServiceClients", &remote::GetCliePedWeb, {"0001", "T"}, 1, "CDCLIENTE"},
        ListCase{"Products", &remote::GetProd, {"01", "T"}, 1, "CDPRODUTO"},
        ListCase{"WebServiceProducts", &remote::GetProdPedWeb, {"0001", "T", "01"}, 1, "CDPRODUTO"},
        ListCase{"Photos", &remote::GetFotoPedWeb, {"0001", "000002", "T"}, 2, "NRSEQPROD"},
        ListCase{"PaymentModes", &remote::GetMod, {"T"}, 0, "CDMODPGTO"},
        ListCase{"WebServicePaymentModes", &remote::GetModPedWeb, {"0001", "T"}, 1, "CDMODPGTO"},
        ListCase{"ReceiptTypes", &remote::GetTipoRece, {"T"}, 0, "CDTIPORECE"},
        ListCase{"PaymentForms", &remote::GetFormPgto, {"T"}, 0, "CDFORMPGTO"},
        ListCase{"PriceTables", &remote::GetPrecoBase, {"T"}, 0, "CDPRECOBASE"},
        ListCase{"Orders", &remote::GetPedPedWeb, {"0001", "T"}, 1, "NRPEDIDO"},
        ListCase{"OrderItems", &remote::GetItemPedWeb, {"0001", "0000001002", "T"}, 2, "NRITEMPED"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows a site registered come sorted by name, each with a footer saying
// when it arrived, or only what it is when the arrival was not recorded.
struct SiteRowsCase {
    const char* name;
    const protocol::Method* method;
    const char* table;
    // Appended directly to the table name, hence the leading space.
    const char* insertNoDate;  // a row without DTRECEBIDO, sorted first by its name
    const char* nameField;
    const char* firstFooter;   // the footer of the first seeded row
    const char* undatedFooter;
};

void PrintTo(const SiteRowsCase& c, std::ostream* os) {
    *os << c.name;
}

class SiteRowsTest : public StoreTest, public ::testing::WithParamInterface<SiteRowsCase> {};

TEST_P(SiteRowsTest, RowsComeByNameWithWhenTheyArrived) {
    const auto& c = GetParam();
    const auto seeded = read(*c.method, {text("0002")});
    // The exact count makes the 11 further down prove that the inserted row was returned, and it
    // keeps the row indexes valid.
    ASSERT_EQ(seeded.rows.size(), 10u);
    EXPECT_EQ(cell(seeded, 0, "RODAPE"), text(c.firstFooter));
    // Neighbours are compared byte by byte as strings; equal names pass.
    for (std::size_t i = 1; i < seeded.rows.size(); ++i)
        EXPECT_LE(std::get<std::string>(cell(seeded, i - 1, c.nameField)),
                  std::get<std::string>(cell(seeded, i, c.nameField)));
    // The rows belong to web service 0002, so another one must get none of them.
    EXPECT_TRUE(read(*c.method, {text("0001")}).rows.empty());

    // The lease is a temporary that ends with this statement, so it is not held during the read
    // that follows.
    pool_->acquire()->exec(std::string("INSERT INTO ") + c.table + c.insertNoDate);
    const auto withUndated = read(*c.method, {text("0002")});
    ASSERT_EQ(withUndated.rows.size(), 11u);
    EXPECT_EQ(cell(withUndated, 0, "RODAPE"), text(c.undatedFooter));
}

INSTANTIATE_TEST_SUITE_P(
    Site, SiteRowsTest,
    ::testing::Values(
        SiteRowsCase{"Clients", &remote::GetClieAux, "WSCLIEAUX",
                     " (NRSEQWEBSERVICE, CDCLIENTE, NRORG, NMCLIENTE) VALUES ('0002', 'x', 1, 'A')",
                     "NMCLIENTE", "Cliente cadastrado no site, recebido em 17/12/2026 20:05",
                     "Cliente cadastrado no site"},
        SiteRowsCase{"Products", &remote::GetProdAux, "WSPRODAUX",
                     " (NRSEQWEBSERVICE, CDPRODUTO, NRORG, NMPRODUTO) VALUES ('0002', 'X', 1, 'A')",
                     "NMPRODUTO", "Produto cadastrado no site, recebido em 17/12/2026 21:01",
                     "Produto cadastrado no site"}),
    [](const auto& info) { return std::string(info.param.name); });

// The footer of a received order says its status in words, the awaiting
// payment one too.
TEST_F(StoreTest, ReceivedOrderFooterNamesEveryStatus) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"P", "pendente"}, {"A", "aguardando pagamento"}, {"I", "importado"}, {"F", "faturado"}, {"C", "cancelado"}};
    for (const auto& [letter, words] : cases) {
        // Every order of the web service gets the letter, so row 0 shows it whichever order comes
        // first.
        pool_->acquire()->execute("UPDATE WSPEDIDO SET IDSITPEDIDO = ? WHERE NRSEQWEBSERVICE = '0001'",
                                  {std::string(letter)});
        const auto orders = read(remote::GetPedPedWeb, {text("0001"), text("T")});
        ASSERT_FALSE(orders.rows.empty());
        const std::string footer = std::get<std::string>(cell(orders, 0, "RODAPE"));
        // Searching with the label in front keeps the status word from matching elsewhere in the
        // footer.
        EXPECT_NE(footer.find(std::string("situação: ") + words), std::string::npos) << footer;
    }
}

}  // namespace
}  // namespace pedweb::server::testing
