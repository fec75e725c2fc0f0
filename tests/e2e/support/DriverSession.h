#pragma once
// pedweb-host --driver as the end-to-end tests drive it: requests out,
// replies and events in.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Process.h"
#include "TestDatabase.h"

namespace pedweb::e2e {

using json = nlohmann::json;

std::string binDir();  // where the built executables are
// A loopback port that nothing listens on: taken from the system, then let go.
int unusedLoopbackPort();

// The driver's front end the suite runs on: PEDWEB_E2E_FRONT_END, "headless"
// unless it says "qt".
std::string frontEnd();
bool onQt();
// A case that meets a known fault of the desktop's widgets is skipped there,
// with the fault named, until the desktop is fixed.
#define SKIP_ON_QT(reason) \
    do { \
        if (::pedweb::e2e::onQt()) GTEST_SKIP() << "desktop: " << (reason); \
    } while (0)

// A scratch folder removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// pedweb-server on an ephemeral loopback port over a fresh store of this
// run's database (SQLite or PostgreSQL), seeded with the demo data; the
// store is also what the tests give the host as its host database. It
// accepts one random token, kept in tokenFile().
class TestServer {
public:
    // `serveArgs` go to the serving server besides its store, key, tokens and
    // address (TLS, for instance).
    explicit TestServer(bool seedDemo = true, std::vector<std::string> serveArgs = {});
    ~TestServer();
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& token() const { return token_; }
    std::string tokenFile() const { return (dir_.path() / "tokens").string(); }
    const std::string& databaseUrl() const { return store_->url(); }
    const std::filesystem::path& dir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::unique_ptr<testing::ScratchDatabase> store_;
    std::unique_ptr<Process> process_;
    int port_ = 0;
    std::string token_;
};

class DriverSession {
public:
    // Extra arguments after --driver; a private data folder is always given.
    explicit DriverSession(std::vector<std::string> args = {});
    ~DriverSession();

    // Sends a request and returns its reply; events that arrive first are
    // kept in events(). Fails the test on a timeout.
    json request(json req);
    // Sends a request whose reply waits (a dialog or modal screen opens):
    // returns once the next event arrives.
    json requestUntilEvent(json req);
    // The reply of an earlier request sent with requestUntilEvent or send.
    json replyOf(int id);
    // Sends a request without waiting for anything, as a script that writes
    // its next line at once; returns its id for replyOf.
    int send(json req);
    json nextEvent();
    const std::vector<json>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    // Conveniences.
    json ok(json req);  // the reply, which must be ok
    json log();         // the log's events since the last call
    json dataset(const std::string& name, bool display = false);
    json inspect(const std::string& control);
    // Ends the host as a person quitting would and returns its exit status
    // (128 + the signal when it was killed by one, -1 when it did not end).
    int quit();

private:
    json readMessage();

    TempDir data_;
    std::unique_ptr<Process> process_;
    int nextId_ = 1;
    std::vector<json> events_;
    std::vector<json> replies_;
    bool quit_ = false;
};

// The log entries of one type.
std::vector<json> entriesOfType(const json& log, const std::string& type);

}  // namespace pedweb::e2e
