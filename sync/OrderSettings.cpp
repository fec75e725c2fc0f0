#include "OrderSettings.h"

#include <stdexcept>

#include "StoreRows.h"
#include "TimeZone.h"

namespace pedweb::sync {
namespace {

bool knownLetter(char c) {
    return c == letters::kToProcess || c == letters::kAwaitingPayment || c == letters::kCancelled;
}

void ensureRow(sql::SqlConnection& db, const std::string& ws) {
    if (data::isNull(db.scalar("SELECT NRSEQWEBSERVICE FROM WSSINCPEDIDO WHERE NRSEQWEBSERVICE = ?", {ws})))
        db.execute("INSERT INTO WSSINCPEDIDO (NRSEQWEBSERVICE) VALUES (?)", {ws});
}

}  // namespace

StatusMap StatusMap::defaults() {
    return parse("pending=A,on-hold=A,processing=P,completed=P,cancelled=C,refunded=C,failed=C");
}

StatusMap StatusMap::parse(const std::string& text) {
    StatusMap map;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string entry = text.substr(start, comma - start);
        start = comma + 1;
        while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
        if (entry.empty()) continue;
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 2 != entry.size() || !knownLetter(entry.back()))
            throw std::invalid_argument("situação mal escrita: \"" + entry +
                                        "\" (use situação=P, situação=A ou situação=C)");
        const std::string status = entry.substr(0, eq);
        if (status == "*")
            map.others_ = entry.back();
        else
            map.letters_[status] = entry.back();
    }
    if (map.letters_.empty()) throw std::invalid_argument("nenhuma situação da loja informada");
    return map;
}

char StatusMap::letterOf(const std::string& shopStatus) const {
    const auto found = letters_.find(shopStatus);
    return found == letters_.end() ? others_ : found->second;
}

std::string StatusMap::text() const {
    std::string out;
    for (const auto& [status, letter] : letters_) out += status + "=" + letter + ",";
    return out + "*=" + others_;
}

OrderSettings loadOrderSettings(sql::SqlConnection& db, const std::string& ws) {
    OrderSettings settings;
    sql::SqlTransaction tx(db, sql::SqlTransaction::Mode::Read);
    auto row = db.prepare("SELECT DTINICIOGMT, DSSITUACOES FROM WSSINCPEDIDO WHERE NRSEQWEBSERVICE = ?");
    row->bindAll({ws});
    if (row->step()) {
        if (const std::string start = textAt(*row, 0); !start.empty()) settings.start = instantOfGmt(start);
        if (const std::string map = textAt(*row, 1); !map.empty()) {
            settings.statuses = StatusMap::parse(map);
            settings.customStatuses = true;
        }
    }
    row.reset();
    tx.commit();
    return settings;
}

void saveOrderStart(sql::SqlConnection& db, const std::string& ws, std::time_t start) {
    sql::SqlTransaction tx(db);
    ensureRow(db, ws);
    db.execute("UPDATE WSSINCPEDIDO SET DTINICIOGMT = ? WHERE NRSEQWEBSERVICE = ?", {gmtText(start), ws});
    tx.commit();
}

void saveStatusMap(sql::SqlConnection& db, const std::string& ws, const std::string& text) {
    const std::string stored = text.empty() ? std::string() : StatusMap::parse(text).text();
    sql::SqlTransaction tx(db);
    ensureRow(db, ws);
    db.execute("UPDATE WSSINCPEDIDO SET DSSITUACOES = ? WHERE NRSEQWEBSERVICE = ?", {textOrNull(stored), ws});
    tx.commit();
}

}  // namespace pedweb::sync
