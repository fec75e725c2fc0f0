#pragma once
// One line per call, as key=value fields for the journal and log tools:
// the request's id, who, which method, the outcome, the time taken and the
// arguments with every secret masked. Bodies are never logged whole, and
// no line grows past about kMaxLine bytes whatever the request held. Lines
// are formatted by the caller and written by one writer thread, so a call
// never waits for the log's stream; while calls keep coming the writer
// takes their lines in batches, a few milliseconds apart, instead of being
// woken for each.
#include <condition_variable>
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
    std::string requestId;  // shared by the calls of one HTTP request
    std::string caller;     // the name of the caller's token, when it has one
    // Bytes of the arguments' description past `params` that were counted,
    // not written out (the line never shows them).
    std::size_t paramsLeftOut = 0;
};

// The arguments' description up to a length, and how much more there was.
struct ParamsDescription {
    std::string text;
    std::size_t leftOut = 0;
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
    bool enabled() const { return out_ != nullptr; }

    // Fields whose values never reach the log (passwords, consumer secrets).
    static bool isSecretField(std::string_view name);
    // The arguments in short form, secrets as "***", long texts cut.
    static std::string describeParams(const Params& params);
    // The same text for a log line: written out while it is at most `most`
    // bytes long, the rest only counted (a delta of thousands of rows is
    // described in full nowhere, since its line is cut anyway).
    static ParamsDescription describeParams(const Params& params, std::size_t most);
    // A new random id for a request (16 hexadecimal digits).
    static std::string newRequestId();
    // The line written for an entry (without its end of line).
    static std::string format(const LogEntry& entry, const std::string& when);

  private:
    void write();

    std::ostream* out_;
    std::mutex mutex_;
    std::condition_variable queued_, written_;
    std::string pending_;  // whole lines, each with its end of line
    bool writing_ = false;   // a batch taken by the writer, not yet flushed
    bool sleeping_ = false;  // the writer waits for a first line
    int flushing_ = 0;       // callers waiting in flush()
    bool closing_ = false;
    std::thread writer_;
};

}  // namespace pedweb::server
