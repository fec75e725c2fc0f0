#include "RequestLog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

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

void RequestLog::record(const LogEntry& e) {
    if (!out_) return;
    const std::string when = data::DateTime::now().toIso();
    char time[32];
    std::snprintf(time, sizeof time, "%.1fms", e.milliseconds);
    std::lock_guard lock(mutex_);
    *out_ << when << ' ' << (e.peer.empty() ? "-" : clean(e.peer)) << ' '
          << (e.method.empty() ? "-" : clean(e.method))
          << " id=" << (e.id.empty() ? "-" : clean(e.id)) << ' ' << e.params << ' '
          << (e.code ? "erro " + std::to_string(e.code) : std::string("ok")) << ' ' << time;
    if (!e.detail.empty()) *out_ << " (" << clean(e.detail) << ')';
    *out_ << '\n' << std::flush;
}

}  // namespace pedweb::server
