/*
 * Takes a shared or exclusive hold on a store when constructed and keeps it until destroyed.
 * SQLite uses flock on a separate file, PostgreSQL an advisory lock on a dedicated connection.
 * Neither waits: a conflicting holder leads to an exception at once.
 */
#include "StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StoreSetup.h"

namespace pedweb::store {
namespace {

// Any fixed number, the same for every server and every pedweb-server
// command of the same database.
constexpr const char* kAdvisoryKey = "804613925";

std::string refusal(StoreLock::Use use, const std::string& url) {
    if (use == StoreLock::Use::Alone)
        return "o banco " + url +
               " está em uso por um servidor em serviço; pare todos os servidores desse banco "
               "antes de --rotate-key";
    return "o banco " + url +
           " está com uma troca de chave (--rotate-key) em andamento; inicie o servidor quando "
           "ela terminar, com a chave nova";
}

}  // namespace

std::string storeLockFile(const std::string& sqlitePath) {
    return sqlitePath + ".lock";
}

StoreLock::StoreLock(const std::string& url, Use use) {
    const std::string path = sql::sqlitePath(url);
    if (!path.empty()) {
        const std::string file = storeLockFile(path);
        // Nothing is written to the file; only its descriptor matters. O_CLOEXEC closes it when
        // another program is executed, which would otherwise keep the lock held.
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            throw StartRefused("não foi possível abrir " + file + ": " + std::strerror(errno));
        if (::flock(fd_, (use == Use::Alone ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            ::close(fd_);
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // by hand.
            fd_ = -1;
            throw StartRefused(refusal(use, url));
        }
        return;
    }
    holder_ = sql::openConnection(url);
    const std::string take = use == Use::Alone ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared";
    // CASE turns the boolean into 1 or 0, read below as a double.
    const data::Value got =
        holder_->scalar("SELECT CASE WHEN " + take + "(" + kAdvisoryKey + ") THEN 1 ELSE 0 END");
    if (data::isNull(got) || std::get<double>(got) != 1) throw StartRefused(refusal(use, url));
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the file lets the lock go
    // The connection's end lets the advisory lock go.
}

}  // namespace pedweb::store
