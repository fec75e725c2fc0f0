#include "RequestLog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "PacketQuery.h"

namespace pedweb::server {
namespace {

constexpr std::size_t kMaxText = 40;

// Control characters from the wire must not break or forge log lines.
std::string clean(std::string text) {
    for (auto& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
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
        out += clean(name) + ':' + (RequestLog::isSecretField(name) ? "***" : shortValue(value));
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

std::string RequestLog::newRequestId() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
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
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", e.milliseconds);
    std::string line = when;
    field(line, "request", e.requestId.empty() ? "-" : e.requestId);
    field(line, "peer", e.peer.empty() ? "-" : e.peer);
    field(line, "method", e.method.empty() ? "-" : e.method);
    field(line, "id", e.id.empty() ? "-" : e.id);
    field(line, "outcome", e.code ? "error" : "ok");
    if (e.code) field(line, "code", std::to_string(e.code));
    field(line, "duration_ms", duration);
    if (!e.params.empty()) field(line, "params", e.params);
    if (!e.detail.empty()) field(line, "cause", e.detail);
    return line;
}

void RequestLog::record(const LogEntry& e) {
    if (!out_) return;
    const std::string line = format(e, data::DateTime::now().toIso()) + '\n';
    std::lock_guard lock(mutex_);
    *out_ << line << std::flush;
}

}  // namespace pedweb::server
