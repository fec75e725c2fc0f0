#pragma once
// Raw HTTP over a loopback socket, for what no well-behaved client sends
// and for the plain requests of the suites that have no HTTP client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace pedweb::server::testing {

// The status line of a response ("" when none came).
inline std::string statusOf(const std::string& response) {
    return response.substr(0, response.find("\r\n"));
}

class RawConnection {
  public:
    // `from`: the local address to connect from (another loopback address
    // stands for another client).
    explicit RawConnection(int port, const char* from = nullptr)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    // False when the peer stopped taking bytes (closed or reset).
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Everything received until the peer closes, or nothing more comes for
    // `quiet`; `closed()` tells which.
    std::string readAll(std::chrono::milliseconds quiet = std::chrono::milliseconds(3000)) {
        return readUntil([](const std::string&) { return false; }, quiet);
    }

    // Reads until one whole response (header and Content-Length body, or
    // chunked body up to its last chunk) is in.
    std::string readResponse(std::chrono::milliseconds quiet = std::chrono::milliseconds(5000)) {
        return readUntil(
            [](const std::string& out) {
                const auto end = out.find("\r\n\r\n");
                if (end == std::string::npos) return false;
                const auto chunked = out.find("Transfer-Encoding: chunked");
                if (chunked != std::string::npos && chunked < end)
                    return out.size() >= end + 9 && out.compare(out.size() - 7, 7, "\r\n0\r\n\r\n") == 0;
                std::size_t length = 0;
                const auto at = out.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(out.substr(at + 16));
                return out.size() >= end + 4 + length;
            },
            quiet);
    }

    // Reads until the status line is in.
    std::string readStatusLine(std::chrono::milliseconds quiet = std::chrono::milliseconds(5000)) {
        const std::string out = readUntil(
            [](const std::string& bytes) { return bytes.find("\r\n") != std::string::npos; },
            quiet);
        return statusOf(out);
    }

    // What received until `done` holds of it, the peer closes, or nothing
    // more comes for `quiet`.
    template <class Done>
    std::string readUntil(Done done, std::chrono::milliseconds quiet) {
        std::string out;
        while (!done(out)) {
            pollfd readable{fd_, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(quiet.count())) != 1) break;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    bool closed() const { return closed_; }
    int fd() const { return fd_; }

  private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
};

inline std::size_t countResponses(const std::string& bytes) {
    std::size_t n = 0;
    for (auto at = bytes.find("HTTP/1."); at != std::string::npos; at = bytes.find("HTTP/1.", at + 1))
        ++n;
    return n;
}

}  // namespace pedweb::server::testing
