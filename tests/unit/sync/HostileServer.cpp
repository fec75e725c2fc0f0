/*
 * Listens on a loopback port and runs a caller's script on a thread of its own for each accepted
 * connection. The constructor opens the listener and starts the accept thread; the destructor
 * raises stopping_, which that thread polls for and each script is handed, then joins them all
 * before closing the listener. The static helpers read and write the socket a script receives, and
 * tricklingRelay builds a whole script that passes traffic to another local server.
 */
#include "HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pedweb::sync::testing {

using namespace std::chrono_literals;

HostileServer::HostileServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // sin_port is still zero, so the kernel picks a free port; getsockname then writes it back
    // into address for port_.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("a loja hostil não abriu uma porta");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer() {
    stopping_ = true;
    // The accept thread goes first: once it is joined nobody adds to handlers_, so the next loop
    // needs no lock. A script that ignores stopping would block here.
    acceptor_.join();
    for (auto& handler : handlers_) handler.join();
    ::close(listener_);
}

void HostileServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // Waiting in slices of 20 ms lets the loop notice stopping_ even if nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        // The lock covers both the count, read by other threads, and the handler list.
        std::lock_guard lock(mutex_);
        ++connections_;
        arrived_.notify_all();
        handlers_.emplace_back([this, socket] {
            script_(socket, stopping_);
            ::close(socket);
        });
    }
}

bool HostileServer::waitForConnection(std::chrono::seconds wait) {
    std::unique_lock lock(mutex_);
    // The predicate tests the count, so a connection that came before this call also satisfies it.
    return arrived_.wait_for(lock, wait, [this] { return connections_ > 0; });
}

int HostileServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

std::string HostileServer::readHead(int socket, const std::atomic<bool>& stopping) {
    std::string head;
    // The result may be cut short by a stop or a closed peer, and may hold bytes past the blank
    // line.
    while (!stopping && head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

bool HostileServer::sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL a peer that hung up would kill the test process with SIGPIPE. send
        // may take only part of the bytes, hence the loop.
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool HostileServer::trickle(int socket, std::string_view bytes, std::chrono::milliseconds gap,
                            const std::atomic<bool>& stopping, std::chrono::seconds giveUp) {
    const auto until = std::chrono::steady_clock::now() + giveUp;
    for (const char c : bytes) {
        // With a 50 ms gap, the default 20 s lets out about 400 bytes.
        if (stopping || std::chrono::steady_clock::now() > until) return false;
        if (::send(socket, &c, 1, MSG_NOSIGNAL) != 1) return false;
        std::this_thread::sleep_for(gap);
    }
    return true;
}

HostileServer::Script HostileServer::tricklingRelay(int backendPort, std::chrono::milliseconds gap) {
    return [backendPort, gap](int client, const std::atomic<bool>& stopping) {
        const int backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(backendPort));
        if (::connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(backend);
            return;
        }
        std::string pending;  // from the backend, not yet passed on
        auto next = std::chrono::steady_clock::now();
        const auto giveUp = next + 20s;
        bool open = true, backendOpen = true;
        while (open && !stopping && std::chrono::steady_clock::now() < giveUp) {
            // poll skips a negative descriptor, so a finished backend no longer wakes the loop
            // while pending drains.
            pollfd p[2] = {{client, POLLIN, 0}, {backendOpen ? backend : -1, POLLIN, 0}};
            ::poll(p, 2, 5);
            char buffer[16384];
            if (p[0].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0 || !sendAll(backend, {buffer, static_cast<std::size_t>(n)})) open = false;
            }
            if (p[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::recv(backend, buffer, sizeof buffer, 0);
                if (n > 0)
                    pending.append(buffer, static_cast<std::size_t>(n));
                else
                    backendOpen = false;
            }
            if (!backendOpen && pending.empty()) open = false;
            if (!pending.empty() && std::chrono::steady_clock::now() >= next) {
                if (::send(client, pending.data(), 1, MSG_NOSIGNAL) != 1) open = false;
                pending.erase(0, 1);
                // Counted from this send, so a delay is never made up with a burst.
                next = std::chrono::steady_clock::now() + gap;
            }
        }
        ::close(backend);
    };
}

}  // namespace pedweb::sync::testing
