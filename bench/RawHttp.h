#pragma once
// A bare HTTP/1.1 client for the benchmarks: one keep-alive connection to a
// loopback port, a POST at a time, the reply's body counted (and kept only
// when asked) and the times of its first and last byte taken, so that the
// server's own cost is seen without any client-side decoding.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pedweb::bench {

struct RawReply {
    int status = 0;            // 0: the connection failed or the reply was cut
    std::size_t bytes = 0;     // of the body
    double firstByteMs = 0;    // from the request's send to the reply's first byte
    double lastByteMs = 0;     // ... to its last byte
    std::string body;          // when asked for
    bool reconnected = false;  // the idle connection had been closed by the server
};

class RawHttpConnection {
  public:
    explicit RawHttpConnection(int port,
                               std::vector<std::pair<std::string, std::string>> headers = {});
    ~RawHttpConnection();
    RawHttpConnection(const RawHttpConnection&) = delete;
    RawHttpConnection& operator=(const RawHttpConnection&) = delete;

    RawReply post(const std::string& path, const std::string& body, bool keepBody = false);

  private:
    bool connect();
    void close();
    // Reads the reply; false when the connection ended before any of it.
    bool readReply(RawReply& reply, bool keepBody, std::chrono::steady_clock::time_point sent);
    bool fill();  // more bytes into buffer_; false at end or error

    int port_;
    std::vector<std::pair<std::string, std::string>> headers_;
    int fd_ = -1;
    std::string buffer_;
    std::size_t at_ = 0;
    bool gotFirst_ = false;
    std::chrono::steady_clock::time_point first_;
};

// The JSON-RPC request of a method with text arguments.
std::string rpcRequest(const std::string& method, const std::vector<std::string>& params);

// The headers every call carries (content type and the server object).
std::vector<std::pair<std::string, std::string>> rpcHeaders();

}  // namespace pedweb::bench
