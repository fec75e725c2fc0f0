/*
 * Takes, extends and gives up the run lock of one web service. tryAcquire picks the mechanism from
 * the connection's dialect, and the destructor and renew() make the same choice again, so a lock
 * is released the way it was taken. The PostgreSQL lock belongs to the session, so the connection
 * passed in must outlive the object. Otherwise a WSSINCTRAVA row carries an owner text, host and
 * process id, which decides who may extend, delete or take over the row.
 */
#include "RunLock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "StoreRows.h"

namespace pedweb::sync {
namespace {

// Advisory-lock keys: one class for the connector, one key per record.
constexpr int kLockClass = 14000;

// FNV-1a over the bytes, with the top bit cleared so that the key is a non-negative int. The key
// must come out alike on every server, which std::hash does not promise.
int lockKey(const std::string& ws) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : ws) hash = (hash ^ c) * 16777619u;
    return static_cast<int>(hash & 0x7fffffff);
}

std::string lockKeys(const std::string& ws) {
    return std::to_string(kLockClass) + ", " + std::to_string(lockKey(ws));
}

std::string hostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

std::string ownerText() { return hostName() + ":" + std::to_string(::getpid()); }

data::DateTime inSeconds(int seconds) {
    const std::time_t t = std::time(nullptr) + seconds;
    std::tm local{};
    localtime_r(&t, &local);
    return data::DateTime::fromCalendar(local);
}

// A lock row left by a process of this machine that is gone may be taken.
bool ownerGone(const std::string& owner) {
    // A process id means nothing on another host, so a row from elsewhere has to wait for its
    // lease to run out.
    const auto colon = owner.rfind(':');
    if (colon == std::string::npos || owner.substr(0, colon) != hostName()) return false;
    try {
        const pid_t pid = static_cast<pid_t>(std::stol(owner.substr(colon + 1)));
        // Signal 0 sends nothing and just asks whether the process exists. EPERM means it runs
        // under another user, so ESRCH alone counts as gone.
        return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::unique_ptr<RunLock> RunLock::tryAcquire(sql::SqlConnection& db, const std::string& ws,
                                             int leaseSeconds) {
    const std::string owner = ownerText();
    if (db.dialect() == "postgresql") {
        // Both keys are numbers computed here, never outside text.
        const data::Value got = db.scalar("SELECT CASE WHEN pg_try_advisory_lock(" + lockKeys(ws) +
                                          ") THEN 'S' ELSE 'N' END");
        if (data::valueToString(got) != "S") return nullptr;
        return std::unique_ptr<RunLock>(new RunLock(db, ws, owner, leaseSeconds));
    }
    sql::SqlTransaction tx(db);
    auto current = db.prepare("SELECT DSDONO, DTVALIDADE FROM WSSINCTRAVA WHERE NRSEQWEBSERVICE = ?");
    current->bind(1, ws);
    if (current->step()) {
        const std::string holder = textAt(*current, 0);
        const auto until = dateAt(*current, 1);
        // The read is closed before the row is deleted below, so holder and until are taken out of
        // it first.
        current.reset();
        // A row without a date counts as expired.
        const bool expired = !until || *until < data::DateTime::now();
        if (!expired && !ownerGone(holder)) return nullptr;
        db.execute("DELETE FROM WSSINCTRAVA WHERE NRSEQWEBSERVICE = ?", {ws});
    } else {
        current.reset();
    }
    db.execute("INSERT INTO WSSINCTRAVA (NRSEQWEBSERVICE, DSDONO, DTVALIDADE) VALUES (?, ?, ?)",
               {ws, owner, inSeconds(leaseSeconds)});
    tx.commit();
    return std::unique_ptr<RunLock>(new RunLock(db, ws, owner, leaseSeconds));
}

RunLock::RunLock(sql::SqlConnection& db, std::string ws, std::string owner, int leaseSeconds)
    : db_(db), ws_(std::move(ws)), owner_(std::move(owner)), leaseSeconds_(leaseSeconds) {}

RunLock::~RunLock() {
    try {
        if (db_.dialect() == "postgresql") {
            db_.scalar("SELECT CASE WHEN pg_advisory_unlock(" + lockKeys(ws_) + ") THEN 'S' END");
            return;
        }
        sql::SqlTransaction tx(db_);
        // The owner is part of the condition so that a row since taken over by another process
        // stays.
        db_.execute("DELETE FROM WSSINCTRAVA WHERE NRSEQWEBSERVICE = ? AND DSDONO = ?", {ws_, owner_});
        tx.commit();
    } catch (const std::exception&) {
        // The lease runs out by itself.
    }
}

void RunLock::renew() {
    if (db_.dialect() == "postgresql") return;
    sql::SqlTransaction tx(db_);
    db_.execute("UPDATE WSSINCTRAVA SET DTVALIDADE = ? WHERE NRSEQWEBSERVICE = ? AND DSDONO = ?",
                {inSeconds(leaseSeconds_), ws_, owner_});
    tx.commit();
}

}  // namespace pedweb::sync
