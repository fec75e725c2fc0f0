#include "CommandLine.h"

#include <string>

#include "data/Utf8.h"

namespace pedweb::cli {
namespace {

// Where the text of an option starts in --help, and the widest name and
// argument that still fit before it on their own line.
constexpr std::size_t kTextColumn = 26;

// Characters counted as the terminal shows them, one column each.
std::size_t columns(std::string_view text) { return data::utf8Length(text); }

// roff text: a backslash doubled, a leading dot or quote protected, each
// dash of an option name kept a hyphen-minus.
std::string roff(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') out += "\\\\";
        else if (c == '-') out += "\\-";
        else out += c;
        lineStart = c == '\n';
    }
    return out;
}

}  // namespace

unsigned long long OptionValue::number() const {
    try {
        std::size_t used = 0;
        if (!text_.empty() && text_[0] != '-') {
            const unsigned long long n = std::stoull(text_, &used);
            if (used == text_.size()) return n;
        }
    } catch (const std::exception&) {
    }
    throw UsageError(std::string(name_) + " espera um número");
}

long OptionValue::positive(std::string_view unit) const {
    try {
        std::size_t used = 0;
        const long n = std::stol(text_, &used);
        if (used == text_.size() && n > 0 && n <= 86400 * 7) return n;
    } catch (const std::exception&) {
    }
    throw UsageError(std::string(name_) + " espera um número de " + std::string(unit) +
                     " positivo");
}

std::pair<std::string, int> OptionValue::address() const {
    const auto colon = text_.rfind(':');
    if (colon == std::string::npos) throw UsageError(std::string(name_) + " espera ENDEREÇO:PORTA");
    const OptionValue port(name_, text_.substr(colon + 1));
    const unsigned long long n = port.number();
    if (n > 65535) throw UsageError("porta inválida em " + std::string(name_));
    std::string host = text_.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        throw UsageError(std::string(name_) +
                         ": um endereço IPv6 vai entre colchetes, como [::1]:8450");
    return {host, static_cast<int>(n)};
}

namespace detail {

std::size_t valueCount(std::string_view argument) {
    std::size_t words = 0;
    bool inWord = false;
    for (char c : argument) {
        if (c == ' ') inWord = false;
        else if (!inWord) inWord = true, ++words;
    }
    return words;
}

std::string optionLine(std::string_view name, std::string_view argument, std::string_view help) {
    std::string head = "  " + std::string(name);
    if (!argument.empty()) head += " " + std::string(argument);
    std::string out = head;
    const std::string indent(kTextColumn, ' ');
    if (columns(head) + 1 > kTextColumn) {
        out += "\n" + indent;
    } else {
        out += std::string(kTextColumn - columns(head), ' ');
    }
    for (char c : help) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out + "\n";
}

std::string manualEntry(std::string_view name, std::string_view argument,
                        std::string_view manual) {
    std::string out = ".TP\n";
    if (argument.empty())
        out += ".B " + roff(name) + "\n";
    else
        out += ".BI " + roff(name) + " \" " + roff(argument) + "\"\n";
    return out + roff(manual) + "\n";
}

}  // namespace detail
}  // namespace pedweb::cli
