#pragma once
// One line per call: who, which method, the arguments with every secret
// masked, the outcome and the time taken. Bodies are never logged whole,
// and no line grows past kMaxLine bytes whatever the request held. Lines
// are formatted by the caller and written by one writer thread, so a call
// never waits for the log's stream.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <ostream>
#include <thread>
#include <string>
#include <string_view>

#include "MethodContext.h"

namespace pedweb::server {

struct LogEntry {
    std::string peer;
    std::string method;
    std::string id;
    std::string params;  // from describeParams
    int code = 0;        // 0 on success, else the JSON-RPC error code
    double milliseconds = 0;
    std::string detail;  // internal cause of an internal error, for the operator
};

class RequestLog {
  public:
    static constexpr std::size_t kMaxLine = 2048;

    explicit RequestLog(std::ostream* out = nullptr);
    ~RequestLog();  // writes what is still queued
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void record(const LogEntry& entry);
    // Returns once every line recorded so far is written and flushed.
    void flush();
    // The line as it is written, without its newline.
    static std::string format(const LogEntry& entry);
    bool enabled() const { return out_ != nullptr; }

    // Fields whose values never reach the log (passwords, consumer secrets).
    static bool isSecretField(std::string_view name);
    // The arguments in short form, secrets as "***", long texts cut.
    static std::string describeParams(const Params& params);

  private:
    void write();

    std::ostream* out_;
    std::mutex mutex_;
    std::condition_variable queued_, written_;
    std::deque<std::string> lines_;
    std::size_t inFlight_ = 0;  // taken by the writer, not yet flushed
    bool closing_ = false;
    std::thread writer_;
};

}  // namespace pedweb::server
