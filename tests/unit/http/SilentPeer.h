/*
 * Gives client tests a loopback server that accepts one connection, reads one HTTP request and
 * never completes a reply. The constructor has the socket listening before it starts the thread,
 * so port() can be used as soon as it returns. The thread serves the connection, and the
 * destructor stops and joins it; stop_ and listener_ are atomic because both sides use them.
 */
#pragma once
// A server that takes one call and never answers it whole: it holds the
// connection open (a hung server), reads the request and goes away (a
// server killed mid-call, its port closed with it), or begins the reply and
// goes away before its end.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace pedweb::testing {

class SilentPeer {
  public:
    enum class Behaviour { Hangs, DiesMidCall, CutsReply };

    explicit SilentPeer(Behaviour behaviour) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, which lets the kernel pick a free one; getsockname reads it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, behaviour] {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            // The whole request arrives before the peer goes silent.
            std::string request;
            char buffer[4096];
            // With the blank line at offset 100 and a length of 20, the request is whole at 100 +
            // 4 + 20 = 124 bytes. Without a length header it ends at the blank line.
            auto whole = [&request] {
                const auto end = request.find("\r\n\r\n");
                if (end == std::string::npos) return false;
                std::size_t length = 0;
                for (const char* name : {"Content-Length: ", "content-length: "}) {
                    const auto at = request.find(name);
                    if (at != std::string::npos && at < end)
                        length = std::stoul(request.substr(at + std::string(name).size()));
                }
                return request.size() >= end + 4 + length;
            };
            while (!whole()) {
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            if (behaviour == Behaviour::CutsReply) {
                const std::string begun =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    "Content-Length: 4096\r\n\r\n{\"jsonrpc\":\"2.0\",\"result\":";
                if (::write(connection, begun.data(), begun.size()) < 0) {}
            }
            // The listener closes before the connection, so a client that sees the call die finds
            // the port closed too.
            if (behaviour != Behaviour::Hangs) {
                ::close(listener_);
                listener_ = -1;
                ::close(connection);
                return;
            }
            while (!stop_) ::usleep(10000);
            ::close(connection);
        });
    }
    ~SilentPeer() {
        // Ends the Hangs loop, while the shutdown wakes an accept that no client reached. Closing
        // waits for the join, as the thread may still be using the listener.
        stop_ = true;
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    int port() const { return port_; }

  private:
    std::atomic<int> listener_{-1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pedweb::testing
