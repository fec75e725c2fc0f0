#pragma once
// PED14001 driven through pedweb-host --driver: PED14000 open over a shared
// seeded server, and the automatic registration dialog open on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DriverSession.h"
#include "adapters/sql/SqlConnection.h"
#include "protocol/Methods.h"

namespace pedweb::e2e {

// The remote object's methods, as the tests name them.
namespace remote = protocol::methods;

class CadAutoTest : public ::testing::Test {
  public:
    // The first column of the first row of a query on the server's store.
    static std::int64_t count(const std::string& sql, const std::vector<data::Value>& params);

  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Opens PED14001 from PED14000 (the module entry, or the toolbar button).
    void openDialog();
    bool dialogOpen();

    // Requests on the dialog.
    json on(json request);
    void click(const std::string& control) { on({{"op", "click"}, {"control", control}}); }
    void type(const std::string& control, const std::string& text) {
        on({{"op", "type"}, {"control", control}, {"text", text}});
    }
    void clear(const std::string& control) { on({{"op", "clear"}, {"control", control}}); }
    void focus(const std::string& control) { on({{"op", "focus"}, {"control", control}}); }
    json inspect(const std::string& control) {
        return on({{"op", "inspect"}, {"control", control}})["control"];
    }
    std::string focused() { return driver->ok({{"op", "focused"}})["control"].get<std::string>(); }
    // A request that opens a dialog: returns the dialog's event.
    json openingDialog(json request);
    void answer(json answer);
    // Marks the keys in the pick list that the request opens.
    void pick(json request, std::vector<std::string> keys);

    // Confirms; returns the log of what happened.
    json confirm();
    static std::vector<json> calls(const json& log, const protocol::Method& method);
    static std::vector<std::string> messages(const json& log, const std::string& severity);

    static std::unique_ptr<TestServer> server;
    std::unique_ptr<DriverSession> driver;
};

}  // namespace pedweb::e2e
