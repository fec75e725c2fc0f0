// Consumer secrets and client passwords: sealed in the store, never in the log.
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "StoreFixture.h"
#include "protocol/Replies.h"
#include "server/DeltaApplier.h"
#include "store/SealedColumns.h"

namespace pedweb::server::testing {
namespace {

using data::ChangeOp;
using data::Value;

TEST(SecretBox, SealsWithAFreshNonceAndOpensOnlyInItsPlace) {
    const store::SecretBox box = testSecrets();
    // The same text for the same column is sealed twice. The results must differ, so sealed values
    // cannot be compared to learn whether two secrets are equal.
    const std::string a = box.seal("cs_segredo", "T.C"), b = box.seal("cs_segredo", "T.C");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("cs_segredo"), std::string::npos);
    EXPECT_EQ(box.open(a, "T.C"), "cs_segredo");
    // The column name is bound into the sealed text: a value moved to another column does not open
    // there.
    EXPECT_THROW(box.open(a, "T.D"), store::SecretError);
    store::SecretBox::Key other{};
    EXPECT_THROW(store::SecretBox(other).open(a, "T.C"), store::SecretError);
    std::string tampered = a;
    // Picks whichever of A and B differs from the present character, so the text is sure to
    // change.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_THROW(box.open(tampered, "T.C"), store::SecretError);
}

TEST(SecretBox, KeyFileIsCreatedForItsOwnerOnly) {
    const auto file = tempPath(".key");
    // A file left by an earlier run would be loaded instead of created, and the mode check would
    // then say nothing about creation.
    std::filesystem::remove(file);
    const store::SecretBox created = store::SecretBox::loadOrCreateKeyFile(file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const std::string sealed = created.seal("x", "c");
    // Opening with the key read back from the file shows that the key written is the one created
    // was using.
    EXPECT_EQ(store::SecretBox::fromKeyFile(file).open(sealed, "c"), "x");
    // Adding group read turns 0600 into 0640, which is enough for the file to be refused.
    std::filesystem::permissions(file, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    EXPECT_THROW(store::SecretBox::fromKeyFile(file), store::SecretError);
    std::filesystem::remove(file);
}

TEST(SecretBox, KeyFileMustHoldAKey) {
    const auto file = tempPath(".key");
    std::ofstream(file) << "curta\n";
    // With the owner-only mode in place, the refusal below can come only from the content. The
    // temporary stream above has already closed, so the text is on disk.
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_THROW(store::SecretBox::fromKeyFile(file), store::SecretError);
    std::filesystem::remove(file);
}

// A sealed column of a table map is one the store lists, in the same table
// and with the same keys: otherwise a re-seal under a new key would leave
// its values sealed under the old one.
TEST(SealedColumns, TableMapsSealOnlyWhatTheStoreLists) {
    const ReplyColumns reply(protocol::replies::kWebServiceRecords);
    const ColumnMap key = reply("NRSEQWEBSERVICE", ColumnRole::Key);
    // Maps the reply's DSSENHACLIENTE to the sealed column, which the check below shows to be
    // DSSENHACIFRADA of PEDIDOWEB.
    const ColumnMap secret =
        reply.sealedAs("DSSENHACLIENTE", store::kWebServiceSecret, ColumnRole::Secret);
    EXPECT_EQ(secretContext(TableMap{"PEDIDOWEB", {key, secret}}, secret),
              "PEDIDOWEB.DSSENHACIFRADA");
    // The two ways of mapping exclude each other: a column with the Secret role cannot be mapped
    // as plainly stored, and sealedAs() takes no other role such as Stored. A wrong pairing throws
    // when the map is built, before any value is written.
    EXPECT_THROW(reply.storedAs("DSSENHACLIENTE", "DSSENHACIFRADA", ColumnRole::Secret),
                 std::logic_error);
    EXPECT_THROW(reply.sealedAs("DSSENHACLIENTE", store::kWebServiceSecret, ColumnRole::Stored),
                 std::logic_error);
    struct Case {
        const char* what;
        TableMap map;
    };
    // Each map departs from the accepted one in a single point: the table, an extra key, or the
    // missing key.
    const Case refused[] = {
        {"another table", {"WSCLIENTE", {key, secret}}},
        {"a key the store does not list",
         {"PEDIDOWEB", {key, reply("DSWEBSERVICE", ColumnRole::Key), secret}}},
        {"no key", {"PEDIDOWEB", {secret}}},
    };
    for (const auto& c : refused)
        EXPECT_THROW(secretContext(c.map, secret), std::logic_error) << c.what;
}

TEST_F(StoreTest, ConsumerSecretIsStoredSealedAndReadBackOpen) {
    // Read with plain SQL, past the server's own opening of the secret, to see what the table
    // really holds.
    const Value stored =
        scalar("SELECT DSSENHACIFRADA FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = '0001'");
    const auto packet = read(remote::GetPedidoWeb, {text("0001")});
    const Value plain = cell(packet, 0, "DSSENHACLIENTE");
    EXPECT_EQ(plain, text("cs_demo_loja_4c1e8b2a"));
    EXPECT_EQ(std::get<std::string>(stored).find("cs_demo_loja"), std::string::npos);
}

TEST_F(StoreTest, ChangedSecretIsSealedAndKeptOutOfTheLog) {
    const auto packet = read(remote::GetPedidoWeb, {text("0001")});
    // Quotes, a semicolon and SQL words have to come back as plain text, through the JSON encoding
    // as well as the database.
    const std::string secret = "novo'segredo\"; DROP TABLE PEDIDOWEB; --";
    // The delta carries the old row as well as the new values, so both the old and the new secret
    // pass by the log; the checks below look for each.
    const data::Delta delta{
        packet.fields, {{ChangeOp::Update, rowValues(packet, 0),
                         {{"DSSENHACLIENTE", secret}, {"DSCHAVECLIENTE", "ck_chave_nova_da_loja"}}}}};
    const std::string body = http::encodeRequest(1, "SetPedidoWeb", {delta});
    const std::string reply = dispatcher_->handle(body, true).str();
    EXPECT_EQ(reply, R"({"jsonrpc":"2.0","id":1,"result":{"applied":1}})");
    EXPECT_EQ(cell(read(remote::GetPedidoWeb, {text("0001")}), 0, "DSSENHACLIENTE"), Value(secret));
    EXPECT_EQ(std::get<std::string>(
                  scalar("SELECT DSSENHACIFRADA FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = '0001'"))
                  .find("novo"),
              std::string::npos);
    // Lines are written by another thread. Without the flush the searches below could run before
    // the line is there and pass on an empty text.
    log_.flush();
    EXPECT_EQ(logText_.str().find("cs_demo_loja"), std::string::npos) << logText_.str();
    EXPECT_EQ(logText_.str().find("novo"), std::string::npos) << logText_.str();
    EXPECT_NE(logText_.str().find("DSSENHACLIENTE:***"), std::string::npos);
    // The consumer key goes with its secret: masked the same.
    EXPECT_EQ(logText_.str().find("ck_chave_nova"), std::string::npos) << logText_.str();
    EXPECT_NE(logText_.str().find("DSCHAVECLIENTE:***"), std::string::npos) << logText_.str();
}

struct SecretSize {
    const char* name;
    std::string secret;
    int code;  // 0: stored and read back
};

// WithParamInterface adds GetParam() to a fixture that is not itself parameterized, so StoreTest
// can go on serving the TEST_F cases.
class SecretSizeTest : public StoreTest, public ::testing::WithParamInterface<SecretSize> {};

// Repeats whole characters, not bytes: "€" taken 100 times is 100 characters in 300 bytes.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A secret's size is its clear text's: up to the field's 100 characters,
// whatever their bytes, it round-trips, and the whole list still reads.
TEST_P(SecretSizeTest, FitsByItsClearText) {
    const auto packet = read(remote::GetPedidoWeb, {text("0001")});
    const data::Delta delta{packet.fields,
                            {{ChangeOp::Update,
                              rowValues(packet, 0),
                              {{"DSSENHACLIENTE", GetParam().secret}}}}};
    // A nonzero code is the error the write must give. Nothing was stored then, so there is
    // nothing to read back.
    if (GetParam().code) {
        EXPECT_EQ(fails(remote::SetPedidoWeb, {delta}).code, GetParam().code);
        return;
    }
    ok(remote::SetPedidoWeb, {delta});
    EXPECT_EQ(cell(read(remote::GetPedidoWeb, {text("0001")}), 0, "DSSENHACLIENTE"),
              Value(GetParam().secret));
    EXPECT_EQ(read(remote::GetPedidoWeb, {text("T")}).rows.size(), 2u);
}

// The limit lies between 100 and 101 characters and does not depend on bytes: 100 of the four-byte
// character, 400 bytes, are accepted, while 101 ASCII characters are refused with -32011.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SecretSizeTest,
    ::testing::Values(SecretSize{"Ascii45", std::string(45, 's'), 0},
                      SecretSize{"Ascii100", std::string(100, 's'), 0},
                      SecretSize{"ThreeByte100", repeated("€", 100), 0},
                      SecretSize{"FourByte100", repeated("😀", 100), 0},
                      SecretSize{"Ascii101", std::string(101, 's'), -32011},
                      SecretSize{"ThreeByte101", repeated("€", 101), -32011}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ClientPasswordOfTheFieldsSizeIsStored) {
    const auto packet = read(remote::GetCliePedWeb, {text("0001"), text("T")});
    ok(remote::SetClieWeb, {data::Delta{packet.fields,
                                  {{ChangeOp::Insert,
                                    {},
                                    {{"NRSEQWEBSERVICE", "0001"},
                                     {"CDCLIENTE", "000040"},
                                     {"CDSENHACLIE", repeated("😀", 200)}}}}}});
    // The password is 200 characters in 800 bytes before sealing. The count shows that it was
    // stored, and its clear text is not read back.
    EXPECT_EQ(count("WSCLIENTE WHERE CDCLIENTE = '000040' AND CDSENHACIFRADA IS NOT NULL"), 1);
}

// Many users sending the same stale secret at once: one changes it, every
// other is told the record changed.
TEST_F(StoreTest, RacingSecretChangesFromOneOriginalHaveOneWinner) {
    const auto packet = read(remote::GetPedidoWeb, {text("0001")});
    constexpr int kRacers = 16;
    // Sized for one connection per racer, so the calls can meet in the database instead of
    // queueing for a connection.
    store::ConnectionPool pool(store_->url(), kRacers);
    RequestLog quiet;
    Dispatcher racing(pool, secrets_, quiet);
    for (int round = 0; round < 3; ++round) {
        // Read again in each round, because the last round's winner changed the secret. With the
        // older row every racer would conflict and none would win.
        const auto before = read(remote::GetPedidoWeb, {text("0001")});
        std::atomic<int> won{0}, conflicts{0};
        std::vector<std::thread> racers;
        std::atomic<int> ready{0};
        for (int i = 0; i < kRacers; ++i)
            racers.emplace_back([&, i] {
                const data::Delta delta{
                    before.fields,
                    {{ChangeOp::Update,
                      rowValues(before, 0),
                      {{"DSSENHACLIENTE", "segredo " + std::to_string(round) + "." +
                                              std::to_string(i)}}}}};
                // A starting gate: each thread prepares its delta first, then waits until all 16
                // are ready, so the calls overlap as much as possible.
                ++ready;
                while (ready < kRacers) std::this_thread::yield();
                const auto outcome = racing.call("SetPedidoWeb", {delta});
                // Any other failure is counted in neither total, so it shows up below as fewer
                // than 15 conflicts.
                if (std::holds_alternative<http::RpcResult>(outcome))
                    ++won;
                else if (std::get<http::RpcFailure>(outcome).code == -32010)
                    ++conflicts;
            });
        for (auto& r : racers) r.join();
        EXPECT_EQ(won, 1) << "round " << round;
        EXPECT_EQ(conflicts, kRacers - 1) << "round " << round;
    }
}

TEST_F(StoreTest, SecretChangedBySomeoneElseIsAConflict) {
    const auto packet = read(remote::GetPedidoWeb, {text("0001")});
    auto old = rowValues(packet, 0);
    // Only the secret in the old row is made wrong, so the conflict can come from nothing else.
    // The same clear text seals differently each time, so the comparison has to be made on the
    // opened value.
    for (auto& [name, value] : old)
        if (name == "DSSENHACLIENTE") value = "outro valor";
    const auto f =
        fails(remote::SetPedidoWeb,
              {data::Delta{packet.fields, {{ChangeOp::Update, old, {{"DSSENHACLIENTE", "x"}}}}}});
    EXPECT_EQ(f.code, -32010);
}

TEST_F(StoreTest, ClientPasswordIsWriteOnly) {
    attachClientWithPassword("senha-do-site");
    const Value stored = scalar(
        "SELECT CDSENHACIFRADA FROM WSCLIENTE WHERE NRSEQWEBSERVICE = '0001' AND CDCLIENTE = "
        "'000040'");
    // ASSERT stops the test here, since std::get on the next line would throw for a NULL.
    ASSERT_TRUE(std::holds_alternative<std::string>(stored));
    EXPECT_EQ(std::get<std::string>(stored).find("senha"), std::string::npos);
    // The reply keeps the password's column but gives it as null, even though a value is stored.
    EXPECT_TRUE(data::isNull(
        cell(read(remote::GetCliePedWeb, {text("0001"), text("000040")}), 0, "CDSENHACLIE")));
    // The delta has no field list, so the masking has to go by the column name in the change
    // itself.
    const std::string described = RequestLog::describeParams(
        {data::Delta{{}, {{ChangeOp::Insert, {}, {{"CDSENHACLIE", "senha-do-site"}}}}}});
    EXPECT_EQ(described.find("senha-do-site"), std::string::npos) << described;
}

}  // namespace
}  // namespace pedweb::server::testing
