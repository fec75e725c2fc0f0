#pragma once
// The application server running inside the desktop host: on 127.0.0.1
// with an ephemeral port, over the per-user SQLite file that is also the
// host database, with demo data on first creation. Each run makes a random
// token that callers must send; the host is handed it in process.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "store/SecretBox.h"

namespace pedweb::server {

class AppServer;

struct EmbeddedServerOptions {
    std::filesystem::path database;  // created when missing
    // The secret key: `key` when given, else read from `keyFile`, which is
    // created (random key, mode 0600) when missing.
    std::optional<store::SecretBox::Key> key;
    std::filesystem::path keyFile;
    bool seedDemoData = true;
    std::string host = "127.0.0.1";
    int port = 0;  // 0: an ephemeral port
    std::size_t threads = 4;
    std::size_t maxBodyBytes = 64u << 20;
    std::ostream* log = nullptr;  // request log; none by default
};

class EmbeddedServer {
  public:
    // Starts serving before it returns; throws when the store or the port fails.
    explicit EmbeddedServer(EmbeddedServerOptions options);
    ~EmbeddedServer();  // stops and waits for the server thread
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // The bearer token this run accepts.
    const std::string& token() const { return token_; }
    // The store's URL ("sqlite:PATH"), for the host's own database connection.
    std::string databaseUrl() const;

  private:
    std::filesystem::path database_;
    std::string host_;
    std::string token_;
    int port_ = 0;
    std::unique_ptr<AppServer> server_;
    std::thread thread_;
};

}  // namespace pedweb::server
