// Deltas: one transaction each, conflicts and store rules refuse them whole.
#include "StoreFixture.h"

namespace pedweb::server::testing {
namespace {

using data::ChangeOp;
using data::DeltaChange;
using data::Value;

// Works on the clients attached to web service 0001. A test reads the list, builds a delta from
// it, sends it and reads again to see what was stored.
class WriteTest : public StoreTest {
  protected:
    // The code "T" lists all the clients attached to the web service; a client's own code narrows
    // the list to that one, so its row is number 0.
    data::DataPacket clients(const char* code = "T") {
        return read(remote::GetCliePedWeb, {text("0001"), text(code)});
    }
    // A change that attaches client `code` to web service 0001.
    DeltaChange attach(const char* code, Value external = Value{}) {
        // The name sent here is deliberately false, which lets a test see that it is not what gets
        // stored. Without a second argument the external code is sent as null.
        return {ChangeOp::Insert,
                {},
                {{"NRSEQWEBSERVICE", "0001"},
                 {"CDCLIENTE", code},
                 {"NMRAZSOCCLIE", "ignorado"},
                 {"CDCLIEEXTERNO", external}}};
    }
    // The count helper takes the table together with its condition. Tests compare the number
    // before and after a delta to see whether rows were added or left behind.
    double attached() { return count("WSCLIENTE WHERE NRSEQWEBSERVICE = '0001'"); }
};

TEST_F(WriteTest, InsertAttachesAndStampsTheRow) {
    const auto packet = clients();
    ok(remote::SetClieWeb, {deltaOf(packet, {attach("000040", "SITE-40")})});
    const auto row = clients("000040");
    // An assertion and not an expectation, because the reads of row 0 below need it to exist.
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(cell(row, 0, "CDCLIEEXTERNO"), text("SITE-40"));
    // Neither this mark nor the date and time of the last change was in the delta, so their
    // presence shows that the server sets them itself on insert.
    EXPECT_EQ(cell(row, 0, "IDATUALIZADO"), text("N"));
    EXPECT_TRUE(std::holds_alternative<data::DateTime>(cell(row, 0, "DTULTALTCLIE")));
    // Names come from the client master, never from the delta.
    EXPECT_NE(cell(row, 0, "NMRAZSOCCLIE"), text("ignorado"));
}

TEST_F(WriteTest, DuplicateKeyIsRefusedNamingTheRow) {
    // Client 000001 is already attached in the fixture's data, so attaching it again meets the
    // existing key.
    const auto f = fails(remote::SetClieWeb, {deltaOf(clients(), {attach("000001")})});
    EXPECT_EQ(f.code, -32011);
    EXPECT_EQ(f.message,
              "O registro do cliente 000001 no web-service 0001 já existe; nenhuma alteração foi "
              "gravada.");
    // The position of the offending change within the delta counts from 1, so a single change is
    // reported as 1 and not 0.
    EXPECT_EQ(f.dataJson, R"({"change":1})");
}

TEST_F(WriteTest, UpdateOfAChangedRowIsAConflict) {
    const auto before = clients("000001");
    // The old values are the whole row as read, while the new values name just the field to be
    // set. The old ones serve both to find the row and to notice that someone else changed it.
    DeltaChange change{ChangeOp::Update, rowValues(before, 0), {{"CDCLIEEXTERNO", "B"}}};
    // After this the stored external code is B, so the values in the first list no longer describe
    // the row.
    ok(remote::SetClieWeb, {deltaOf(before, {change})});
    // A second user still holds the values read before the first update.
    change.newValues = {{"CDCLIEEXTERNO", "C"}};
    // Sent with the same old values as the first update. The key still finds a row, but the
    // external code differs from what was read, and that is enough for a conflict.
    const auto f = fails(remote::SetClieWeb, {deltaOf(before, {change})});
    EXPECT_EQ(f.code, -32010);
    EXPECT_EQ(f.message,
              "O registro do cliente 000001 no web-service 0001 foi alterado ou excluído por outro "
              "usuário depois de lido; nenhuma alteração foi gravada. Atualize a lista e repita a "
              "operação.");
    // The first user's value must survive; finding C here would mean that the later write had
    // silently won.
    EXPECT_EQ(cell(clients("000001"), 0, "CDCLIEEXTERNO"), text("B"));
}

// An edited list: rows of one delta set different fields, in any order; each
// row gets what it was sent, and a stale row among them refuses the delta.
TEST_F(WriteTest, RowsOfOneDeltaSettingDifferentFieldsStoreEachAsSent) {
    const auto before = clients();
    // The edits below address rows 0 to 2 of this list.
    ASSERT_GE(before.rows.size(), 3u);
    struct Edit {
        std::size_t row;
        data::NamedValues set;
    };
    // The first row sets one field, the second the other and the third both. Neighbouring updates
    // therefore need different column lists, and a statement kept from the previous row would
    // write the wrong fields.
    const std::vector<Edit> edits = {
        {0, {{"CDCLIEEXTERNO", "E-0"}}},
        {1, {{"DSEMAILCLIE", "um@loja.example"}}},
        {2, {{"CDCLIEEXTERNO", "E-2"}, {"DSEMAILCLIE", "dois@loja.example"}}},
    };
    std::vector<DeltaChange> changes;
    for (const auto& e : edits) changes.push_back({ChangeOp::Update, rowValues(before, e.row), e.set});
    ok(remote::SetClieWeb, {deltaOf(before, changes)});
    // Rows are compared by position, so the list must return the clients in the same order before
    // and after the edits.
    const auto after = clients();
    for (const auto& e : edits) {
        for (const char* field : {"CDCLIEEXTERNO", "DSEMAILCLIE"}) {
            // Starts from the value read before the edit and is overridden only by what was sent.
            // Row 0, for example, must get E-0 as its external code and keep its old e-mail.
            Value expected = cell(before, e.row, field);
            for (const auto& [name, value] : e.set)
                if (name == field) expected = value;
            EXPECT_EQ(cell(after, e.row, field), expected) << "row " << e.row << " " << field;
        }
    }
    // The same kinds of change again from what was just read, but the last
    // one from the list read before the first edit: nothing of it is stored.
    changes = {{ChangeOp::Update, rowValues(after, 0), {{"CDCLIEEXTERNO", "F-0"}}},
               {ChangeOp::Update, rowValues(after, 1), {{"DSEMAILCLIE", "tres@loja.example"}}},
               {ChangeOp::Update, rowValues(before, 2), {{"CDCLIEEXTERNO", "F-2"}}}};
    // The first two changes carry fresh old values and would succeed on their own. The third
    // carries those read before the edits, so the refusal must name change 3.
    const auto f = fails(remote::SetClieWeb, {deltaOf(after, changes)});
    EXPECT_EQ(f.code, -32010);
    EXPECT_EQ(f.dataJson, R"({"change":3})");
    // Row 0 still shows E-0 and not F-0: a change that came before the refused one in the delta
    // was undone with it.
    EXPECT_EQ(cell(clients(), 0, "CDCLIEEXTERNO"), text("E-0"));
}

// In SQL a comparison with null by the equals sign is never true. Old values that hold a null need
// a comparison that treats two nulls as equal, or this update would be reported as a conflict
// though nobody touched the row.
TEST_F(WriteTest, NullOldValuesMatchStoredNulls) {
    ok(remote::SetClieWeb, {deltaOf(clients(), {attach("000040")})});
    const auto row = clients("000040");
    // Makes sure that the external code really is null, since the update below would prove nothing
    // about nulls otherwise.
    ASSERT_TRUE(data::isNull(cell(row, 0, "CDCLIEEXTERNO")));
    ok(remote::SetClieWeb,
       {deltaOf(row, {{ChangeOp::Update, rowValues(row, 0), {{"CDCLIEEXTERNO", "X"}}}})});
    EXPECT_EQ(cell(clients("000040"), 0, "CDCLIEEXTERNO"), text("X"));
}

// The client's name can be listed but not stored through this delta. A change with nothing else in
// it must be accepted without an error and leave the name as it was.
TEST_F(WriteTest, ChangeOfDerivedFieldsOnlyStoresNothing) {
    const auto row = clients("000001");
    const Value name = cell(row, 0, "NMRAZSOCCLIE");
    ok(remote::SetClieWeb,
       {deltaOf(row, {{ChangeOp::Update, rowValues(row, 0), {{"NMRAZSOCCLIE", "Outro"}}}})});
    EXPECT_EQ(cell(clients("000001"), 0, "NMRAZSOCCLIE"), name);
}

TEST_F(WriteTest, DeleteOfAMissingRowIsAConflict) {
    const auto row = clients("000001");
    const DeltaChange remove{ChangeOp::Delete, rowValues(row, 0), {}};
    // The first delete removes the row. The second sends the very same change and finds no row to
    // match its old values, which is reported like a row changed by another user and not as a
    // success.
    ok(remote::SetClieWeb, {deltaOf(row, {remove})});
    EXPECT_EQ(fails(remote::SetClieWeb, {deltaOf(row, {remove})}).code, -32010);
}

// Two good inserts come before a delete of a client that is not attached. The order matters: with
// the failing change first there would be nothing to undo, and the unchanged count would prove
// less.
TEST_F(WriteTest, RefusedDeltaLeavesNothingApplied) {
    const auto row = clients("000001");
    const double before = attached();
    const auto f =
        fails(remote::SetClieWeb, {deltaOf(row, {attach("000040"),
                                           attach("000041"),
                                           {ChangeOp::Delete,
                                            {{"NRSEQWEBSERVICE", "0001"}, {"CDCLIENTE", "999999"}},
                                            {}}})});
    EXPECT_EQ(f.code, -32010);
    EXPECT_EQ(f.dataJson, R"({"change":3})");
    EXPECT_EQ(attached(), before);
}

TEST_F(WriteTest, QuotesAndSqlInValuesAreStoredAsText) {
    // The quote and parenthesis would close a literal and a value list if the text were pasted
    // into a statement, and the rest would run as a second one. Bound as a parameter, it is read
    // back character for character.
    const std::string hostile = "'); DROP TABLE X;--\"";
    const double before = attached();
    ok(remote::SetClieWeb, {deltaOf(clients(), {attach("000040", hostile)})});
    EXPECT_EQ(cell(clients("000040"), 0, "CDCLIEEXTERNO"), Value(hostile));
    // Exactly one more row, so the value had no other effect on the table.
    EXPECT_EQ(attached(), before + 1);
}

// Takes one stock row through its whole life: inserted, updated and deleted, with the list read
// back after each step. The steps build on one another and cannot be reordered.
TEST_F(WriteTest, StockIsKeptPerBranchAndProductWithItsStamp) {
    auto stock = [&](const char* branch, const char* product) {
        return read(remote::GetEstoque, {text(branch), text(product)});
    };
    const auto before = stock("0003", "T");
    // Branch 0003 has no stock at the start, which gives the empty list at the end its meaning.
    ASSERT_TRUE(before.rows.empty());
    ok(remote::SetEstoque,
       {deltaOf(before, {{ChangeOp::Insert,
                          {},
                          {{"CDFILIAL", "0003"}, {"CDPRODUTO", "000002"}, {"QTESTOQUE", 12.0}}}})});
    const auto row = stock("0003", "000002");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(cell(row, 0, "QTESTOQUE"), Value(12.0));
    // The product's name was not sent in the delta, so it has to be filled in by the read.
    EXPECT_FALSE(data::isNull(cell(row, 0, "NMPRODUTO")));
    EXPECT_TRUE(std::holds_alternative<data::DateTime>(cell(row, 0, "DTULTALT")));
    ok(remote::SetEstoque,
       {deltaOf(row, {{ChangeOp::Update, rowValues(row, 0), {{"QTESTOQUE", -3.0}}}})});
    // A negative quantity is stored as sent; there is no lower bound of zero.
    EXPECT_EQ(cell(stock("0003", "000002"), 0, "QTESTOQUE"), Value(-3.0));
    // One branch's list holds only its own rows.
    for (const auto& r : stock("0001", "T").rows) EXPECT_EQ(r[0], text("0001"));
    // The old values come from a fresh read. Those in the earlier row still hold a quantity of 12
    // and would cause a conflict after the update to -3.
    ok(remote::SetEstoque,
       {deltaOf(stock("0003", "T"), {{ChangeOp::Delete, rowValues(stock("0003", "000002"), 0), {}}})});
    EXPECT_TRUE(stock("0003", "T").rows.empty());
}

// A single change that breaks one rule, with the code and the part of the message expected for it.
struct RuleCase {
    const char* name;
    const protocol::Method* method;
    const protocol::Method* reader;  // the list the delta's old values come from
    DeltaChange change;
    int code;
    const char* mentions;
};

class RuleTest : public StoreTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, IsRefusedWithItsCode) {
    const auto& c = GetParam();
    // Stock, client and payment mode lists share the last branch, though "0001" is a branch for
    // the stock list and a web service for the others. A reader with other parameters needs its
    // own branch here.
    const Params args = c.reader == &remote::GetPedidoWeb ? Params{text("T")}
                        : c.reader == &remote::GetFotoPedWeb
                            ? Params{text("0001"), text("000002"), text("T")}
                            : Params{text("0001"), text("T")};
    const auto packet = read(*c.reader, args);
    const auto f = fails(*c.method, {deltaOf(packet, {c.change})});
    EXPECT_EQ(f.code, c.code);
    // Many cases share one code, so the text is what tells that the intended rule refused the
    // change and not another one.
    EXPECT_NE(f.message.find(c.mentions), std::string::npos) << f.message;
}

// Code -32011 marks a well-formed change that the store's rules refuse, and -32602 one that is
// malformed: text for a number, a null character or a missing key. Each change should break one
// rule only, so the new web services use the free number 0009 and the stock without a quantity
// goes to branch 0003, which has none yet. The text of 21 characters is one over its limit of 20.
// Strings with a null character are built with an explicit length, since "a\0b" would otherwise
// end after the a.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTest,
    ::testing::Values(
        RuleCase{"TextTooLong",
                 &remote::SetClieWeb,
                 &remote::GetCliePedWeb,
                 {ChangeOp::Insert,
                  {},
                  {{"NRSEQWEBSERVICE", "0001"},
                   {"CDCLIENTE", "000040"},
                   {"CDCLIEEXTERNO", std::string(21, 'x')}}},
                 -32011,
                 "aceita no máximo 20 caracteres"},
        RuleCase{"UnknownClient",
                 &remote::SetClieWeb,
                 &remote::GetCliePedWeb,
                 {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0001"}, {"CDCLIENTE", "999999"}}},
                 -32011,
                 "faz referência a um código que não está cadastrado"},
        RuleCase{"WebServiceWithOrders",
                 &remote::SetPedidoWeb,
                 &remote::GetPedidoWeb,
                 {ChangeOp::Delete, {{"NRSEQWEBSERVICE", "0001"}}, {}},
                 -32011,
                 "não pode ser excluído porque há outros registros que dependem dele"},
        RuleCase{"StockOfAnUnknownProduct",
                 &remote::SetEstoque,
                 &remote::GetEstoque,
                 {ChangeOp::Insert,
                  {},
                  {{"CDFILIAL", "0001"}, {"CDPRODUTO", "999999"}, {"QTESTOQUE", 1.0}}},
                 -32011,
                 "não está cadastrado"},
        RuleCase{"StockOfAnUnknownBranch",
                 &remote::SetEstoque,
                 &remote::GetEstoque,
                 {ChangeOp::Insert,
                  {},
                  {{"CDFILIAL", "9999"}, {"CDPRODUTO", "000001"}, {"QTESTOQUE", 1.0}}},
                 -32011,
                 "não está cadastrado"},
        RuleCase{"StockTwiceForOneBranch",
                 &remote::SetEstoque,
                 &remote::GetEstoque,
                 {ChangeOp::Insert,
                  {},
                  {{"CDFILIAL", "0001"}, {"CDPRODUTO", "000001"}, {"QTESTOQUE", 1.0}}},
                 -32011,
                 "já existe"},
        RuleCase{"StockWithoutQuantity",
                 &remote::SetEstoque,
                 &remote::GetEstoque,
                 {ChangeOp::Insert, {}, {{"CDFILIAL", "0003"}, {"CDPRODUTO", "000001"}}},
                 -32011,
                 "sem um valor obrigatório"},
        RuleCase{"FeeOutOfRange",
                 &remote::SetModWeb,
                 &remote::GetModPedWeb,
                 {ChangeOp::Insert,
                  {},
                  {{"NRSEQWEBSERVICE", "0001"}, {"CDMODPGTO", "00003"}, {"VRTAXAADMI", 150.0}}},
                 -32011,
                 "fora dos limites"},
        RuleCase{"TextForANumber",
                 &remote::SetModWeb,
                 &remote::GetModPedWeb,
                 {ChangeOp::Insert,
                  {},
                  {{"NRSEQWEBSERVICE", "0001"}, {"CDMODPGTO", "00003"}, {"VRTAXAADMI", "abc"}}},
                 -32602,
                 "VRTAXAADMI deve ser um número"},
        RuleCase{"UnknownPriceTable",
                 &remote::SetPedidoWeb,
                 &remote::GetPedidoWeb,
                 {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"CDPRECOBASE", "99"}}},
                 -32011,
                 "não está cadastrado: CDPRECOBASE 99"},
        RuleCase{"UnknownBranch",
                 &remote::SetPedidoWeb,
                 &remote::GetPedidoWeb,
                 {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"CDFILIAL", "9999"}}},
                 -32011,
                 "não está cadastrado: CDFILIAL 9999"},
        RuleCase{"UnknownSeller",
                 &remote::SetPedidoWeb,
                 &remote::GetPedidoWeb,
                 {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"CDVENDEDOR", "9999"}}},
                 -32011,
                 "não está cadastrado: CDVENDEDOR 9999"},
        RuleCase{"UnknownPaymentModeOfTheService",
                 &remote::SetPedidoWeb,
                 &remote::GetPedidoWeb,
                 {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"CDMODPGTO", "99999"}}},
                 -32011,
                 "não está cadastrado: CDMODPGTO 99999"},
        RuleCase{"UnknownOperationType",
                 &remote::SetPedidoWeb,
                 &remote::GetPedidoWeb,
                 {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"CDTIPOOPERWEB", "ZZ"}}},
                 -32011,
                 "não está cadastrado: CDTIPOOPERWEB ZZ"},
        RuleCase{"UnknownOperatorOnUpdate",
                 &remote::SetPedidoWeb,
                 &remote::GetPedidoWeb,
                 {ChangeOp::Update, {{"NRSEQWEBSERVICE", "0001"}}, {{"CDOPERADOR", "NINGUEM"}}},
                 -32011,
                 "não está cadastrado: CDOPERADOR NINGUEM"},
        RuleCase{"UnknownReceiptType",
                 &remote::SetModWeb,
                 &remote::GetModPedWeb,
                 {ChangeOp::Insert,
                  {},
                  {{"NRSEQWEBSERVICE", "0001"}, {"CDMODPGTO", "00003"}, {"CDTIPORECE", "999"}}},
                 -32011,
                 "não está cadastrado: CDTIPORECE 999"},
        RuleCase{"UnknownPaymentForm",
                 &remote::SetModWeb,
                 &remote::GetModPedWeb,
                 {ChangeOp::Insert,
                  {},
                  {{"NRSEQWEBSERVICE", "0001"}, {"CDMODPGTO", "00003"}, {"CDFORMPGTO", "99"}}},
                 -32011,
                 "não está cadastrado: CDFORMPGTO 99"},
        RuleCase{"EmptyPhotoNumber",
                 &remote::SetFotoWeb,
                 &remote::GetFotoPedWeb,
                 {ChangeOp::Insert,
                  {},
                  {{"NRSEQWEBSERVICE", "0001"}, {"CDPRODUTO", "000002"}, {"NRSEQPROD", ""}}},
                 -32011,
                 "o campo NRSEQPROD não pode ficar vazio"},
        RuleCase{"NulInAText",
                 &remote::SetClieWeb,
                 &remote::GetCliePedWeb,
                 {ChangeOp::Insert,
                  {},
                  {{"NRSEQWEBSERVICE", "0001"},
                   {"CDCLIENTE", "000040"},
                   {"CDCLIEEXTERNO", std::string("a\0b", 3)}}},
                 -32602,
                 "o campo CDCLIEEXTERNO em \"new\" contém o caractere nulo"},
        RuleCase{"NulInAKey",
                 &remote::SetClieWeb,
                 &remote::GetCliePedWeb,
                 {ChangeOp::Delete,
                  {{"NRSEQWEBSERVICE", std::string("0001\0", 5)}, {"CDCLIENTE", "000001"}},
                  {}},
                 -32602,
                 "o campo NRSEQWEBSERVICE em \"old\" contém o caractere nulo"},
        RuleCase{"MissingKeyInOld",
                 &remote::SetClieWeb,
                 &remote::GetCliePedWeb,
                 {ChangeOp::Delete, {{"NRSEQWEBSERVICE", "0001"}}, {}},
                 -32602,
                 "falta o campo-chave CDCLIENTE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the unknown-code cases: price table 01 exists, while an empty branch and a null
// seller count as no reference at all, so none of the three stops the insert.
TEST_F(StoreTest, KnownCodesAreStoredAndNulInAnArgumentIsRefused) {
    const auto packet = read(remote::GetPedidoWeb, {text("T")});
    ok(remote::SetPedidoWeb,
       {deltaOf(packet, {{ChangeOp::Insert,
                          {},
                          {{"NRSEQWEBSERVICE", "0009"},
                           {"CDPRECOBASE", "01"},
                           {"CDFILIAL", ""},
                           {"CDVENDEDOR", Value{}}}}})});
    EXPECT_EQ(count("PEDIDOWEB WHERE NRSEQWEBSERVICE = '0009'"), 1);
    // The length of 5 keeps the trailing null character in the argument. Without it the text would
    // be plain 0001, a valid web service, and the call would not fail.
    const auto f = fails(remote::GetPedidoWeb, {Value(std::string("0001\0", 5))});
    EXPECT_EQ(f.code, -32602);
    EXPECT_NE(f.message.find("caractere nulo"), std::string::npos) << f.message;
}

// The products of web service 0002 are counted beforehand and compared afterwards, because a
// delete without the web service in its condition would also empty the first one as expected.
TEST_F(StoreTest, DeletingAllProductsTakesTheirPhotosAndNothingElse) {
    const double otherProducts = count("WSPRODUTO WHERE NRSEQWEBSERVICE = '0002'");
    const auto result = ok(remote::SetDel_TodosProd, {text("0001")});
    EXPECT_EQ(result.applied, 60);
    EXPECT_EQ(count("WSPRODUTO WHERE NRSEQWEBSERVICE = '0001'"), 0);
    // Photos belong to products, so none may stay behind for a web service that has no products
    // left.
    EXPECT_EQ(count("WSFOTO WHERE NRSEQWEBSERVICE = '0001'"), 0);
    EXPECT_EQ(count("WSPRODUTO WHERE NRSEQWEBSERVICE = '0002'"), otherProducts);
    // The other web service must still have photos. This also fails if it had none to begin with,
    // when the test could not show that they were spared.
    EXPECT_GT(count("WSFOTO WHERE NRSEQWEBSERVICE = '0002'"), 0);
}

TEST_F(StoreTest, PhotoSequenceIsTheProductsLastNumber) {
    const auto last = [&](const char* product) {
        // The list is expected to hold one row with one column even for a product without photos;
        // at() throws if either is absent.
        return read(remote::GetSeqFoto, {text("0001"), text(product)}).rows.at(0).at(0);
    };
    EXPECT_EQ(last("000002"), Value(3.0));
    // A product without photos gives null and not 0, so a caller has to deal with the null before
    // adding 1 to get the next number.
    EXPECT_TRUE(data::isNull(last("000040")));
    const auto photos = read(remote::GetFotoPedWeb, {text("0001"), text("000002"), text("T")});
    ok(remote::SetFotoWeb, {deltaOf(photos, {{ChangeOp::Insert,
                                        {},
                                        {{"NRSEQWEBSERVICE", "0001"},
                                         {"CDPRODUTO", "000002"},
                                         {"NRSEQPROD", "0010"},
                                         {"DSLINKFOTO", "https://x/10.jpg"},
                                         {"IDFOTOPRINC", "N"}}}})});
    // The number jumps from 3 to 10 after one insert, so it is the highest one in use and not a
    // count of the photos, which would be lower. The text 0010 that was sent comes back as the
    // number 10.
    EXPECT_EQ(last("000002"), Value(10.0));
}

}  // namespace
}  // namespace pedweb::server::testing
