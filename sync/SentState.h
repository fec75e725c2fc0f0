#pragma once
// What the connector last sent of each object to each web service: the
// object's id on the site and a hash of the payload, so that a change made
// anywhere is sent on the next run and nothing unchanged is.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::sync {

enum class ObjectKind : char { Product = 'P', Client = 'C' };

struct SentState {
    std::string externalId;  // id on the site, "" when not known yet
    std::string hash;        // of the payload last accepted by the site
    std::string partHash;    // of a part sent only when it changes (photos, password)
    // "E" sent, "T" a create was tried and its outcome is not known, "D" set
    // to draft after the object was detached from the web service.
    std::string situation;
    std::string stockHash;  // of the stock last sent, "" when none was
};

std::map<std::string, SentState> loadSentStates(sql::SqlConnection& db, const std::string& ws,
                                                ObjectKind kind);
// Inside the caller's transaction.
void saveSentState(sql::SqlConnection& db, const std::string& ws, ObjectKind kind,
                   const std::string& code, const SentState& state);

// Marks creates about to be sent as tried ("T"), in one transaction, so that
// a run killed before their answer looks them up instead of creating them
// again. undo() takes the marks back when the shop refused the request as a
// whole (credentials), which leaves the store as it was.
class TriedMarks {
  public:
    TriedMarks(sql::SqlConnection& db, std::string ws, ObjectKind kind,
               std::vector<std::string> codes);
    void undo();

  private:
    sql::SqlConnection& db_;
    std::string ws_;
    ObjectKind kind_;
    std::vector<std::string> codes_;
};

}  // namespace pedweb::sync
