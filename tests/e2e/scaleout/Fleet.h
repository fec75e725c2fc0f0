#pragma once
// Several pedweb-server processes over one store, and HAProxy in front of
// them with the deployment's own configuration (deploy/haproxy.cfg).
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DriverSession.h"
#include "adapters/http/RpcClient.h"

namespace pedweb::e2e {

// A key file for servers started without --init.
std::filesystem::path writeKeyFile(const std::filesystem::path& dir);

// pedweb-server on an ephemeral loopback port over a given store.
class ServerProcess {
  public:
    // Starts the server and waits until it listens (throws with what it
    // wrote when it stops first).
    ServerProcess(const std::string& databaseUrl, const std::filesystem::path& keyFile,
                  int threads = 8);
    ~ServerProcess();
    int port() const { return port_; }
    pid_t pid() const { return process_->pid(); }
    void kill9();  // killed at once, as a crash would

  private:
    std::unique_ptr<Process> process_;
    int port_ = 0;
};

// HAProxy on a free loopback port, balancing over the given server ports.
class Balancer {
  public:
    Balancer(const std::vector<int>& serverPorts, const std::filesystem::path& dir);
    ~Balancer();
    int port() const { return port_; }

  private:
    std::unique_ptr<Process> process_;
    int port_ = 0;
};

// A client of the application server at a port on loopback.
http::RpcClientOptions clientAt(int port);

}  // namespace pedweb::e2e
