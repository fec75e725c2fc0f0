// The read and write protocols over a scripted transport.
#include <gtest/gtest.h>

#include <deque>

#include "FakeHost.h"
#include "data/Errors.h"
#include "frame/RemoteProtocol.h"

using namespace pedweb;

namespace {

class ScriptedTransport : public host::RemoteTransport {
public:
    explicit ScriptedTransport(std::deque<host::ServerReply>& replies, std::vector<std::string>& calls)
        : replies_(replies), calls_(calls) {}
    // A reply coded kUnanswered stands for a call that got no answer: its
    // message is the silence.
    static constexpr int kUnanswered = -1;
    host::ServerReply call(const std::string& method,
                           const std::vector<host::RemoteArg>& args) override {
        calls_.push_back(method);
        if (replies_.empty()) throw UserError("sem resposta");
        auto r = replies_.front();
        replies_.pop_front();
        if (r.code == kUnanswered)
            throw host::UnansweredCall(r.message, std::holds_alternative<data::Delta>(args.at(0)));
        return r;
    }

private:
    std::deque<host::ServerReply>& replies_;
    std::vector<std::string>& calls_;
};

host::ServerReply packetReply(std::vector<std::vector<data::Value>> rows) {
    host::ServerReply r;
    r.ok = true;
    r.packet = data::DataPacket{{{"CDCLIENTE", data::FieldType::Text, 6}}, std::move(rows)};
    return r;
}

host::ServerReply refusal(const std::string& text) {
    host::ServerReply r;
    r.code = -32010;
    r.message = text;
    return r;
}

class RemoteProtocolTest : public ::testing::Test {
protected:
    RemoteProtocolTest() {
        services.transportFactory = [this](const host::ConnectionTarget&) {
            return std::make_unique<ScriptedTransport>(replies, calls);
        };
        connection.Host = services.serverHost();
        connection.Port = services.serverPort();
        connection.open(services);
        replies.push_back(packetReply({{"000001"}, {"000002"}}));
        frame::ReadList(connection, methods::GetCliePedWeb, {"0001", "T"}, ds);
        frontEnd.events.clear();
    }

    test::FakeHost services;
    test::FakeFrontEnd& frontEnd = services.front;
    host::TServerConnection connection;
    std::deque<host::ServerReply> replies;
    std::vector<std::string> calls;
    data::ClientDataSet ds{"cdsCliePedWeb", protocol::replies::kWebServiceClients};
};

TEST_F(RemoteProtocolTest, FailedReadLeavesTheDataSetAndHidesTheIndicator) {
    replies.push_back(refusal("Servidor indisponível."));
    EXPECT_THROW(frame::ReadList(connection, methods::GetCliePedWeb, {"0001", "T"}, ds), UserError);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(frontEnd.events, (std::vector<std::string>{"busy:6", "busy:off"}));
}

TEST_F(RemoteProtocolTest, ReadOfTwoListsKeepsTheFirstLoadWhenTheSecondFails) {
    data::ClientDataSet aux("cdsClieAux", protocol::replies::kSiteClients);
    replies.push_back(packetReply({{"000009"}}));
    replies.push_back(refusal("falhou"));
    {
        auto read = [&] {
            frame::ServerRead r(connection);
            r.load(methods::GetClieAux, {"0001"}, aux);
            r.load(methods::GetCliePedWeb, {"0001", "T"}, ds);
        };
        EXPECT_THROW(read(), UserError);
    }
    EXPECT_EQ(aux.recordCount(), 1);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(frontEnd.busyShown, 0);
}

TEST_F(RemoteProtocolTest, PostThatChangesNothingSendsNothing) {
    calls.clear();
    frame::WriteChanges(connection, ds, methods::SetClieWeb);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(frontEnd.events.empty());
}

TEST_F(RemoteProtocolTest, AcceptedWriteMergesAndRunsTheFollowUp) {
    ds.edit();
    ds.fieldByName("CDCLIENTE").setValue("000003");
    ds.post();
    replies.push_back({.ok = true});
    bool followed = false;
    frame::WriteChanges(connection, ds, methods::SetClieWeb, [&] { followed = true; });
    EXPECT_TRUE(followed);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.fieldByName("CDCLIENTE").asString(), "000003");
    EXPECT_EQ(frontEnd.events, (std::vector<std::string>{"busy:1", "busy:off"}));
}

TEST_F(RemoteProtocolTest, RefusedWriteCancelsThePendingChangesAndSkipsTheFollowUp) {
    ds.deleteRecord();
    replies.push_back(refusal("O cliente 000001 foi alterado por outro usuário."));
    bool followed = false;
    try {
        frame::WriteChanges(connection, ds, methods::SetClieWeb, [&] { followed = true; });
        FAIL() << "accepted";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "O cliente 000001 foi alterado por outro usuário.");
    }
    EXPECT_FALSE(followed);
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(frontEnd.busyShown, 0);
}

TEST_F(RemoteProtocolTest, UnreachableServerIsAUserErrorAndTheIndicatorHides) {
    ds.edit();
    ds.fieldByName("CDCLIENTE").setValue("000004");
    ds.post();
    EXPECT_THROW(frame::WriteChanges(connection, ds, methods::SetClieWeb), UserError);  // no reply left
    EXPECT_EQ(frontEnd.busyShown, 0);
    EXPECT_EQ(ds.fieldByName("CDCLIENTE").asString(), "000001");
}

// A change that got no answer is read again by the data set's last load, the
// cursor back on its row: the screen shows what the server holds, and the
// user is told so, or that the new read failed as well.
TEST_F(RemoteProtocolTest, UnansweredChangeIsReadAgainByTheLastLoad) {
    const std::string silence = "O servidor de aplicação em http://h:1 não respondeu em 2 s.";
    host::ServerReply unanswered{.code = ScriptedTransport::kUnanswered, .message = silence};
    const struct {
        const char* name;
        std::vector<host::ServerReply> afterWrite;  // the new read's reply, if any
        std::string shown;                          // the second row's code afterwards
        const char* told;
    } cases[] = {
        {"the server applied it", {packetReply({{"000001"}, {"000005"}})}, "000005",
         "a tela mostra o que o servidor tem agora"},
        {"the server did not", {packetReply({{"000001"}, {"000002"}})}, "000002",
         "a tela mostra o que o servidor tem agora"},
        {"the new read failed too", {unanswered}, "000002", "o registro não pôde ser lido de novo"},
    };
    for (const auto& c : cases) {
        ds.moveTo(1);
        ds.edit();
        ds.fieldByName("CDCLIENTE").setValue("000005");
        ds.post();
        calls.clear();
        replies.push_back(unanswered);
        for (const auto& r : c.afterWrite) replies.push_back(r);
        bool followed = false;
        try {
            frame::WriteChanges(connection, ds, methods::SetClieWeb, [&] { followed = true; });
            ADD_FAILURE() << c.name << ": answered";
        } catch (const UserError& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.find(silence), 0u) << c.name << ": " << text;
            EXPECT_NE(text.find("pode ou não ter sido gravada"), std::string::npos) << text;
            EXPECT_NE(text.find(c.told), std::string::npos) << c.name << ": " << text;
        }
        EXPECT_FALSE(followed) << c.name;
        EXPECT_EQ(calls, (std::vector<std::string>{"SetClieWeb", "GetCliePedWeb"})) << c.name;
        EXPECT_EQ(ds.changeCount(), 0) << c.name;
        EXPECT_EQ(ds.recNo(), 1) << c.name;
        EXPECT_EQ(ds.fieldByName("CDCLIENTE").asString(), c.shown) << c.name;
        EXPECT_EQ(frontEnd.busyShown, 0) << c.name;
        ds.loadPacket(packetReply({{"000001"}, {"000002"}}).packet.value());
    }

    // A data set never loaded on this connection has nothing to read again.
    data::ClientDataSet fresh("cdsNunca");
    fresh.addField({.name = "CDCLIENTE", .size = 6});
    fresh.createDataSet();
    fresh.append();
    fresh.fieldByName("CDCLIENTE").setValue("000007");
    fresh.post();
    calls.clear();
    replies.push_back(unanswered);
    EXPECT_THROW(frame::WriteChanges(connection, fresh, methods::SetClieWeb), host::UnansweredCall);
    EXPECT_EQ(calls, std::vector<std::string>{"SetClieWeb"});
    EXPECT_EQ(fresh.recordCount(), 0);
}

// A call that does not fit its method's declaration is refused before it
// is sent: the wrong count, a text where a delta goes, a delta where a text goes.
TEST_F(RemoteProtocolTest, CallOutOfItsDeclarationIsRefusedBeforeItIsSent) {
    calls.clear();
    const data::Delta delta;
    struct Case {
        const protocol::Method& method;
        std::vector<host::RemoteArg> args;
    };
    const Case cases[] = {{methods::GetCliePedWeb, {"0001"}},
                          {methods::GetCliePedWeb, {"0001", "T", "X"}},
                          {methods::SetClieWeb, {"0001"}},
                          {methods::GetCliePedWeb, {delta, "T"}}};
    for (const Case& c : cases) {
        EXPECT_THROW(frame::ReadList(connection, c.method, c.args, ds), frame::CallOutOfDeclaration)
            << c.method.name;
        EXPECT_THROW(frame::RunCommand(connection, c.method, c.args, false),
                     frame::CallOutOfDeclaration)
            << c.method.name;
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(frontEnd.busyShown, 0);
    // A null text is a text.
    replies.push_back(packetReply({{"000009"}}));
    frame::ReadList(connection, methods::GetCliePedWeb, {"0001", data::Value{}}, ds);
    EXPECT_EQ(calls, std::vector<std::string>{"GetCliePedWeb"});
}

// A read goes only into a data set made from its method's reply: one made
// by hand, from another reply, or from an equal copy of the right one is a
// fault of the screen, found before the call is sent.
TEST_F(RemoteProtocolTest, ReadIntoADataSetOfAnotherLayoutIsRefusedBeforeItIsSent) {
    calls.clear();
    data::ClientDataSet byHand("cdsCliePedWeb");
    byHand.addField({.name = "CDCLIENTE", .size = 21});
    data::ClientDataSet otherReply("cdsClieAux", protocol::replies::kSiteClients);
    const std::vector<protocol::Column> copy(std::begin(protocol::replies::kWebServiceClients),
                                             std::end(protocol::replies::kWebServiceClients));
    data::ClientDataSet equalCopy("cdsCliePedWeb", copy);
    for (data::ClientDataSet* target : {&byHand, &otherReply, &equalCopy}) {
        EXPECT_THROW(frame::ReadList(connection, methods::GetCliePedWeb, {"0001", "T"}, *target),
                     frame::CallOutOfDeclaration)
            << target->name();
        EXPECT_FALSE(target->active());
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(frontEnd.busyShown, 0);
    // A validation copy that takes some of the reply's columns is of the reply.
    data::ClientDataSet validation("cdsVdCliePedWeb", protocol::replies::kWebServiceClients,
                                   {.only = {"CDCLIENTE"}});
    replies.push_back(packetReply({{"000009"}}));
    frame::ReadList(connection, methods::GetCliePedWeb, {"0001", "000009"}, validation);
    EXPECT_EQ(validation.recordCount(), 1);
}

}  // namespace
