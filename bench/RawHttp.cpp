#include "RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "protocol/RemoteObject.h"

namespace pedweb::bench {
namespace {

double msSince(std::chrono::steady_clock::time_point from,
               std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

RawHttpConnection::RawHttpConnection(int port,
                                     std::vector<std::pair<std::string, std::string>> headers)
    : port_(port), headers_(std::move(headers)) {}

RawHttpConnection::~RawHttpConnection() {
    close();
}

bool RawHttpConnection::connect() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval timeout{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    buffer_.clear();
    at_ = 0;
    return true;
}

void RawHttpConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RawHttpConnection::fill() {
    if (at_ > 0 && at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            if (!gotFirst_) {
                gotFirst_ = true;
                first_ = std::chrono::steady_clock::now();
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

RawReply RawHttpConnection::post(const std::string& path, const std::string& body, bool keepBody) {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers_) request += name + ": " + value + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (int attempt = 0; attempt < 2; ++attempt) {
        RawReply reply;
        const bool reused = fd_ >= 0;
        if (!reused && !connect()) return reply;
        const auto sent = std::chrono::steady_clock::now();
        gotFirst_ = false;
        std::size_t off = 0;
        bool ok = true;
        while (off < request.size()) {
            const ssize_t n = ::send(fd_, request.data() + off, request.size() - off, MSG_NOSIGNAL);
            if (n <= 0) {
                ok = false;
                break;
            }
            off += static_cast<std::size_t>(n);
        }
        if (ok && readReply(reply, keepBody, sent)) return reply;
        const bool nothing = !gotFirst_;
        close();
        // A keep-alive connection the server had already closed: once more on a new one.
        if (!(reused && nothing)) return reply;
        reply.reconnected = true;
        if (attempt == 1) return reply;
    }
    return {};
}

bool RawHttpConnection::readReply(RawReply& reply, bool keepBody,
                                  std::chrono::steady_clock::time_point sent) {
    // Head.
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n", at_)) == std::string::npos)
        if (!fill()) return false;
    const std::string head = buffer_.substr(at_, headEnd - at_);
    at_ = headEnd + 4;
    reply.status = std::atoi(head.c_str() + head.find(' ') + 1);
    long long length = -1;
    bool chunked = false, closeAfter = false;
    std::size_t lineStart = head.find("\r\n");
    while (lineStart != std::string::npos) {
        lineStart += 2;
        const std::size_t lineEnd = head.find("\r\n", lineStart);
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            const std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (strcasecmp(name.c_str(), "Content-Length") == 0) length = std::atoll(value.c_str());
            if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0 &&
                strcasestr(value.c_str(), "chunked"))
                chunked = true;
            if (strcasecmp(name.c_str(), "Connection") == 0 && strcasestr(value.c_str(), "close"))
                closeAfter = true;
        }
        lineStart = lineEnd;
    }
    auto take = [&](std::size_t n) -> bool {  // n body bytes
        while (n > 0) {
            if (at_ == buffer_.size() && !fill()) return false;
            const std::size_t part = std::min(n, buffer_.size() - at_);
            if (keepBody) reply.body.append(buffer_, at_, part);
            reply.bytes += part;
            at_ += part;
            n -= part;
        }
        return true;
    };
    auto line = [&](std::string& out) -> bool {
        std::size_t end;
        while ((end = buffer_.find("\r\n", at_)) == std::string::npos)
            if (!fill()) return false;
        out = buffer_.substr(at_, end - at_);
        at_ = end + 2;
        return true;
    };
    bool complete = true;
    if (chunked) {
        for (;;) {
            std::string size;
            if (!line(size)) return false;
            const std::size_t n = std::strtoull(size.c_str(), nullptr, 16);
            if (n == 0) {
                std::string trailer;
                do {
                    if (!line(trailer)) return false;
                } while (!trailer.empty());
                break;
            }
            std::string crlf;
            if (!take(n) || !line(crlf)) return false;
        }
    } else if (length >= 0) {
        if (!take(static_cast<std::size_t>(length))) return false;
    } else {
        while (fill()) take(buffer_.size() - at_);
        closeAfter = true;
    }
    const auto last = std::chrono::steady_clock::now();
    reply.firstByteMs = msSince(sent, first_);
    reply.lastByteMs = msSince(sent, last);
    if (closeAfter) close();
    return complete;
}

std::string rpcRequest(const std::string& method, const std::vector<std::string>& params) {
    std::string body = R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":[)";
    for (std::size_t i = 0; i < params.size(); ++i) body += (i ? ",\"" : "\"") + params[i] + "\"";
    return body + "]}";
}

std::vector<std::pair<std::string, std::string>> rpcHeaders() {
    return {{"Content-Type", "application/json; charset=utf-8"},
            {"X-Server-Name", std::string(protocol::kServerName)},
            {"X-Server-GUID", std::string(protocol::kServerGuid)}};
}

}  // namespace pedweb::bench
