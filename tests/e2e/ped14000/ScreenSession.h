#pragma once
// PED14000 opened through the driver against a test server whose database
// is also the host database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DriverSession.h"
#include "protocol/Methods.h"

namespace pedweb::e2e {

// The remote object's methods, as the tests name them.
namespace remote = protocol::methods;

class ScreenSession {
  public:
    explicit ScreenSession(const TestServer& server) : ScreenSession(server, server.address()) {}
    // Through another address than the server's own (a relay), with more
    // of the host's options.
    ScreenSession(const TestServer& server, const std::string& address,
                  const std::vector<std::string>& more = {})
        : driver(hostArgs(server, address, more)) {
        driver.ok({{"op", "call"}, {"entry", "IniProc"}});
    }

    json click(const std::string& control) {
        return driver.ok({{"op", "click"}, {"control", control}});
    }
    json type(const std::string& control, const std::string& text) {
        return driver.ok({{"op", "type"}, {"control", control}, {"text", text}});
    }
    json clear(const std::string& control) {
        return driver.ok({{"op", "clear"}, {"control", control}});
    }
    json key(const std::string& control, const std::string& key) {
        return driver.ok({{"op", "key"}, {"control", control}, {"key", key}});
    }
    json select(const std::string& pages, const std::string& page) {
        return driver.ok({{"op", "select"}, {"control", pages}, {"page", page}});
    }
    json cell(const std::string& grid, int row, const std::string& column) {
        return driver.ok({{"op", "cell"}, {"control", grid}, {"row", row}, {"column", column}});
    }
    // Sends a request that asks a question, answers it; returns the question's event.
    json answer(json request, const std::string& button) {
        json ev = driver.requestUntilEvent(std::move(request));
        EXPECT_EQ(ev.value("kind", ""), "ask") << ev.dump();
        driver.ok({{"op", "dialog"}, {"button", button}});
        return ev;
    }
    json current(const std::string& dataSet) { return driver.dataset(dataSet)["current"]; }
    std::string focused() {
        json f = driver.ok({{"op", "focused"}})["control"];
        return f.is_string() ? f.get<std::string>() : std::string();
    }
    std::string activePage(const std::string& pages) {
        return driver.inspect(pages)["page"].get<std::string>();
    }
    bool enabled(const std::string& control) {
        return driver.inspect(control)["enabled"].get<bool>();
    }

    // The arguments of each call of a method in a log, in order.
    static std::vector<json> calls(const json& log, const protocol::Method& method) {
        std::vector<json> out;
        for (const auto& e : entriesOfType(log, "call"))
            if (e["method"] == method.name) out.push_back(e["args"]);
        return out;
    }
    // The names of methods, to compare with methods(log).
    static std::vector<std::string> named(std::initializer_list<protocol::Method> methods) {
        std::vector<std::string> out;
        for (const auto& m : methods) out.emplace_back(m.name);
        return out;
    }
    static std::vector<std::string> methods(const json& log) {
        std::vector<std::string> out;
        for (const auto& e : entriesOfType(log, "call")) out.push_back(e["method"]);
        return out;
    }
    static std::vector<std::string> messages(const json& log) {
        std::vector<std::string> out;
        for (const auto& e : entriesOfType(log, "message")) out.push_back(e["text"]);
        return out;
    }
    // The busy indicator is hidden at the end of the log.
    static bool busyHidden(const json& log) {
        auto busy = entriesOfType(log, "busy");
        return busy.empty() || !busy.back()["on"].get<bool>();
    }

    DriverSession driver;

  private:
    static std::vector<std::string> hostArgs(const TestServer& server, const std::string& address,
                                             const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--app-server", address, "--app-server-token-file",
                                         server.tokenFile(), "--host-db", server.databaseUrl()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

// One screen session on a server the whole suite shares, opened on the
// pages the suite names. A suite that needs more set-up once per suite
// defines its own SetUpTestSuite and calls this one first.
class SharedServerScreenTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    explicit SharedServerScreenTest(std::vector<std::pair<std::string, std::string>> pages = {})
        : s(*server) {
        for (const auto& [control, page] : pages) s.select(control, page);
    }

    static inline std::unique_ptr<TestServer> server;
    ScreenSession s;
};

// Registers a new web service from the form and leaves it current; the
// number as the screen pads it, to check it took.
inline std::string addWebService(ScreenSession& s, const std::string& number,
                                 const std::string& description) {
    s.click("sbtIncluir");
    s.type("dbeNRSEQWEBSERVICE", number);
    s.type("dbeDSWEBSERVICE", description);
    s.click("sbtConfirmar");
    const json padded = s.current("cdsPedidoWeb")["NRSEQWEBSERVICE"];
    return padded.is_string() ? padded.get<std::string>() : padded.dump();
}

}  // namespace pedweb::e2e
