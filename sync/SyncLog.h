#pragma once
// The run log of a web service in the store: one row per run (start, end,
// counts, outcome) and one row per error with the object it concerns. Each
// entry is written in its own transaction, so it survives a later failure.
#include <ostream>
#include <string>
#include <vector>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::sync {

struct RunCounts {
    int productsSent = 0;
    int clientsSent = 0;
    int ordersPulled = 0;
    int errors = 0;
};

class SyncLog {
  public:
    // Starts a run row in state "E" (running), first closing as "F" any row
    // a run ended without closing. The caller holds the web service's lock.
    SyncLog(sql::SqlConnection& db, std::string ws);

    void error(const std::string& object, const std::string& text);
    // An entry that is not an error ("A"): something the run mended on its
    // own that the owner should know of. It does not fail the run.
    void notice(const std::string& object, const std::string& text);
    // Ends the run: "S" success or "F" failure, with a closing message. The
    // cutoff is the shop time from which the next run pulls orders, "" when
    // this run did not finish its pull.
    void finish(bool success, const std::string& message, const std::string& orderCutoff);

    RunCounts& counts() { return counts_; }
    int runNumber() const { return run_; }

  private:
    sql::SqlConnection& db_;
    std::string ws_;
    int run_ = 0;
    int errorNumber_ = 0;  // numbers errors and notices alike
    void write(const std::string& object, const std::string& text, const char* level);
    RunCounts counts_;
};

// The shop time from which orders are pulled: the cutoff of the web
// service's last run that finished its pull ("" when none did).
std::string lastOrderCutoff(sql::SqlConnection& db, const std::string& ws);

// Text of --status: the last run of each web service and its errors.
void writeStatus(sql::SqlConnection& db, std::ostream& out);

}  // namespace pedweb::sync
