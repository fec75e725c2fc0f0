#pragma once
// The command-line options of pedweb-server and pedweb-sync, each declared
// once in a table that parses the arguments and writes both the --help text
// and the OPTIONS section of the manual page, so that no option can be
// missing from either.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::cli {

// A bad command line; the program prints it with its usage and exits 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What one option receives: its name as given and its value (empty for a
// flag), with the checked readings of that value; an option whose argument
// names several words ("NÚMERO MAPA") takes as many values.
class OptionValue {
  public:
    OptionValue(std::string_view name, std::vector<std::string> texts)
        : name_(name), texts_(std::move(texts)), text_(texts_.empty() ? "" : texts_.front()) {}
    OptionValue(std::string_view name, std::string text) : OptionValue(name, std::vector{text}) {}
    const std::string& text() const { return text_; }
    // The index-th value (0: the first).
    const std::string& text(std::size_t index) const { return texts_.at(index); }
    std::string_view name() const { return name_; }
    // A whole non-negative number, or UsageError "--x espera um número".
    unsigned long long number() const;
    // A whole number from 1 to 604800 (a week of seconds), or UsageError
    // "--x espera um número de UNIT positivo".
    long positive(std::string_view unit) const;
    long seconds() const { return positive("segundos"); }
    // ADDRESS:PORT split at the last colon, the port checked; an IPv6
    // address in brackets ([::1]:8450) comes back without them.
    std::pair<std::string, int> address() const;

  private:
    std::string_view name_;
    std::vector<std::string> texts_;
    std::string text_;
};

template <class Settings>
struct Option {
    std::string_view name;      // "--db"
    std::string_view argument;  // "URL", "NÚMERO MAPA" (two values); empty for a flag
    std::string_view help;      // the --help text; '\n' starts a continuation line
    std::string_view manual;    // the manual page's paragraph (roff text)
    void (*apply)(Settings&, const OptionValue&);
};

// The --help lines of the options: name and argument, then the text in a
// column of its own.
template <class Settings>
std::string optionLines(std::span<const Option<Settings>> table);
// The options as the manual page's tagged paragraphs (.TP).
template <class Settings>
std::string manualOptions(std::span<const Option<Settings>> table);
// Applies each argument's option from the table, in order; an argument that
// is no option there, or an option missing its value, is a UsageError.
template <class Settings>
void parseArguments(int argc, char** argv, std::span<const Option<Settings>> table,
                    Settings& settings);

namespace detail {
// How many values an argument names: its words.
std::size_t valueCount(std::string_view argument);
std::string optionLine(std::string_view name, std::string_view argument, std::string_view help);
std::string manualEntry(std::string_view name, std::string_view argument, std::string_view manual);
}  // namespace detail

template <class Settings>
std::string optionLines(std::span<const Option<Settings>> table) {
    std::string out;
    for (const auto& o : table) out += detail::optionLine(o.name, o.argument, o.help);
    return out;
}

template <class Settings>
std::string manualOptions(std::span<const Option<Settings>> table) {
    std::string out;
    for (const auto& o : table) out += detail::manualEntry(o.name, o.argument, o.manual);
    return out;
}

template <class Settings>
void parseArguments(int argc, char** argv, std::span<const Option<Settings>> table,
                    Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const Option<Settings>* found = nullptr;
        for (const auto& o : table)
            if (o.name == arg) found = &o;
        if (!found) throw UsageError("opção desconhecida: " + std::string(arg));
        std::vector<std::string> values;
        for (std::size_t n = detail::valueCount(found->argument); n > 0; --n) {
            if (i + 1 >= argc)
                throw UsageError(std::string(arg) +
                                 (values.empty() && n == 1 ? " precisa de um valor"
                                                           : " precisa de " + std::string(found->argument)));
            values.emplace_back(argv[++i]);
        }
        found->apply(settings, OptionValue(found->name, std::move(values)));
    }
}

}  // namespace pedweb::cli
