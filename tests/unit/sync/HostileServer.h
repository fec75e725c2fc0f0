#pragma once
// A listener on loopback that answers each connection with a script of its
// own, byte by byte if need be: the shop that misbehaves below HTTP (a
// trickled handshake, headers or body; an endless answer), which the fake
// shop, a real HTTP server, cannot be made to do.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pedweb::sync::testing {

class HostileServer {
  public:
    // Runs on a thread of its own for each connection; `stopping` turns
    // true when the server goes. The socket is closed after it returns.
    using Script = std::function<void(int socket, const std::atomic<bool>& stopping)>;

    explicit HostileServer(Script script);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int port() const { return port_; }
    // Waits (up to `wait`) until a connection has come; false if none did.
    bool waitForConnection(std::chrono::seconds wait);
    int connections() const;

    // Pieces for scripts. Reads a request's head (to its blank line).
    static std::string readHead(int socket, const std::atomic<bool>& stopping);
    // Sends the bytes one at a time, `gap` apart, for at most `giveUp`;
    // false once the peer is gone or the server stops.
    static bool trickle(int socket, std::string_view bytes, std::chrono::milliseconds gap,
                        const std::atomic<bool>& stopping,
                        std::chrono::seconds giveUp = std::chrono::seconds(20));
    // Sends the bytes at full speed; false once the peer is gone.
    static bool sendAll(int socket, std::string_view bytes);
    // A script that relays to a server on `backendPort` of this machine,
    // its answers one byte each `gap` (a TLS handshake trickled, say).
    static Script tricklingRelay(int backendPort, std::chrono::milliseconds gap);

  private:
    void acceptLoop();

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    int connections_ = 0;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

}  // namespace pedweb::sync::testing
