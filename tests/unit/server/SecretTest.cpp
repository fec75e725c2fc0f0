// Consumer secrets and client passwords: sealed in the store, never in the log.
#include <sys/stat.h>

#include <fstream>

#include "StoreFixture.h"

namespace pedweb::server::testing {
namespace {

using data::ChangeOp;
using data::Value;

TEST(SecretBox, SealsWithAFreshNonceAndOpensOnlyInItsPlace) {
    const SecretBox box = testSecrets();
    const std::string a = box.seal("cs_segredo", "T.C"), b = box.seal("cs_segredo", "T.C");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("cs_segredo"), std::string::npos);
    EXPECT_EQ(box.open(a, "T.C"), "cs_segredo");
    EXPECT_THROW(box.open(a, "T.D"), SecretError);
    SecretBox::Key other{};
    EXPECT_THROW(SecretBox(other).open(a, "T.C"), SecretError);
    std::string tampered = a;
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_THROW(box.open(tampered, "T.C"), SecretError);
}

TEST(SecretBox, KeyFileIsCreatedForItsOwnerOnly) {
    const auto file = tempPath(".key");
    std::filesystem::remove(file);
    const SecretBox created = SecretBox::loadOrCreateKeyFile(file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const std::string sealed = created.seal("x", "c");
    EXPECT_EQ(SecretBox::fromKeyFile(file).open(sealed, "c"), "x");
    std::filesystem::permissions(file, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    EXPECT_THROW(SecretBox::fromKeyFile(file), SecretError);
    std::filesystem::remove(file);
}

TEST(SecretBox, KeyFileMustHoldAKey) {
    const auto file = tempPath(".key");
    std::ofstream(file) << "curta\n";
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_THROW(SecretBox::fromKeyFile(file), SecretError);
    std::filesystem::remove(file);
}

TEST_F(StoreTest, ConsumerSecretIsStoredSealedAndReadBackOpen) {
    const Value stored =
        scalar("SELECT DSSENHACIFRADA FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = '0001'");
    const auto packet = read("GetPedidoWeb", {text("0001")});
    const Value plain = cell(packet, 0, "DSSENHACLIENTE");
    EXPECT_EQ(plain, text("cs_demo_loja_4c1e8b2a"));
    EXPECT_EQ(std::get<std::string>(stored).find("cs_demo_loja"), std::string::npos);
}

TEST_F(StoreTest, ChangedSecretIsSealedAndKeptOutOfTheLog) {
    const auto packet = read("GetPedidoWeb", {text("0001")});
    const std::string secret = "novo'segredo\"; DROP TABLE PEDIDOWEB; --";
    const data::Delta delta{
        packet.fields, {{ChangeOp::Update, rowValues(packet, 0), {{"DSSENHACLIENTE", secret}}}}};
    const std::string body = http::encodeRequest(1, "SetPedidoWeb", {delta});
    const std::string reply = dispatcher_->handle(body, true);
    EXPECT_EQ(reply, R"({"jsonrpc":"2.0","id":1,"result":{"applied":1}})");
    EXPECT_EQ(cell(read("GetPedidoWeb", {text("0001")}), 0, "DSSENHACLIENTE"), Value(secret));
    EXPECT_EQ(std::get<std::string>(
                  scalar("SELECT DSSENHACIFRADA FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = '0001'"))
                  .find("novo"),
              std::string::npos);
    log_.flush();
    EXPECT_EQ(logText_.str().find("cs_demo_loja"), std::string::npos) << logText_.str();
    EXPECT_EQ(logText_.str().find("novo"), std::string::npos) << logText_.str();
    EXPECT_NE(logText_.str().find("DSSENHACLIENTE:***"), std::string::npos);
}

TEST_F(StoreTest, SecretChangedBySomeoneElseIsAConflict) {
    const auto packet = read("GetPedidoWeb", {text("0001")});
    auto old = rowValues(packet, 0);
    for (auto& [name, value] : old)
        if (name == "DSSENHACLIENTE") value = "outro valor";
    const auto f =
        fails("SetPedidoWeb",
              {data::Delta{packet.fields, {{ChangeOp::Update, old, {{"DSSENHACLIENTE", "x"}}}}}});
    EXPECT_EQ(f.code, -32010);
}

TEST_F(StoreTest, ClientPasswordIsWriteOnly) {
    const auto packet = read("GetCliePedWeb", {text("0001"), text("T")});
    ok("SetClieWeb", {data::Delta{packet.fields,
                                  {{ChangeOp::Insert,
                                    {},
                                    {{"NRSEQWEBSERVICE", "0001"},
                                     {"CDCLIENTE", "000040"},
                                     {"CDSENHACLIE", "senha-do-site"}}}}}});
    const Value stored = scalar(
        "SELECT CDSENHACIFRADA FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0001' AND CDCLIENTE = "
        "'000040'");
    ASSERT_TRUE(std::holds_alternative<std::string>(stored));
    EXPECT_EQ(std::get<std::string>(stored).find("senha"), std::string::npos);
    EXPECT_TRUE(data::isNull(
        cell(read("GetCliePedWeb", {text("0001"), text("000040")}), 0, "CDSENHACLIE")));
    const std::string described = RequestLog::describeParams(
        {data::Delta{{}, {{ChangeOp::Insert, {}, {{"CDSENHACLIE", "senha-do-site"}}}}}});
    EXPECT_EQ(described.find("senha-do-site"), std::string::npos) << described;
}

}  // namespace
}  // namespace pedweb::server::testing
