#pragma once
// One line per call, as key=value fields for the journal and log tools:
// the request's id, who, which method, the outcome, the time taken and the
// arguments with every secret masked. Bodies are never logged whole.
#include <mutex>
#include <ostream>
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
    std::string requestId;  // shared by the calls of one HTTP request
};

class RequestLog {
  public:
    explicit RequestLog(std::ostream* out = nullptr) : out_(out) {}
    void record(const LogEntry& entry);
    bool enabled() const { return out_ != nullptr; }

    // Fields whose values never reach the log (passwords, consumer secrets).
    static bool isSecretField(std::string_view name);
    // The arguments in short form, secrets as "***", long texts cut.
    static std::string describeParams(const Params& params);
    // A new random id for a request (16 hexadecimal digits).
    static std::string newRequestId();
    // The line written for an entry (without its end of line).
    static std::string format(const LogEntry& entry, const std::string& when);

  private:
    std::ostream* out_;
    std::mutex mutex_;
};

}  // namespace pedweb::server
