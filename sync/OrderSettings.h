#pragma once
// How a web service receives orders (WSSINCPEDIDO): the shop statuses and
// the order status letter each gives, and the start: orders created on the
// shop before it are history and never imported.
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "adapters/sql/SqlConnection.h"

namespace pedweb::sync {

// Status letters of a received order (IDSITPEDIDO).
namespace letters {
inline constexpr char kToProcess = 'P';       // paid, for the host to take over
inline constexpr char kAwaitingPayment = 'A'; // the shop still waits for the payment
inline constexpr char kCancelled = 'C';
inline constexpr char kImported = 'I';        // taken over by the host
inline constexpr char kInvoiced = 'F';        // invoiced by the host
}  // namespace letters

class StatusMap {
  public:
    static StatusMap defaults();
    // "pending=A,on-hold=A,processing=P,..." with the letters P, A and C;
    // "*=X" for statuses not listed. Throws std::invalid_argument with the
    // user's text.
    static StatusMap parse(const std::string& text);
    char letterOf(const std::string& shopStatus) const;
    std::string text() const;

  private:
    std::map<std::string, char> letters_;
    char others_ = letters::kAwaitingPayment;
};

struct OrderSettings {
    StatusMap statuses = StatusMap::defaults();
    std::optional<std::time_t> start;  // none yet: the first run sets it
    bool customStatuses = false;
};

OrderSettings loadOrderSettings(sql::SqlConnection& db, const std::string& ws);
// Each in its own transaction.
void saveOrderStart(sql::SqlConnection& db, const std::string& ws, std::time_t start);
// "" goes back to the defaults.
void saveStatusMap(sql::SqlConnection& db, const std::string& ws, const std::string& text);

}  // namespace pedweb::sync
