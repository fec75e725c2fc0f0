// PED14000's payment-mode list through the driver: a new row takes only
// its mode and is posted first; the saved row then takes receipt type,
// payment form, fee and days, in that order.
#include <memory>

#include "ScreenSession.h"
#include "adapters/sql/SqlConnection.h"

using namespace pedweb::e2e;

namespace {

// Seeded modes of web service 0001, one a row: 00001, 00002 (receipt type
// 002, fee 3.5, 30 days), 00005, and 00006 without a receipt type. The
// host's modes 00003 and 00004 are not attached to it.
constexpr int kWithReceipt = 1;
// Rows count from zero in the seeded order, so 00002, the second mode, is row 1 and 00006, the
// fourth, is row 3. Both constants hold only while no test on the same server adds or removes a
// mode.
constexpr int kWithoutReceipt = 3;

// The outer page goes first, since the payment-mode page sits inside the data page.
void openModes(ScreenSession& s) {
    s.select("pgcPadrao", "tshDados");
    s.select("pgcDados", "tshModPgto");
}

// Gives the kind of button a grid column offers at this moment, which changes with the state of
// the current row. A missing column is recorded as a failure without stopping the test, and the
// blank result then fails the caller's comparison too.
std::string button(ScreenSession& s, const std::string& field) {
    const json grid = s.driver.inspect("dbgMod");
    for (const auto& c : grid["columns"])
        if (c["field"] == field) return c["button"];
    ADD_FAILURE() << "no column " << field;
    return "";
}

// One server serves the whole suite, while each test gets its own session, opened on the
// payment-mode page. No test built on this fixture may post a change successfully, because the
// next one counts on the seeded rows; changes in progress are cancelled or left unposted.
class PaymentModeTest : public ::testing::Test {
  protected:
    // The server has to exist before the first fixture is built, as the constructor dereferences
    // it for the session.
    static void SetUpTestSuite() { server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    PaymentModeTest() : s(*server) { openModes(s); }

    // Types into a cell of the current row; the log of it.
    json typeIn(const std::string& column, const std::string& text) {
        // The row is taken from the dataset's own position, so the helper works on a new row as
        // well as on a saved one.
        s.cell("dbgMod", s.driver.dataset("cdsModPedWeb")["recno"], column);
        // Reading the log also empties it. This read throws away what moving to the cell logged,
        // so the returned log holds only what the typing caused.
        s.driver.log();
        s.type("dbgMod", text);
        return s.driver.log();
    }
    // A refusal means exactly one message, the focus on the grid and the grid standing on the
    // column to be corrected. The column matters to what follows, since the next text typed goes
    // there.
    void expectRefused(const json& log, const std::string& message, const std::string& column) {
        EXPECT_EQ(ScreenSession::messages(log), std::vector<std::string>{message}) << log.dump();
        EXPECT_EQ(s.focused(), "dbgMod");
        EXPECT_EQ(s.driver.inspect("dbgMod")["column"], column);
    }

    static inline std::unique_ptr<TestServer> server;
    ScreenSession s;
};

// Walks a new row through its two stages: without a mode each other column asks for the mode, and
// with a valid mode each still asks for the row to be posted. The steps depend on each other,
// because every refusal leaves the grid on the mode column.
TEST_F(PaymentModeTest, NewRowTakesOnlyTheModeUntilItIsPosted) {
    s.click("sbtIncluir");
    EXPECT_EQ(s.driver.inspect("dbgMod")["column"], "CDMODPGTO");
    EXPECT_EQ(button(s, "CDTIPORECE"), "none");
    EXPECT_EQ(button(s, "CDFORMPGTO"), "none");
    for (const char* column : {"CDTIPORECE", "CDFORMPGTO", "VRTAXAADMI", "NRDIASADMI"}) {
        expectRefused(typeIn(column, "1"), "Modalidade de Pagamento deve ser informada.",
                      "CDMODPGTO");
    }
    // No cell is selected here: the last refusal in the loop has put the grid back on CDMODPGTO,
    // so the 3 lands in the mode.
    s.type("dbgMod", "3");
    s.driver.log();
    s.key("dbgMod", "Tab");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    // Leaving the column pads the typed 3 to 00003 before the server is asked about it. That mode
    // is not attached, so the row keeps it and receives its description.
    EXPECT_EQ(ScreenSession::calls(log, remote::GetModPedWeb).at(0), json::array({"0001", "00003"}));
    json row = s.current("cdsModPedWeb");
    EXPECT_EQ(row["CDMODPGTO"], "00003");
    EXPECT_EQ(row["DSMODPGTO"], "Boleto para 30 dias");
    for (const char* column : {"CDTIPORECE", "CDFORMPGTO", "VRTAXAADMI", "NRDIASADMI"}) {
        log = typeIn(column, "1");
        expectRefused(log, "Confirme a inclusão da modalidade de pagamento.", "CDMODPGTO");
        // The refused character must not reach the field either, so the column stays null and not
        // 1.
        EXPECT_TRUE(s.current("cdsModPedWeb")[column].is_null()) << column;
    }
    // Cancelling asks for confirmation, hence the prepared Yes. With the new row gone the grid is
    // on a saved one, and both columns offer their lookup button again.
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    EXPECT_EQ(button(s, "CDTIPORECE"), "ellipsis");
    EXPECT_EQ(button(s, "CDFORMPGTO"), "ellipsis");
}

// One refused mode: the text typed, where an empty string means that nothing is typed, and whether
// the check is set off by confirming or by leaving the column with Tab.
struct RefusedMode {
    const char* name;
    const char* typed;
    bool post;
    const char* message;
};

// Inherits the shared server and the opened page, and adds one case as the parameter. A case may
// leave its new row unposted, because the session ends with the test.
class RefusedModeTest : public PaymentModeTest,
                        public ::testing::WithParamInterface<RefusedMode> {};

TEST_P(RefusedModeTest, RaisesWithTheFocusBackOnTheModeColumn) {
    const RefusedMode& c = GetParam();
    s.click("sbtIncluir");
    // A blank case skips the typing altogether, so the new row is confirmed untouched.
    if (*c.typed) s.type("dbgMod", c.typed);
    s.driver.log();
    // With post set, the row is confirmed while the cell is still being edited, so the refusal has
    // to come without the column having been left first.
    if (c.post)
        s.click("sbtConfirmar");
    else
        s.key("dbgMod", "Tab");
    json log = s.driver.log();
    expectRefused(log, c.message, "CDMODPGTO");
    // The row stays in insert after the refusal, so the user can correct the mode, and nothing has
    // been sent to the server.
    EXPECT_EQ(s.driver.dataset("cdsModPedWeb")["state"], "insert");
    EXPECT_TRUE(ScreenSession::calls(log, remote::SetModWeb).empty());
}

// The typed 1 and the full 00001 name the same attached mode, so the duplicate is found for the
// short form on Tab and for the full form at post.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedModeTest,
    ::testing::Values(
        RefusedMode{"Unknown", "99", false, "Modalidade de pagamento não cadastrada."},
        RefusedMode{"BlankOnPost", "", true, "Modalidade de Pagamento deve ser informada."},
        RefusedMode{"AlreadyAttached", "1", false, "Modalidade de Pagamento já cadastrada."},
        RefusedMode{"AlreadyAttachedOnPost", "00001", true,
                    "Modalidade de Pagamento já cadastrada."}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal comes at the first character typed, before the row enters edit, which is why the
// dataset is still in browse and there is nothing to cancel. The grid moves to the receipt type,
// the value that is missing.
TEST_F(PaymentModeTest, FeeAndDaysNeedAReceiptTypeOnASavedRow) {
    s.cell("dbgMod", kWithoutReceipt, "VRTAXAADMI");
    s.driver.log();
    s.type("dbgMod", "1");
    expectRefused(s.driver.log(), "Tipo de Recebimento deve ser informado.", "CDTIPORECE");
    EXPECT_EQ(s.driver.dataset("cdsModPedWeb")["state"], "browse");
}

// A typed 3 is padded to 003 and brings only the name and the kind. Fee and days stay null here,
// unlike after a pick from the lookup.
TEST_F(PaymentModeTest, TypedReceiptTypeBringsNameAndKindOnly) {
    s.cell("dbgMod", kWithoutReceipt, "CDTIPORECE");
    s.type("dbgMod", "3");
    s.driver.log();
    s.key("dbgMod", "Tab");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    EXPECT_EQ(ScreenSession::calls(log, remote::GetTipoRece).at(0), json::array({"003"}));
    json row = s.current("cdsModPedWeb");
    EXPECT_EQ(row["CDTIPORECE"], "003");
    EXPECT_EQ(row["NMTIPORECE"], "Cartão de débito");
    EXPECT_EQ(row["IDTIPORECE"], "C");
    EXPECT_TRUE(row["VRTAXAADMI"].is_null());
    EXPECT_TRUE(row["NRDIASADMI"].is_null());
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Picking 002 fills in the defaults as well. The fee arrives as the number 3.5, but the days are
// text, so they are compared with "30".
TEST_F(PaymentModeTest, PickedReceiptTypeBringsItsDefaultFeeAndDays) {
    s.cell("dbgMod", kWithoutReceipt, "CDTIPORECE");
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgMod"}});
    ASSERT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDTIPORECE", "002"}}}});
    EXPECT_EQ(s.driver.dataset("cdsModPedWeb")["state"], "edit");
    json row = s.current("cdsModPedWeb");
    EXPECT_EQ(row["NMTIPORECE"], "Cartão de crédito");
    EXPECT_EQ(row["VRTAXAADMI"], 3.5);
    EXPECT_EQ(row["NRDIASADMI"], "30");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

TEST_F(PaymentModeTest, UnchangedReceiptTypeKeepsFeeAndDays) {
    // An edit in an unrelated column opens the row, so the receipt type can then be left with its
    // own value untouched. The server is still asked for 002, and that answer must not overwrite
    // the fee and days already in the row.
    s.cell("dbgMod", kWithReceipt, "CDMODEXTERNO");
    s.type("dbgMod", "x");
    s.cell("dbgMod", kWithReceipt, "CDTIPORECE");
    s.driver.log();
    s.key("dbgMod", "Tab");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::calls(log, remote::GetTipoRece).at(0), json::array({"002"}));
    json row = s.current("cdsModPedWeb");
    EXPECT_EQ(row["VRTAXAADMI"], 3.5);
    EXPECT_EQ(row["NRDIASADMI"], "30");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Of the five characters typed only the 1 is kept, in the fee, which is a number, and in the days,
// which are text.
TEST_F(PaymentModeTest, SignsAndExponentsCannotBeTypedIntoFeeOrDays) {
    for (const char* column : {"VRTAXAADMI", "NRDIASADMI"}) {
        s.cell("dbgMod", kWithReceipt, column);
        s.clear("dbgMod");
        s.type("dbgMod", "-+eE1");
        EXPECT_EQ(s.driver.inspect("dbgMod")["text"], "1") << column;
        // The cancel is inside the loop so that the second column starts from a row that is not
        // being edited.
        s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    }
}

// The limit is applied when the column is left, not at post: 150 gives one message and the field
// keeps its old 3.5.
TEST_F(PaymentModeTest, FeeAboveOneHundredIsRefusedByTheField) {
    s.cell("dbgMod", kWithReceipt, "VRTAXAADMI");
    s.clear("dbgMod");
    s.type("dbgMod", "150");
    s.driver.log();
    s.key("dbgMod", "Tab");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::messages(log).size(), 1u) << log.dump();
    EXPECT_EQ(s.current("cdsModPedWeb")["VRTAXAADMI"], 3.5);
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// The days are compared as text. The character "." comes before "0", so ".5" counts as below zero,
// although leaving out the minus sign means it can be typed.
TEST_F(PaymentModeTest, DaysSortingBeforeZeroAreRefusedOnPost) {
    s.cell("dbgMod", kWithReceipt, "NRDIASADMI");
    s.clear("dbgMod");
    s.type("dbgMod", ".5");
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    expectRefused(log, "O Prazo (Dias) não pode ser menor do que zero.", "NRDIASADMI");
    EXPECT_EQ(s.driver.dataset("cdsModPedWeb")["state"], "edit");
    s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
}

// Writes: a fresh server each.
class PaymentModeWriteTest : public ::testing::Test {
  protected:
    PaymentModeWriteTest() : server(std::make_unique<TestServer>()), s(*server) { openModes(s); }
    // Declared before the session, so it is built first and destroyed last; the session needs a
    // running server for its whole life.
    std::unique_ptr<TestServer> server;
    ScreenSession s;
};

TEST_F(PaymentModeWriteTest, PostedModeIsSentAndThePageReadAgain) {
    s.click("sbtIncluir");
    json ev = s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgMod"}});
    ASSERT_EQ(ev.value("kind", ""), "lookup") << ev.dump();
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDMODPGTO", "00004"}}}});
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    // The first read is the duplicate check made for the new mode, then comes the send, and the
    // second read loads the page again.
    EXPECT_EQ(ScreenSession::methods(log),
              (ScreenSession::named({remote::GetModPedWeb, remote::SetModWeb, remote::GetModPedWeb})));
    // The indexes go from the first call to its first argument, and from there to the first change
    // in the packet sent.
    const json change = ScreenSession::calls(log, remote::SetModWeb).at(0)[0]["changes"][0];
    EXPECT_EQ(change["op"], "insert");
    EXPECT_EQ(change["new"]["NRSEQWEBSERVICE"], "0001");
    EXPECT_EQ(change["new"]["CDMODPGTO"], "00004");
    EXPECT_EQ(ScreenSession::calls(log, remote::GetModPedWeb).at(1), json::array({"0001", "T"}));
    // Four seeded modes and the new one make five.
    EXPECT_EQ(s.driver.dataset("cdsModPedWeb")["count"], 5);
}

// The days are entered while the fee is still blank, so a blank fee must block neither the later
// columns nor the post. The payment form comes from the lookup, the other two values are typed.
TEST_F(PaymentModeWriteTest, SavedRowTakesReceiptTypeFormAndDaysWithABlankFee) {
    s.cell("dbgMod", kWithoutReceipt, "CDTIPORECE");
    s.type("dbgMod", "4");
    s.cell("dbgMod", kWithoutReceipt, "NRDIASADMI");
    s.type("dbgMod", "15");
    s.cell("dbgMod", kWithoutReceipt, "CDFORMPGTO");
    s.driver.requestUntilEvent({{"op", "edit_button"}, {"control", "dbgMod"}});
    s.driver.ok({{"op", "dialog"}, {"pick", {{"CDFORMPGTO", "03"}}}});
    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    const json change = ScreenSession::calls(log, remote::SetModWeb).at(0)[0]["changes"][0];
    EXPECT_EQ(change["op"], "update");
    EXPECT_EQ(change["new"]["CDTIPORECE"], "004");
    EXPECT_EQ(change["new"]["NRDIASADMI"], "15");
    EXPECT_EQ(change["new"]["CDFORMPGTO"], "03");
    // The row is read from the list after the post, to see that both names are shown with the
    // codes. They happen to be the same text from two different fields.
    json row = s.driver.dataset("cdsModPedWeb")["rows"][kWithoutReceipt];
    EXPECT_EQ(row["NMTIPORECE"], "Boleto bancário");
    EXPECT_EQ(row["NMFORMPGTO"], "Boleto bancário");
}

// The single call expected is the send: the list drops the row by itself, going from four to
// three, with no new read of the page.
TEST_F(PaymentModeWriteTest, DeletedModeIsSentWithoutReadingThePageAgain) {
    s.cell("dbgMod", kWithoutReceipt, "CDMODPGTO");
    s.driver.log();
    s.answer({{"op", "click"}, {"control", "sbtExcluir"}}, "Yes");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::methods(log), ScreenSession::named({remote::SetModWeb}));
    EXPECT_EQ(s.driver.dataset("cdsModPedWeb")["count"], 3);
}

}  // namespace

namespace {

// A fee outside the field's range, stored on the server, is shown as it is
// with the other rows; it is the check at post that refuses a negative one.
class StoredFeeTest : public ::testing::TestWithParam<double> {};

TEST_P(StoredFeeTest, FeeOutOfRangeReadFromTheServerIsLoadedAndCaughtAtPost) {
    TestServer server;
    {
        // The fee is written straight to the database, because neither the screen nor the table's
        // own check would let it through. The block closes this connection before the session
        // opens.
        auto db = pedweb::sql::openConnection(server.databaseUrl());
        // Finding the prefix at position 0 means the address starts with it. SQLite can ignore
        // check constraints for this connection, whereas the other database has to drop the
        // constraint by name.
        if (server.databaseUrl().rfind("sqlite:", 0) == 0)
            db->execute("PRAGMA ignore_check_constraints = ON");
        else
            db->execute("ALTER TABLE WSMODPGTO DROP CONSTRAINT IF EXISTS wsmodpgto_vrtaxaadmi_check");
        db->execute("UPDATE WSMODPGTO SET VRTAXAADMI = ? WHERE NRSEQWEBSERVICE = '0001' AND CDMODPGTO = '00002'",
                    {GetParam()});
    }
    ScreenSession s(server);
    openModes(s);
    json ds = s.driver.dataset("cdsModPedWeb");
    // An out-of-range fee must not keep the page from loading: all four rows are there and the
    // stored value is shown unchanged.
    ASSERT_EQ(ds["count"], 4) << s.driver.log().dump();
    EXPECT_EQ(ds["rows"][kWithReceipt]["VRTAXAADMI"], GetParam());
    EXPECT_TRUE(s.enabled("sbtVerificar"));

    // Only the negative fees go on to the post. Another column is edited to give the row something
    // to post, so the fee is caught although nobody touched it.
    if (GetParam() < 0) {
        s.cell("dbgMod", kWithReceipt, "CDMODEXTERNO");
        s.type("dbgMod", "x");
        s.driver.log();
        s.click("sbtConfirmar");
        json log = s.driver.log();
        EXPECT_EQ(ScreenSession::messages(log),
                  std::vector<std::string>{"A Taxa não pode ser menor do que zero."});
        EXPECT_EQ(s.driver.inspect("dbgMod")["column"], "VRTAXAADMI");
        EXPECT_TRUE(ScreenSession::calls(log, remote::SetModWeb).empty());
        s.answer({{"op", "click"}, {"control", "sbtCancelar"}}, "Yes");
    }
}

// Test names may hold only letters, digits and underscores, so the fees are spelled out and not
// printed as numbers.
INSTANTIATE_TEST_SUITE_P(Fees, StoredFeeTest, ::testing::Values(-1.0, -0.5, 150.0),
                         [](const auto& info) {
                             return info.param == -1.0 ? std::string("MinusOne")
                                    : info.param < 0   ? std::string("MinusHalf")
                                                       : std::string("OneHundredFifty");
                         });

}  // namespace
