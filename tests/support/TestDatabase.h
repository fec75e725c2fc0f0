#pragma once
// The database a test suite runs on. The suites run once on SQLite and once
// more on PostgreSQL: ctest gives the second run PEDWEB_TEST_POSTGRES, the
// state folder of the throwaway cluster that tests/support/pg-cluster
// started, and every store the tests make is then a database of its own on
// that cluster.
#include <filesystem>
#include <string>

namespace pedweb::testing {

// True when this run is the PostgreSQL one.
bool onPostgres();
// "sqlite" or "postgresql", for messages and test names.
std::string databaseKind();

// The throwaway cluster of a PostgreSQL run.
struct TestCluster {
    std::string server;  // postgresql://user@socket:port, without a database
    std::string socketDir;
    int port = 0;
    std::string binDir;   // where pg_ctl is
    std::string dataDir;  // the cluster's data folder
    // URL of one database on the cluster.
    std::string url(const std::string& database) const { return server + "/" + database; }
};
const TestCluster& testCluster();  // throws outside a PostgreSQL run

// A fresh, empty store: on SQLite the given file (removed before and after),
// on PostgreSQL a new database, dropped afterwards.
class ScratchDatabase {
  public:
    explicit ScratchDatabase(std::filesystem::path sqliteFile);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& url() const { return url_; }

  private:
    std::filesystem::path file_;
    std::string name_, url_;
};

// Runs a command on the cluster's maintenance database.
void execOnCluster(const std::string& sql);

// Runs a cluster command (pg_ctl) as the user the cluster belongs to;
// returns its exit status.
int runPgCtl(const std::string& arguments);

}  // namespace pedweb::testing
