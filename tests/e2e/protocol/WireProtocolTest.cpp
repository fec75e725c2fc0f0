// The module's read and write protocols over HTTP to a real pedweb-server.
#include <gtest/gtest.h>

#include "DriverSession.h"
#include "FakeFrontEnd.h"
#include "data/Errors.h"
#include "protocol/RemoteObject.h"
#include "frame/RemoteProtocol.h"
#include "host/Application.h"
#include "app/HttpTransport.h"
#include "host/Services.h"

using namespace pedweb;

namespace {

// Each test drives a real server over HTTP through two connections, each paired with its own data
// set, so that a write made through one can be read back or contradicted through the other. The
// constructor points the application at the server's port and token and then opens both
// connections. Reads fill a data set, edits gather in it as pending changes, and a write sends
// them. The tests then check what the data set holds after success or refusal, and that the front
// end is no longer shown as busy.
class WireProtocolTest : public ::testing::Test {
protected:
    // One server serves the whole suite, so what one test writes can still be there for the next.
    // Tests compare with values they read or made themselves.
    static void SetUpTestSuite() { server = new e2e::TestServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    WireProtocolTest() : app(frontEnd) {
        app.appServerHost = "127.0.0.1";
        app.appServerPort = server->port();
        app.transportFactory = hostapp::httpTransportFactory(server->token());
        for (auto* c : {&connection, &other}) {
            c->ServerGUID = protocol::kServerGuid;
            c->ServerName = protocol::kServerName;
            // Has to be set before open() below, since it supplies the host and port at connect
            // time.
            c->BeforeConnect = [](host::TServerConnection& s) {
                s.Host = host::AppServerHost();
                s.Port = host::AppServerPort();
            };
            c->open();
        }
    }

    static e2e::TestServer* server;
    // Declared before app, which is built on it, so it is constructed first and destroyed last.
    test::FakeFrontEnd frontEnd;
    host::Application app;
    host::TServerConnection connection, other;
    // The records with the columns these tests read and write.
    const data::ColumnPick columns{
        .only = {"NRSEQWEBSERVICE", "DSWEBSERVICE", "DSWEBSERVICEURL", "RODAPE"}};
    data::ClientDataSet records{"cdsPedidoWeb", protocol::replies::kWebServiceRecords, columns};
    data::ClientDataSet otherRecords{"cdsPedidoWeb", protocol::replies::kWebServiceRecords, columns};
};

e2e::TestServer* WireProtocolTest::server = nullptr;

TEST_F(WireProtocolTest, ReadAndWriteGoOverTheWire) {
    frame::ReadList(connection, pedweb::methods::GetPedidoWeb, {"T"}, records);
    ASSERT_GT(records.recordCount(), 0);
    // The process id makes the name differ between runs, so a value left by an earlier one is not
    // mistaken for this write.
    std::string newName = "Loja " + std::to_string(::getpid());
    records.edit();
    records.fieldByName("DSWEBSERVICE").setValue(newName);
    records.post();
    frame::WriteChanges(connection, records, pedweb::methods::SetPedidoWeb);
    EXPECT_EQ(records.changeCount(), 0);

    frame::ReadList(other, pedweb::methods::GetPedidoWeb, {"T"}, otherRecords);
    EXPECT_EQ(otherRecords.fieldByName("DSWEBSERVICE").asString(), newName);
    EXPECT_EQ(frontEnd.busyShown, 0);
}

TEST_F(WireProtocolTest, RefusedWriteLeavesNoPendingChange) {
    frame::ReadList(connection, pedweb::methods::GetPedidoWeb, {"T"}, records);
    frame::ReadList(other, pedweb::methods::GetPedidoWeb, {"T"}, otherRecords);
    // Someone else changes the record first.
    otherRecords.edit();
    otherRecords.fieldByName("DSWEBSERVICEURL").setValue("https://outro.exemplo.com.br");
    otherRecords.post();
    frame::WriteChanges(other, otherRecords, pedweb::methods::SetPedidoWeb);

    // Taken from this data set's own copy, read before the other connection wrote, so it is the
    // old address and not the one just stored. The refusal has to bring back exactly this value.
    std::string before = records.fieldByName("DSWEBSERVICEURL").asString();
    records.edit();
    records.fieldByName("DSWEBSERVICEURL").setValue("https://meu.exemplo.com.br");
    records.post();
    EXPECT_THROW(frame::WriteChanges(connection, records, pedweb::methods::SetPedidoWeb), UserError);
    EXPECT_EQ(records.changeCount(), 0);
    EXPECT_EQ(records.fieldByName("DSWEBSERVICEURL").asString(), before);
    EXPECT_EQ(frontEnd.busyShown, 0);
}

TEST_F(WireProtocolTest, FailedReadLeavesTheDataSetAsItWas) {
    frame::ReadList(connection, pedweb::methods::GetPedidoWeb, {"T"}, records);
    int count = records.recordCount();
    // A text holding a NUL character: the server refuses the call.
    const std::string withNul("T\0", 2);
    EXPECT_THROW(frame::ReadList(connection, pedweb::methods::GetPedidoWeb, {withNul}, records),
                 UserError);
    // The rows of the earlier successful read must survive, so a failed read may not empty the
    // data set first.
    EXPECT_EQ(records.recordCount(), count);
    EXPECT_EQ(frontEnd.busyShown, 0);
}

}  // namespace
