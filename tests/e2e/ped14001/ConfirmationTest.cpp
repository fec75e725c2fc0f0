// PED14001's confirmation: the checks in order, what reaches SetCadAuto,
// the success and the failure, and the registration on the real server.
#include <functional>

#include "CadAutoFixture.h"

namespace pedweb::e2e {
namespace {

using ConfirmationTest = CadAutoTest;

// The success message's lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    return out;
}

json click_(const char* control) {
    return {{"op", "click"}, {"control", control}};
}
json type_(const char* control, const char* text) {
    return {{"op", "type"}, {"control", control}, {"text", text}};
}
json clear_(const char* control) {
    return {{"op", "clear"}, {"control", control}};
}

struct CheckCase {
    const char* name;
    std::vector<json> steps;
    const char* message;
    const char* focus;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfirmationCheckTest : public CadAutoTest,
                              public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConfirmationCheckTest, RaisesItsMessageWithTheFocusOnItsControlAndSendsNothing) {
    for (const json& step : GetParam().steps) on(step);
    driver->log();
    json log = confirm();
    EXPECT_EQ(messages(log, "error"), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(focused(), GetParam().focus);
    EXPECT_TRUE(calls(log, remote::SetCadAuto).empty());
    EXPECT_TRUE(entriesOfType(log, "busy").empty());
    EXPECT_TRUE(dialogOpen());
}

const std::vector<json> allUnchecked = {click_("chbClie"), click_("chbMod"), click_("chbProd")};

std::vector<json> plus(std::vector<json> steps, std::vector<json> more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ConfirmationCheckTest,
    ::testing::Values(CheckCase{"web_service_before_everything",
                                plus({clear_("medWeb")}, allUnchecked),
                                "Web Service deve ser informado.", "medWeb"},
                      CheckCase{"price_table_when_products_registered",
                                {clear_("medPreco")},
                                "Tabela de preço deve ser informada.",
                                "medPreco"},
                      CheckCase{"client_list_never_picked",
                                {click_("rbtLCliente")},
                                "Cliente deve ser informado.",
                                "rbtLCliente"},
                      CheckCase{"payment_mode_list_never_picked",
                                {click_("rbtLMod")},
                                "Modalidade de Pagamento deve ser informada.",
                                "rbtLMod"},
                      CheckCase{"range_both_blank_reports_initial",
                                {click_("rbtIntervalo")},
                                "Produto inicial deve ser informado.",
                                "medProdIni"},
                      CheckCase{"range_final_blank",
                                {click_("rbtIntervalo"), type_("medProdIni", "09090001")},
                                "Produto final deve ser informado.",
                                "medProdFin"},
                      CheckCase{"range_final_before_initial",
                                {click_("rbtIntervalo"), type_("medProdIni", "09090002"),
                                 type_("medProdFin", "09090001")},
                                "Produto inicial deve ser menor ou igual ao produto final.",
                                "medProdIni"},
                      CheckCase{"product_list_after_a_failed_range",
                                {click_("rbtIntervalo"), click_("sbtConfirma"), click_("rbtLProd")},
                                "Produto deve ser informado.",
                                "rbtLProd"},
                      CheckCase{"all_groups_unchecked", allUnchecked,
                                "Ao menos um cadastro automático deve ser selecionado.",
                                "chbProd"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
    const char* name;
    std::function<void(CadAutoTest&)> choose;
    json args;  // all seven, in order
};

void PrintTo(const SendCase& c, std::ostream* os) {
    *os << c.name;
}

class SendTest : public CadAutoTest, public ::testing::WithParamInterface<SendCase> {
  public:
    using CadAutoTest::clear;
    using CadAutoTest::click;
    using CadAutoTest::pick;
    using CadAutoTest::type;
};

TEST_P(SendTest, SelectionsReachSetCadAutoAsChosen) {
    GetParam().choose(*this);
    driver->log();
    json log = confirm();
    auto sent = calls(log, remote::SetCadAuto);
    ASSERT_EQ(sent.size(), 1u) << log.dump();
    EXPECT_EQ(sent[0]["args"], GetParam().args);
    EXPECT_TRUE(sent[0]["ok"].get<bool>());
    auto busy = entriesOfType(log, "busy");
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_EQ(busy[0]["kind"], 1);
    EXPECT_FALSE(busy[1]["on"].get<bool>());
    const auto info = messages(log, "info");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(lines(info[0]).at(0), "Cadastrado com sucesso.");
    EXPECT_GE(lines(info[0]).size(), 2u) << info[0];
    EXPECT_FALSE(dialogOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SendTest,
    ::testing::Values(
        SendCase{"clients_all_modes_none_products_picked",
                 [](CadAutoTest& t) {
                     auto& s = static_cast<SendTest&>(t);
                     s.click("chbMod");
                     s.click("rbtLProd");
                     s.pick({{"op", "click"}, {"control", "sbtProd"}}, {"000003", "000007"});
                 },
                 {"0001", "01", "T", "000003,000007", "N", "", ""}},
        SendCase{"product_range_with_its_codes",
                 [](CadAutoTest& t) {
                     auto& s = static_cast<SendTest&>(t);
                     s.click("chbClie");
                     s.click("chbMod");
                     s.click("rbtIntervalo");
                     s.type("medProdIni", "09090001");
                     s.type("medProdFin", "09090001");
                 },
                 {"0001", "01", "N", "INTERVALO", "N", "09.09.0001", "09.09.0001"}},
        SendCase{"products_unchecked_send_the_blank_price_table",
                 [](CadAutoTest& t) {
                     auto& s = static_cast<SendTest&>(t);
                     s.clear("medPreco");
                     s.click("chbProd");
                 },
                 {"0001", "", "T", "N", "T", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmationTest, ListPickedInAnEarlierOpeningIsStillSent) {
    click("rbtLCliente");
    pick({{"op", "click"}, {"control", "sbtCliente"}}, {"000010"});
    click("sbtFechar");
    ASSERT_FALSE(dialogOpen());

    openDialog();
    json log = driver->log();
    int created = 0;
    for (const auto& e : entriesOfType(log, "screen"))
        created += e["screen"] == "frmCadAuto" && e["what"] == "create";
    EXPECT_EQ(created, 1);  // a new dialog for each opening

    click("rbtLCliente");
    // A cancelled pick leaves the earlier list as it was.
    json event = openingDialog({{"op", "key"}, {"control", "rbtLCliente"}, {"key", "F9"}});
    EXPECT_EQ(event["kind"], "picklist");
    answer({{"cancel", true}});
    click("chbMod");
    click("chbProd");
    log = confirm();
    auto sent = calls(log, remote::SetCadAuto);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["args"][2], "000010");
}

TEST_F(ConfirmationTest, RejectedReplyLeavesTheDialogOpenWithoutSuccess) {
    if (onQt())
        GTEST_SKIP() << "the desktop's pick list marks only the rows it shows; this case sends "
                        "a client the list does not have, which only a script can";
    click("rbtLCliente");
    pick({{"op", "click"}, {"control", "sbtCliente"}}, {"999999"});
    click("chbMod");
    click("chbProd");
    driver->log();
    json log = confirm();
    auto sent = calls(log, remote::SetCadAuto);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0]["ok"].get<bool>());
    auto errors = messages(log, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("999999"), std::string::npos) << errors[0];
    EXPECT_TRUE(messages(log, "info").empty());
    auto busy = entriesOfType(log, "busy");
    ASSERT_FALSE(busy.empty());
    EXPECT_FALSE(busy.back()["on"].get<bool>());
    EXPECT_TRUE(dialogOpen());
}

TEST_F(ConfirmationTest, ClosesOnlyAfterTheSuccessMessageIsDismissed) {
    click("chbMod");
    click("chbProd");
    driver->ok({{"op", "config"}, {"manual_messages", true}});
    json event = openingDialog({{"op", "click"}, {"control", "sbtConfirma"}});
    EXPECT_EQ(event["kind"], "message");
    EXPECT_EQ(event["severity"], "info");
    EXPECT_EQ(lines(event["text"]).at(0), "Cadastrado com sucesso.");
    EXPECT_TRUE(dialogOpen());
    answer({{"button", "OK"}});
    EXPECT_FALSE(dialogOpen());
}

// Rows attached to web service 0002, by table.
std::int64_t attached(const char* table) {
    return CadAutoTest::count(
        std::string("SELECT COUNT(*) FROM ") + table + " WHERE NRSEQWEBSERVICE = '0002'", {});
}

TEST_F(ConfirmationTest, RegistrationAttachesExactlyTheSelectedRowsOnce) {
    const std::int64_t clients = attached("WSCLIENTE"), products = attached("WSPRODUTO"),
                       modes = attached("WSMODPGTO");
    ASSERT_EQ(count("SELECT COUNT(*) FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0002' AND "
                    "CDCLIENTE IN ('000004', '000005')",
                    {}),
              0);
    auto registerOnce = [&](bool pickNow, const char* said) {
        openingDialog({{"op", "click"}, {"control", "btnWeb"}});
        answer({{"pick", {{"NRSEQWEBSERVICE", "0002"}}}});
        click("rbtLCliente");
        click("rbtLMod");
        click("rbtLProd");
        if (pickNow) {
            pick({{"op", "click"}, {"control", "sbtCliente"}}, {"000004", "000005"});
            pick({{"op", "click"}, {"control", "sbtMod"}}, {"00001"});
            pick({{"op", "click"}, {"control", "sbtProd"}}, {"000051", "000052"});
        }
        json log = confirm();
        ASSERT_EQ(messages(log, "info"),
                  std::vector<std::string>{std::string("Cadastrado com sucesso.\n") + said})
            << log.dump();
    };
    registerOnce(true,
                 "2 clientes cadastrados\n1 modalidade de pagamento cadastrada\n"
                 "2 produtos cadastrados");
    EXPECT_EQ(attached("WSCLIENTE"), clients + 2);
    EXPECT_EQ(attached("WSPRODUTO"), products + 2);
    EXPECT_EQ(attached("WSMODPGTO"), modes + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0002' AND "
                    "CDCLIENTE IN ('000004', '000005')",
                    {}),
              2);

    // The same request again, with the lists still held: nothing is added.
    openDialog();
    registerOnce(false,
                 "Nenhum cliente cadastrado; 2 já estavam no web-service\n"
                 "Nenhuma modalidade de pagamento cadastrada; 1 já estava no web-service\n"
                 "Nenhum produto cadastrado; 2 já estavam no web-service");
    EXPECT_EQ(attached("WSCLIENTE"), clients + 2);
    EXPECT_EQ(attached("WSPRODUTO"), products + 2);
    EXPECT_EQ(attached("WSMODPGTO"), modes + 1);
}

// Enter in the dialog is Confirmar.
TEST_F(ConfirmationTest, EnterConfirms) {
    click("chbMod");
    click("chbProd");
    driver->log();
    on({{"op", "key"}, {"control", "medWeb"}, {"key", "Enter"}});
    EXPECT_EQ(calls(driver->log(), remote::SetCadAuto).size(), 1u);
    EXPECT_FALSE(dialogOpen());
}

// A request written at once after the one that opens the dialog, without
// waiting for the dialog's event, is carried out like any other.
TEST_F(ConfirmationTest, FirstInputAfterTheToolbarOpensTheDialogIsNotLost) {
    click("sbtFechar");
    driver->log();
    driver->send({{"op", "click"}, {"screen", "frmPedWebService"}, {"control", "sbtCadAuto"}});
    const int cleared =
        driver->send({{"op", "clear"}, {"screen", "frmCadAuto"}, {"control", "medWeb"}});
    EXPECT_TRUE(driver->replyOf(cleared).value("ok", false));
    EXPECT_EQ(inspect("edtWeb")["text"], "");
    EXPECT_EQ(focused(), "medWeb");
    EXPECT_FALSE(entriesOfType(driver->log(), "focus").empty());
    click("sbtFechar");
}

TEST_F(ConfirmationTest, ToolbarCommandOpensTheDialogAndRereadsThePageAfterIt) {
    click("sbtFechar");
    driver->log();
    json event = driver->requestUntilEvent(
        {{"op", "click"}, {"screen", "frmPedWebService"}, {"control", "sbtCadAuto"}});
    ASSERT_EQ(event.value("event", ""), "modal");
    click("chbMod");
    click("chbProd");
    json log = confirm();
    EXPECT_FALSE(dialogOpen());
    // After SetCadAuto, PED14000 reads its current page again.
    bool sent = false, readAfter = false;
    for (const auto& e : entriesOfType(log, "call")) {
        if (e["method"] == remote::SetCadAuto.name)
            sent = true;
        else if (sent && std::string(e["method"]).rfind("Get", 0) == 0)
            readAfter = true;
    }
    EXPECT_TRUE(sent);
    EXPECT_TRUE(readAfter) << log.dump();
}

}  // namespace
}  // namespace pedweb::e2e
