#include "TestDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::testing {
namespace {

std::string stateDir() {
    const char* dir = std::getenv("PEDWEB_TEST_POSTGRES");
    return dir ? dir : "";
}

std::string readLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line))
        throw std::runtime_error("test cluster not running (no " + file.string() + ")");
    return line;
}

void removeSqliteFiles(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix, ec);
}

}  // namespace

bool onPostgres() {
    return !stateDir().empty();
}

std::string databaseKind() {
    return onPostgres() ? "postgresql" : "sqlite";
}

const TestCluster& testCluster() {
    static const TestCluster cluster = [] {
        const std::filesystem::path state = stateDir();
        if (state.empty()) throw std::runtime_error("not a PostgreSQL test run");
        TestCluster c;
        c.server = readLine(state / "server");
        c.socketDir = readLine(state / "socket");
        c.port = std::stoi(readLine(state / "port"));
        c.binDir = readLine(state / "bindir");
        c.dataDir = readLine(state / "data");
        return c;
    }();
    return cluster;
}

void execOnCluster(const std::string& sql) {
    sql::openConnection(testCluster().url("postgres"))->exec(sql);
}

int runPgCtl(const std::string& arguments) {
    const auto& c = testCluster();
    std::string command = "'" + c.binDir + "/pg_ctl' -D '" + c.dataDir + "' " + arguments;
    if (::geteuid() == 0) command = "runuser -u postgres -- " + command;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScratchDatabase::ScratchDatabase(std::filesystem::path sqliteFile) : file_(std::move(sqliteFile)) {
    if (!onPostgres()) {
        removeSqliteFiles(file_);
        url_ = "sqlite:" + file_.string();
        return;
    }
    static std::atomic<int> counter{0};
    static const unsigned salt = std::random_device{}() % 100000;
    name_ = "pedweb_" + std::to_string(::getpid()) + "_" + std::to_string(salt) + "_" +
            std::to_string(++counter);
    execOnCluster("CREATE DATABASE " + name_);
    url_ = testCluster().url(name_);
}

ScratchDatabase::~ScratchDatabase() {
    try {
        if (name_.empty())
            removeSqliteFiles(file_);
        else
            execOnCluster("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // The cluster goes away with the run.
    }
}

}  // namespace pedweb::testing
