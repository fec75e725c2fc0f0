// The remote methods through the dispatcher, as a call over the wire would run them.
#include <map>

#include "StoreFixture.h"
#include "server/ErrorMapping.h"
#include "server/MethodTable.h"

namespace pedweb::server::testing {
namespace {

using data::Value;

// Arguments that reach real rows of the demo data; writes get an empty delta.
const std::map<std::string_view, Params>& sampleArguments() {
    // Comes before the map, which is filled from it when first built.
    static const data::Delta empty;
    // Built once, at the first call, and handed out by reference, so iterators into it stay valid
    // for the whole run. The keys are views of the methods' own names and hold no copy. A method
    // declared without an entry here fails its test with a message saying so.
    static const std::map<std::string_view, Params> args = {
        {remote::GetPedidoWeb.name, {text("T")}},
        {remote::SetPedidoWeb.name, {empty}},
        {remote::GetClieAux.name, {text("0002")}},
        {remote::GetCliePedWeb.name, {text("0001"), text("T")}},
        {remote::SetClieWeb.name, {empty}},
        {remote::GetProdAux.name, {text("0002")}},
        {remote::GetProdPedWeb.name, {text("0001"), text("T"), text("01")}},
        {remote::SetProdWeb.name, {empty}},
        {remote::GetFotoPedWeb.name, {text("0001"), text("000002"), text("T")}},
        {remote::SetFotoWeb.name, {empty}},
        {remote::GetSeqFoto.name, {text("0001"), text("000002")}},
        {remote::GetModPedWeb.name, {text("0001"), text("T")}},
        {remote::SetModWeb.name, {empty}},
        {remote::GetPedPedWeb.name, {text("0001"), text("T")}},
        {remote::GetItemPedWeb.name, {text("0001"), text("0000001002"), text("T")}},
        {remote::GetPrecoBase.name, {text("T")}},
        {remote::GetTipoRece.name, {text("T")}},
        {remote::GetFormPgto.name, {text("T")}},
        {remote::SetDel_TodosProd.name, {text("0002")}},
        {remote::GetCliente.name, {text("T")}},
        {remote::GetProd.name, {text("01"), text("T")}},
        {remote::GetWeb.name, {text("T")}},
        {remote::GetPreco.name, {text("T")}},
        {remote::GetMod.name, {text("T")}},
        {remote::SetCadAuto.name,
         {text("0001"), text("01"), text("N"), text("N"), text("T"), text(""), text("")}},
        {remote::GetEstoque.name, {text("0001"), text("T")}},
        {remote::SetEstoque.name, {empty}},
    };
    return args;
}

// The parameter is a pointer to the method's declaration, so the expected layout comes from the
// protocol itself and is not repeated here.
class MethodTest : public StoreTest,
                   public ::testing::WithParamInterface<const protocol::Method*> {};

TEST_P(MethodTest, AnswersInItsReplyLayoutAndItsTextsFitTheirFields) {
    const protocol::Method& method = *GetParam();
    const auto args = sampleArguments().find(method.name);
    // Has to stop the test, since the next step reads through the iterator.
    ASSERT_NE(args, sampleArguments().end()) << "no sample arguments for " << method.name;
    const auto packet = packetIn(ok(method.name, args->second));
    // An empty reply layout marks a method that writes. Its answer must carry no packet, and there
    // are no rows to look at, so the test ends here.
    if (method.reply.empty()) {
        EXPECT_FALSE(packet);
        return;
    }
    ASSERT_TRUE(packet);
    // Compares the columns whole and in order, so a column moved in the query fails even if the
    // names are all there.
    EXPECT_EQ(packet->fields, data::packetColumns(method.reply));
    // Without rows the loop below would check nothing and still pass.
    EXPECT_FALSE(packet->rows.empty()) << "the demo data should fill " << method.name;
    for (const auto& row : packet->rows) {
        // Fields and values are paired by index from here on, so a row of another length must stop
        // the test.
        ASSERT_EQ(row.size(), packet->fields.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto& f = packet->fields[i];
            // Texts alone are measured; for numbers, dates and nulls get_if gives a null pointer
            // and the value is passed over.
            if (const auto* t = std::get_if<std::string>(&row[i])) {
                // The size is a number of characters and not of bytes: "não" has length 3 though
                // it takes 4 bytes in UTF-8. Counting bytes would refuse accented texts that fit.
                EXPECT_LE(data::utf8Length(*t), static_cast<std::size_t>(f.size)) << f.name << ": " << *t;
            }
        }
        // The index is negative when the reply has no such column, and the check is then skipped.
        // Where the column exists, each row must fill it.
        const int footer = fieldIndex(packet->fields, "RODAPE");
        if (footer >= 0) {
            EXPECT_FALSE(data::isNull(row[footer]));
        }
    }
}

// One test for each declared method, so a new one is covered as soon as it is listed in kMethods
// and has its sample arguments.
INSTANTIATE_TEST_SUITE_P(All, MethodTest, ::testing::ValuesIn(protocol::kMethods),
                         [](const auto& info) { return std::string(info.param->name); });

// A reply restricted to one code has the layout of the whole list.
TEST_F(StoreTest, ReplyForOneCodeHasTheLayoutOfTheList) {
    const auto packet = read(remote::GetCliePedWeb, {text("0001"), text("000001")});
    // Checked together with the layout, so that the comparison is made on a real record and not on
    // an empty answer.
    EXPECT_EQ(packet.rows.size(), 1u);
    EXPECT_EQ(packet.fields, data::packetColumns(protocol::replies::kWebServiceClients));
}

struct FilterCase {
    const char* name;
    const protocol::Method* method;
    Params params;
    // Exact numbers of the demo data; a change to that data has to be followed here.
    std::size_t rows;
};

class FilterTest : public StoreTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, TMeansAllAndACodeRestricts) {
    EXPECT_EQ(read(*GetParam().method, GetParam().params).rows.size(), GetParam().rows);
}

// "T" means all, and any other text is compared whole as a code, the lower-case "t" included. The
// two cases with quotes and SQL show the same: the text matches no code and gives 0 rows, whereas
// pasted into the query the first would match every row.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(
        FilterCase{"AllPriceTables", &remote::GetPrecoBase, {text("T")}, 2},
        FilterCase{"OnePriceTable", &remote::GetPrecoBase, {text("02")}, 1},
        FilterCase{"UnknownPriceTable", &remote::GetPrecoBase, {text("99")}, 0},
        FilterCase{"LowerCaseIsACode", &remote::GetPrecoBase, {text("t")}, 0},
        FilterCase{"AttachedClients", &remote::GetCliePedWeb, {text("0001"), text("T")}, 30},
        FilterCase{"OneAttachedClient", &remote::GetCliePedWeb, {text("0001"), text("000001")}, 1},
        FilterCase{"ClientOfAnotherService", &remote::GetCliePedWeb, {text("0002"), text("000004")}, 0},
        FilterCase{"OneWebService", &remote::GetPedidoWeb, {text("0002")}, 1},
        FilterCase{"QuotesInACode", &remote::GetCliePedWeb, {text("0001"), text("' OR '1'='1")}, 0},
        FilterCase{"SqlInACode", &remote::GetPrecoBase, {text("01'; DELETE FROM PRECOBASE; --")}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ProductsOutsideThePriceTableAreNotListed) {
    // Web service 0002 has its products in table 02; table 01 prices them all, table 02 not 000005.
    const auto inTable02 = read(remote::GetProdPedWeb, {text("0002"), text("T"), text("02")});
    EXPECT_EQ(inTable02.rows.size(), 40u);
    // The same web service and product are asked for twice with a different price table: table 02
    // gives no row, table 01 gives one. So it is the missing price that hides the product, not a
    // missing attachment.
    EXPECT_TRUE(read(remote::GetProdPedWeb, {text("0001"), text("000005"), text("02")}).rows.empty());
    EXPECT_EQ(read(remote::GetProdPedWeb, {text("0001"), text("000005"), text("01")}).rows.size(), 1u);
}

struct ExactError {
    const char* name;
    const char* body;
    const char* reply;
};

class ExactErrorTest : public StoreTest, public ::testing::WithParamInterface<ExactError> {};

TEST_P(ExactErrorTest, HasThisJson) {
    // The reply is compared as text, so the order of its members and the absence of blanks count
    // as well. The second argument says whether the call was addressed to the object this server
    // offers; false is tried further down.
    EXPECT_EQ(dispatcher_->handle(GetParam().body, true), GetParam().reply);
}

// Needs no store: the errors are made by hand and passed on as exception pointers, the form in
// which a caught exception can be handed over.
TEST(ErrorMapping, AFullDiskHasItsOwnMessage) {
    std::string detail;
    const auto full = toFailure(
        std::make_exception_ptr(sql::SqlError(sql::SqlError::Kind::DiskFull, "database or disk is full")),
        detail);
    const auto away = toFailure(
        std::make_exception_ptr(sql::SqlError(sql::SqlError::Kind::Unavailable, "unable to open")),
        detail);
    // Both errors come from the database, but the user must be able to tell a full disk from a
    // store that cannot be opened.
    EXPECT_NE(full.message, away.message);
    EXPECT_NE(full.message.find("disco"), std::string::npos) << full.message;
}

// Names from the wire are quoted cut to a bound: a reply never echoes a
// huge method or field name whole.
TEST_F(StoreTest, ErrorTextsQuoteNamesCutToABound) {
    // A million characters, far over both bounds below, so a name echoed whole cannot pass by
    // chance.
    const std::string huge(1'000'000, 'x');
    const std::string method = dispatcher_->handle(
        R"({"jsonrpc":"2.0","id":1,"method":")" + huge + R"(","params":[]})", true).str();
    EXPECT_LT(method.size(), 300u);
    // The code must survive the cutting, so the bound may not be met by a truncated reply. The
    // failure message is itself cut to 300 characters to keep the log readable.
    EXPECT_NE(method.find("-32601"), std::string::npos) << method.substr(0, 300);
    // The method exists this time. The delta declares one field, A, while its change sets a field
    // with the huge name, so the error is found inside the parameters and has the code -32602.
    const std::string field = dispatcher_->handle(
        R"({"jsonrpc":"2.0","id":2,"method":"SetClieWeb","params":[{"fields":[{"name":"A","type":"text","size":1}],"changes":[{"op":"insert","new":{")" +
            huge + R"(":"1"}}]}]})",
        true).str();
    EXPECT_LT(field.size(), 400u);
    EXPECT_NE(field.find("-32602"), std::string::npos) << field.substr(0, 400);
}

// The id comes back as it was sent, a number or the text "x", even when the request lacks its
// "jsonrpc" member. Parameters are numbered from 1 in the messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExactErrorTest,
    ::testing::Values(
        ExactError{
            "UnknownMethod", R"({"jsonrpc":"2.0","id":1,"method":"GetTudo","params":[]})",
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"O método GetTudo não existe no servidor de aplicação."}})"},
        ExactError{
            "TooFewParams",
            R"({"jsonrpc":"2.0","id":2,"method":"GetCliePedWeb","params":["0001"]})",
            R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"O método GetCliePedWeb espera 2 parâmetro(s), recebeu 1."}})"},
        ExactError{
            "NumberForText", R"({"jsonrpc":"2.0","id":"x","method":"GetWeb","params":[5]})",
            R"({"jsonrpc":"2.0","id":"x","error":{"code":-32602,"message":"O parâmetro 1 de GetWeb deve ser um texto."}})"},
        ExactError{
            "TextForDelta", R"({"jsonrpc":"2.0","id":3,"method":"SetClieWeb","params":["0001"]})",
            R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"O parâmetro 1 de SetClieWeb deve ser um delta."}})"},
        ExactError{
            "NotJsonRpc2", R"({"id":4,"method":"GetWeb","params":["T"]})",
            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32600,"message":"A requisição deve ter \"jsonrpc\": \"2.0\"."}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, UnknownServerObjectIsRefused) {
    // Method and parameters are valid, so the refusal rests on the object alone.
    EXPECT_EQ(
        dispatcher_->handle(R"({"jsonrpc":"2.0","id":1,"method":"GetWeb","params":["T"]})", false),
        R"({"jsonrpc":"2.0","id":1,"error":{"code":-32001,"message":"Objeto de servidor desconhecido: este servidor atende Ped14000.rdmPedWebService."}})");
}

TEST_F(StoreTest, MalformedBodyIsAParseErrorAndServingGoesOn) {
    const std::string reply = dispatcher_->handle(R"({"jsonrpc":"2.0","method":)", true).str();
    // The id is null because a body that cannot be parsed has none to give back. Just the
    // beginning is compared, which leaves the wording of the parse error free.
    EXPECT_TRUE(reply.starts_with(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,)"))
        << reply;
    // The same dispatcher answers a proper call afterwards, so the failed parse left nothing
    // behind that blocks it.
    EXPECT_FALSE(read(remote::GetPreco, {text("T")}).rows.empty());
}

TEST_F(StoreTest, BatchIsAnsweredInOneArrayWithoutNotifications) {
    // Three calls in one body: the first has id 1, the second has no id and is a notification, the
    // third has id 2 and names an unknown method.
    const std::string reply =
        dispatcher_->handle(R"([{"jsonrpc":"2.0","id":1,"method":"GetPrecoBase","params":["02"]},)"
                            R"({"jsonrpc":"2.0","method":"GetPrecoBase","params":["01"]},)"
                            R"({"jsonrpc":"2.0","id":2,"method":"Nada","params":[]}])",
                            true)
            .str();
    // Two answers for three calls, in the order of the requests. The unknown method gets its error
    // in its own place and does not spoil the packet of the first.
    EXPECT_EQ(
        reply,
        R"([{"jsonrpc":"2.0","id":1,"result":{"packet":{"fields":[{"name":"CDPRECOBASE","type":"text","size":2},)"
        R"({"name":"DSPRECOBASE","type":"text","size":30}],"rows":[["02","Tabela Atacado"]]}}},)"
        R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"O método Nada não existe no servidor de aplicação."}}])");
    // A notification sent alone gets an empty body, not an empty array or a null.
    EXPECT_EQ(dispatcher_->handle(R"({"jsonrpc":"2.0","method":"GetWeb","params":["T"]})", true),
              "");
}

TEST_F(StoreTest, FooterFitsEveryListSize) {
    const data::DateTime when{2026, 12, 18, 10, 30, 0, 0};
    for (int size : {55, 71, 106}) {
        // Both times are the same instant, so the one date looked for below serves for either.
        const std::string footer = changeFooter(when, when, size);
        EXPECT_LE(data::utf8Length(footer), static_cast<std::size_t>(size));
        // Fitting the size is not enough: whatever is shortened, the date must remain whole, day
        // first and with its minutes, even at 55 characters.
        EXPECT_NE(footer.find("18/12/2026 10:30"), std::string::npos) << footer;
    }
}

}  // namespace
}  // namespace pedweb::server::testing
