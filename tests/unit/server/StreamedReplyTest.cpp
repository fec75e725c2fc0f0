// A long read's reply goes out in HTTP chunks while it is written; a fault
// after its first piece cuts the reply, so the client reports a failed read
// instead of taking part of a packet for the whole.
#include "RawHttp.h"
#include "StoreFixture.h"
#include "adapters/http/RpcClient.h"
#include "protocol/RemoteObject.h"
#include "server/EmbeddedServer.h"

namespace pedweb::server::testing {
namespace {

// Replies of some hundreds of kilobytes: past the size from which a reply
// is streamed, in several pieces.
constexpr int kExtraClients = 6000;
constexpr int kExtraWebServices = 3000;

class StreamedReplyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = tempPath(".db");
        removeDatabase(path_);
        EmbeddedServerOptions o;
        o.database = path_;
        o.key = store::SecretBox::Key{};
        o.threads = 2;
        server_ = std::make_unique<EmbeddedServer>(o);
        auto db = sql::openConnection("sqlite:" + path_.string());
        sql::SqlTransaction tx(*db);
        auto insert = db->prepare(
            "INSERT INTO CLIENTE (CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMRAZSOCCLIE, "
            "NMFANTCLIE, IDCLIEATIV) VALUES (?, 'F', '0', ?, 'Fantasia', 'S')");
        for (int i = 0; i < kExtraClients; ++i) {
            insert->reset();
            insert->bindAll({"S" + std::to_string(i), "Cliente de lista longa " + std::to_string(i)});
            insert->step();
        }
        tx.commit();
    }
    void TearDown() override {
        server_.reset();
        removeDatabase(path_);
    }

    // Web services enough for several pieces of reply, and one whose sealed
    // consumer secret is broken: the read fails where its row is written,
    // first or last by code.
    void addWebServices(const std::string& broken) {
        auto db = sql::openConnection("sqlite:" + path_.string());
        sql::SqlTransaction tx(*db);
        auto insert = db->prepare(
            "INSERT INTO PEDIDOWEB (NRSEQWEBSERVICE, DSWEBSERVICE, DSSENHACIFRADA) VALUES (?, ?, ?)");
        for (int i = 0; i < kExtraWebServices; ++i) {
            // A000 ... C999: four characters, between "!!!!" and "ZZZZ".
            std::string code = std::to_string(1000 + i % 1000);
            code[0] = static_cast<char>('A' + i / 1000);
            insert->reset();
            insert->bindAll({code,
                             "Loja de lista longa número " + std::to_string(i), data::Value{}});
            insert->step();
        }
        insert->reset();
        insert->bindAll({broken, "Loja com segredo estragado", "não é um segredo selado"});
        insert->step();
        tx.commit();
    }

    // With `packRows`, rows are decoded into a data set's form while the
    // reply arrives, as the host reads them.
    http::RpcClientOptions clientOptions(bool packRows = false) const {
        http::RpcClientOptions o;
        o.packRows = packRows;
        o.port = server_->port();
        o.token = server_->token();
        o.serverName = std::string(protocol::kServerName);
        o.serverGuid = std::string(protocol::kServerGuid);
        return o;
    }

    double activeClients() {
        auto db = sql::openConnection("sqlite:" + path_.string());
        return std::get<double>(db->scalar("SELECT COUNT(*) FROM CLIENTE WHERE IDCLIEATIV = 'S'"));
    }

    std::filesystem::path path_;
    std::unique_ptr<EmbeddedServer> server_;
};

TEST_F(StreamedReplyTest, LongListArrivesWholeInChunksOnAKeptConnection) {
    RawConnection raw(server_->port());
    const std::string body = R"({"jsonrpc":"2.0","id":7,"method":"GetCliente","params":["T"]})";
    const std::string request =
        "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nAuthorization: "
        "Bearer " + server_->token() + "\r\nX-Server-Name: " + std::string(protocol::kServerName) +
        "\r\nX-Server-GUID: " + std::string(protocol::kServerGuid) +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(raw.send(request)) << round;
        const std::string reply = raw.readResponse();
        ASSERT_EQ(statusOf(reply), "HTTP/1.1 200 OK") << round;
        const std::string head = reply.substr(0, reply.find("\r\n\r\n"));
        EXPECT_NE(head.find("Transfer-Encoding: chunked"), std::string::npos) << head;
        EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;
        EXPECT_FALSE(raw.closed());
    }
    std::vector<std::vector<data::Value>> rowsOf[2];
    for (const bool packRows : {false, true}) {
        http::RpcClient rpc(clientOptions(packRows));
        const auto result = rpc.call("GetCliente", {data::Value("T")});
        ASSERT_TRUE(result.packet);
        EXPECT_EQ(static_cast<double>(data::packetRowCount(*result.packet)), activeClients());
        for (std::size_t r = 0; r < data::packetRowCount(*result.packet); ++r)
            rowsOf[packRows].push_back(data::packetRow(*result.packet, r));
        // The same connection serves the next call.
        EXPECT_EQ(data::packetRowCount(*rpc.call("GetCliente", {data::Value("S1")}).packet), 1u);
    }
    // Decoded as they arrived, into a data set's rows: the same rows.
    EXPECT_EQ(rowsOf[true], rowsOf[false]);
}

TEST_F(StreamedReplyTest, FaultAfterTheFirstPieceIsAFailedReadNotAShortPacket) {
    addWebServices("ZZZZ");  // the last row by code
    for (const bool packRows : {false, true}) {
        http::RpcClient rpc(clientOptions(packRows));
        EXPECT_THROW(rpc.call("GetPedidoWeb", {data::Value("T")}), http::ReplyCutError)
            << packRows;
        // The server goes on serving, on a new connection.
        EXPECT_EQ(data::packetRowCount(*rpc.call("GetCliente", {data::Value("S1")}).packet), 1u);
    }
}

TEST_F(StreamedReplyTest, FaultBeforeTheFirstPieceIsStillAnRpcError) {
    addWebServices("!!!!");  // the first row by code
    http::RpcClient rpc(clientOptions());
    EXPECT_THROW(rpc.call("GetPedidoWeb", {data::Value("T")}), http::RpcError);
}

}  // namespace
}  // namespace pedweb::server::testing
