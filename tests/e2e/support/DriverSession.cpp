/*
 * Runs the programs under test as children: TestServer initialises a store and then serves it, and
 * DriverSession exchanges JSON messages with pedweb-host, one a line. A reply repeats the number
 * of its request, and an event is known by its "event" key. Whichever kind a caller is not waiting
 * for is set aside in replies_ or events_, where a later call finds it. These queues have no lock,
 * so a session is for one thread at a time. The scratch folders are declared before the processes
 * that use them and therefore outlive them.
 */
#include "DriverSession.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace pedweb::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string binDir() { return PEDWEB_BIN_DIR; }

int unusedLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("pedweb-e2e-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload with an error code reports a failure without throwing, because an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The store is made in the initialiser list because databaseUrl() reads it from the first lines
// on; dir_ is declared before it, so its folder exists by then.
TestServer::TestServer(bool seedDemo, std::vector<std::string> serveArgs)
    : store_(std::make_unique<testing::ScratchDatabase>(dir_.path() / "store.db")) {
    std::string key = (dir_.path() / "secret.key").string();
    std::vector<std::string> init = {"--db", databaseUrl(), "--secret-key-file", key, "--init"};
    if (seedDemo) init.push_back("--seed-demo");
    {
        Process p(binDir() + "/pedweb-server", init);
        // The initialising run must end with status 0 before the serving one opens the store. A
        // run that hangs fails here as well, since wait() then returns -1.
        if (p.wait(60s) != 0) throw std::runtime_error("pedweb-server --init failed");
    }
    token_ = std::to_string(std::random_device{}()) + std::to_string(std::random_device{}()) +
             std::to_string(std::random_device{}());
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server is started to read it.
        std::ofstream(tokenFile()) << token_ << "\n";
        fs::permissions(tokenFile(), fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }
    std::vector<std::string> serve = {"--db", databaseUrl(), "--secret-key-file", key, "--token-file",
                                      tokenFile(), "--listen", "127.0.0.1:0", "--quiet"};
    serve.insert(serve.end(), serveArgs.begin(), serveArgs.end());
    process_ = std::make_unique<Process>(binDir() + "/pedweb-server", serve);
    while (auto line = process_->readErrorLine(30s)) {
        auto colon = line->rfind(':');
        if (line->find("atendendo em") != std::string::npos && colon != std::string::npos) {
            port_ = std::stoi(line->substr(colon + 1));
            return;
        }
    }
    throw std::runtime_error("pedweb-server did not start");
}

TestServer::~TestServer() {
    // Stopped at once (it does not read its input), before its store goes.
    if (process_) process_->terminate();
    // Destroying the Process waits for the server to exit, and kills it if it takes too long, so
    // nothing is using the store when that is removed.
    process_.reset();
}

std::string frontEnd() {
    const char* chosen = std::getenv("PEDWEB_E2E_FRONT_END");
    // A variable that is set but empty counts as not set.
    return chosen && *chosen ? chosen : "headless";
}

bool onQt() { return frontEnd() == "qt"; }

DriverSession::DriverSession(std::vector<std::string> args) {
    std::vector<std::string> full = {"--driver", "--front-end", frontEnd(), "--data-dir",
                                     (data_.path() / "data").string()};
    full.insert(full.end(), args.begin(), args.end());
    // HOME points into the scratch folder, so whatever the host looks up through it stays within
    // this session.
    std::vector<std::string> env = {"HOME=" + data_.path().string()};
    // Without a display the widgets are drawn off screen.
    if (onQt() && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        env.push_back("QT_QPA_PLATFORM=offscreen");
    process_ = std::make_unique<Process>(binDir() + "/pedweb-host", full, env);
    // The ready event is taken here and so never shows up in events(); no request is sent before
    // it has come.
    json first = readMessage();
    if (first.value("event", "") != "ready") throw std::runtime_error("no ready line: " + first.dump());
}

DriverSession::~DriverSession() {
    // After quit() the input is closed and nothing more can be written. Otherwise the write may
    // throw because the host has already gone, which must not leave the destructor; process_ then
    // waits for the exit.
    if (quit_) return;
    try {
        send({{"op", "quit"}});
    } catch (...) {
    }
}

json DriverSession::readMessage() {
    auto line = process_->readLine(60s);
    if (!line) {
        std::string err;
        while (auto e = process_->readErrorLine(100ms)) err += *e + "\n";
        // The failure is recorded apart from the exception, so the test fails even if a caller
        // catches what is thrown.
        ADD_FAILURE() << "pedweb-host gave no line in time; stderr:\n" << err;
        throw std::runtime_error("driver timeout");
    }
    return json::parse(*line);
}

int DriverSession::send(json req) {
    int id = nextId_++;
    req["id"] = id;
    process_->writeLine(req.dump());
    return id;
}

json DriverSession::request(json req) {
    int id = send(std::move(req));
    return replyOf(id);
}

json DriverSession::replyOf(int id) {
    // Replies set aside are searched first, since they will not come through the pipe again. If
    // request 5 was left open and its reply came while 6 was awaited, replyOf(5) finds it here.
    for (auto it = replies_.begin(); it != replies_.end(); ++it)
        if ((*it)["id"] == id) {
            json r = *it;
            replies_.erase(it);
            return r;
        }
    for (;;) {
        json m = readMessage();
        if (m.contains("event")) {
            events_.push_back(m);
            continue;
        }
        if (m["id"] == id) return m;
        replies_.push_back(m);
    }
}

json DriverSession::requestUntilEvent(json req) {
    send(std::move(req));
    return nextEvent();
}

json DriverSession::nextEvent() {
    // Events set aside are handed out oldest first, before the pipe is read. One read straight
    // from the pipe goes to the caller without entering events_.
    if (!events_.empty()) {
        json e = events_.front();
        events_.erase(events_.begin());
        return e;
    }
    for (;;) {
        json m = readMessage();
        if (m.contains("event")) return m;
        replies_.push_back(m);
    }
}

json DriverSession::ok(json req) {
    json r = request(req);
    // A reply without "ok" counts as failed. The expectation does not stop the test, so the reply
    // is returned either way; the request is passed on as a copy because the message prints it.
    EXPECT_TRUE(r.value("ok", false)) << req.dump() << " -> " << r.dump();
    return r;
}

int DriverSession::quit() {
    // Set before sending, so the destructor does not ask a second time even when the write throws.
    quit_ = true;
    send({{"op", "quit"}});
    process_->closeInput();
    return process_->wait(std::chrono::seconds(60));
}

json DriverSession::log() { return ok({{"op", "log"}})["events"]; }

json DriverSession::dataset(const std::string& name, bool display) {
    return ok({{"op", "dataset"}, {"name", name}, {"display", display}})["dataset"];
}

json DriverSession::inspect(const std::string& control) {
    return ok({{"op", "inspect"}, {"control", control}})["control"];
}

std::vector<json> entriesOfType(const json& log, const std::string& type) {
    std::vector<json> out;
    for (const auto& e : log)
        if (e.value("type", "") == type) out.push_back(e);
    return out;
}

}  // namespace pedweb::e2e
