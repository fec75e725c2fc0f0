#include "RequestLog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "PacketQuery.h"

namespace pedweb::server {
namespace {

constexpr std::size_t kMaxText = 40;
constexpr std::size_t kMaxName = 40;      // peers, methods, ids, field names
constexpr std::size_t kMaxPending = 10000;  // lines queued before callers wait

// Control characters from the wire must not break or forge log lines.
std::string clean(std::string text) {
    for (auto& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

std::string shortName(std::string_view text) {
    return clean(utf8Length(text) > kMaxName ? utf8Truncate(text, kMaxName) + "…"
                                             : std::string(text));
}

std::string shortValue(const data::Value& value) {
    if (data::isNull(value)) return "null";
    if (const auto* text = std::get_if<std::string>(&value)) {
        return "\"" +
               clean(utf8Length(*text) > kMaxText ? utf8Truncate(*text, kMaxText) + "…" : *text) +
               "\"";
    }
    return data::valueToString(value);
}

void appendNamed(std::string& out, const data::NamedValues& values) {
    out += '{';
    bool first = true;
    for (const auto& [name, value] : values) {
        if (!first) out += ',';
        first = false;
        out += shortName(name) + ':' + (RequestLog::isSecretField(name) ? "***" : shortValue(value));
    }
    out += '}';
}

}  // namespace

bool RequestLog::isSecretField(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("SENHA") != std::string::npos || upper.find("SECRET") != std::string::npos ||
           upper.find("PASSWORD") != std::string::npos;
}

std::string RequestLog::describeParams(const Params& params) {
    std::string out = "[";
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i) out += ',';
        if (const auto* value = std::get_if<data::Value>(&params[i])) {
            out += shortValue(*value);
            continue;
        }
        const auto& delta = std::get<data::Delta>(params[i]);
        out += "delta(" + std::to_string(delta.changes.size()) + "):";
        for (const auto& change : delta.changes) {
            out += change.op == data::ChangeOp::Insert   ? " insert"
                   : change.op == data::ChangeOp::Update ? " update"
                                                         : " delete";
            if (!change.oldValues.empty()) {
                out += " old";
                appendNamed(out, change.oldValues);
            }
            if (!change.newValues.empty()) {
                out += " new";
                appendNamed(out, change.newValues);
            }
        }
    }
    return out + "]";
}

std::string RequestLog::format(const LogEntry& e) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1fms", e.milliseconds);
    std::string params = e.params;
    std::string line = data::DateTime::now().toIso() + ' ' +
                       (e.peer.empty() ? "-" : shortName(e.peer)) + ' ' +
                       (e.method.empty() ? "-" : shortName(e.method)) +
                       " id=" + (e.id.empty() ? "-" : shortName(e.id)) + ' ';
    std::string tail = ' ' + (e.code ? "erro " + std::to_string(e.code) : std::string("ok")) +
                       ' ' + time;
    if (!e.detail.empty())
        tail += " (" + clean(utf8Length(e.detail) > 200 ? utf8Truncate(e.detail, 200) + "…"
                                                        : e.detail) + ')';
    // The arguments give way first: the outcome always fits.
    const std::size_t room = kMaxLine > line.size() + tail.size() + 16
                                 ? kMaxLine - line.size() - tail.size() - 16
                                 : 0;
    if (params.size() > room) {
        // Cut at a character boundary, and say how much was left out.
        std::size_t keep = room;
        while (keep > 0 && (static_cast<unsigned char>(params[keep]) & 0xC0) == 0x80) --keep;
        params = params.substr(0, keep) + "…(+" + std::to_string(params.size() - keep) + " bytes)";
    }
    return line + params + tail;
}

RequestLog::RequestLog(std::ostream* out) : out_(out) {
    if (out_) writer_ = std::thread([this] { write(); });
}

RequestLog::~RequestLog() {
    if (!out_) return;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_all();
    writer_.join();
}

void RequestLog::record(const LogEntry& e) {
    if (!out_) return;
    std::string line = format(e);
    line += '\n';
    std::unique_lock lock(mutex_);
    // Nothing is dropped: past the bound, callers wait for the writer.
    written_.wait(lock, [&] { return lines_.size() < kMaxPending || closing_; });
    lines_.push_back(std::move(line));
    if (lines_.size() == 1) queued_.notify_one();
}

void RequestLog::flush() {
    if (!out_) return;
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return lines_.empty() && inFlight_ == 0; });
}

void RequestLog::write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return !lines_.empty() || closing_; });
        if (lines_.empty()) return;
        std::deque<std::string> batch;
        batch.swap(lines_);
        inFlight_ = batch.size();
        written_.notify_all();
        lock.unlock();
        for (const auto& line : batch) out_->write(line.data(), static_cast<std::streamsize>(line.size()));
        out_->flush();
        lock.lock();
        inFlight_ = 0;
        written_.notify_all();
    }
}

}  // namespace pedweb::server
