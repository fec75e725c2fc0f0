#include "RequestLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <utility>
#include <random>

#include "PacketQuery.h"
#include "data/Utf8.h"

namespace pedweb::server {
namespace {

constexpr std::size_t kMaxText = 40;
constexpr std::size_t kMaxName = 40;        // peers, methods, ids, field names
constexpr std::size_t kMaxCause = 200;
constexpr std::size_t kMaxPending = 4u << 20;  // bytes queued before callers wait
// While lines keep coming, the writer gathers them this long (or this much)
// before it writes, so a busy server wakes it per batch, not per call.
constexpr auto kGatherTime = std::chrono::milliseconds(5);
constexpr std::size_t kGatherBytes = 256u << 10;


// Control characters from the wire must not break or forge log lines.
std::string clean(std::string text) {
    for (auto& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

std::string shortName(std::string_view text, std::size_t most = kMaxName) {
    return data::utf8Length(text) > most ? data::truncateUtf8(text, most) + "…" : std::string(text);
}

// Cut at a character boundary, saying how much was left out.
std::string cutBytes(const std::string& text, std::size_t room) {
    if (text.size() <= room) return text;
    const std::string kept = data::clipUtf8(text, room);
    return kept + "…(+" + std::to_string(text.size() - kept.size()) + " bytes)";
}

std::string shortValue(const data::Value& value) {
    if (data::isNull(value)) return "null";
    if (const auto* text = std::get_if<std::string>(&value)) {
        return "\"" +
               clean(data::utf8Length(*text) > kMaxText ? data::truncateUtf8(*text, kMaxText) + "…" : *text) +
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
        out += clean(shortName(name)) + ':' + (RequestLog::isSecretField(name) ? "***" : shortValue(value));
    }
    out += '}';
}

}  // namespace

bool RequestLog::isSecretField(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The consumer key travels with its secret: one is no use without the
    // other, and neither belongs in a log.
    return upper.find("SENHA") != std::string::npos || upper.find("SECRET") != std::string::npos ||
           upper.find("PASSWORD") != std::string::npos ||
           upper.find("CHAVECLIENTE") != std::string::npos;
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

std::string RequestLog::newRequestId() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char hex[] = "0123456789abcdef";
    std::string text(16, '0');
    for (std::uint64_t bits = random(), i = 16; i-- > 0; bits >>= 4) text[i] = hex[bits & 15];
    return text;
}

std::string RequestLog::format(const LogEntry& e, const std::string& when) {
    // A value goes in quotes when it has a space, a quote, an equals sign
    // or nothing at all, so each line splits back into its fields.
    auto field = [](std::string& line, std::string_view key, const std::string& raw) {
        const std::string value = clean(raw);
        line += ' ';
        line += key;
        line += '=';
        if (!value.empty() && value.find_first_of(" \"=\\") == std::string::npos) {
            line += value;
            return;
        }
        line += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    };
    char digits[320];  // room for any double in fixed form
    const std::string duration(
        digits, std::to_chars(digits, digits + sizeof digits, e.milliseconds,
                              std::chars_format::fixed, 3).ptr);
    std::string line = when;
    field(line, "request", e.requestId.empty() ? "-" : e.requestId);
    field(line, "peer", e.peer.empty() ? "-" : shortName(e.peer));
    if (!e.caller.empty()) field(line, "token", shortName(e.caller, 64));
    field(line, "method", e.method.empty() ? "-" : shortName(e.method));
    field(line, "id", e.id.empty() ? "-" : shortName(e.id));
    field(line, "outcome", e.code ? "error" : "ok");
    if (e.code) field(line, "code", std::to_string(e.code));
    field(line, "duration_ms", duration);
    // The arguments give way first: the outcome and the cause always fit.
    std::string cause;
    if (!e.detail.empty()) field(cause, "cause", shortName(e.detail, kMaxCause));
    if (!e.params.empty()) {
        // Quoting may lengthen what is kept: cut again until the line fits.
        std::size_t room = kMaxLine > line.size() + cause.size() + 32
                               ? kMaxLine - line.size() - cause.size() - 32
                               : 0;
        std::string params;
        for (int attempt = 0; attempt < 4; ++attempt) {
            params.clear();
            field(params, "params", cutBytes(e.params, room));
            const std::size_t total = line.size() + params.size() + cause.size();
            if (total <= kMaxLine || room == 0) break;
            room = total - kMaxLine >= room ? 0 : room - (total - kMaxLine);
        }
        line += params;
    }
    return line + cause;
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
    const std::string line = format(e, data::DateTime::now().toIso());
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        // Nothing is dropped: past the bound, callers wait for the writer.
        written_.wait(lock, [&] { return pending_.size() < kMaxPending || closing_; });
        const std::size_t before = pending_.size();
        pending_ += line;
        pending_ += '\n';
        // The writer is woken when it sleeps, or when a batch is full.
        wake = std::exchange(sleeping_, false) ||
               (before < kGatherBytes && pending_.size() >= kGatherBytes);
    }
    if (wake) queued_.notify_one();
}

void RequestLog::flush() {
    if (!out_) return;
    std::unique_lock lock(mutex_);
    ++flushing_;
    queued_.notify_one();
    written_.wait(lock, [&] { return pending_.empty() && !writing_; });
    --flushing_;
}

void RequestLog::write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (pending_.empty() && !closing_) {
            sleeping_ = true;
            queued_.wait(lock, [&] { return !pending_.empty() || closing_; });
            sleeping_ = false;
        }
        if (pending_.empty()) return;  // closing, and all written
        // More lines are likely to follow the first: gathered briefly.
        queued_.wait_for(lock, kGatherTime, [&] {
            return closing_ || flushing_ > 0 || pending_.size() >= kGatherBytes;
        });
        std::string batch;
        batch.swap(pending_);
        writing_ = true;
        written_.notify_all();
        lock.unlock();
        out_->write(batch.data(), static_cast<std::streamsize>(batch.size()));
        out_->flush();
        lock.lock();
        writing_ = false;
        written_.notify_all();
    }
}

}  // namespace pedweb::server
