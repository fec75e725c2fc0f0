#include "MethodReference.h"

#include <sstream>

#include "protocol/Methods.h"
#include "protocol/RemoteObject.h"

namespace pedweb::protocol {
namespace {

// The heading's anchor as Markdown viewers make it: the name in lower case.
std::string anchor(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string_view kindName(ArgKind kind) {
    return kind == ArgKind::Delta ? "delta" : "text";
}

std::string columnCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " column" : " columns");
}

std::string columnText(const Column& column) {
    switch (column.type) {
        case ColumnType::Text:
            return std::string(column.name) + " text(" + std::to_string(column.size) + ")";
        case ColumnType::Float:
            return std::string(column.name) + " float";
        case ColumnType::DateTime:
            return std::string(column.name) + " datetime";
    }
    return std::string(column.name);
}

void writeMethod(std::ostringstream& out, const Method& method) {
    out << "## " << method.name << "\n\n";
    out << "Arguments, in call order:";
    if (method.arguments.empty()) out << " none";
    out << "\n\n";
    for (std::size_t i = 0; i < method.arguments.size(); ++i)
        out << i + 1 << ". `" << method.arguments[i].name << "` ("
            << kindName(method.arguments[i].kind) << ")\n";
    if (!method.arguments.empty()) out << "\n";
    if (method.reply.empty()) {
        out << "Reply: `{}`, with `applied` when rows were written.\n\n";
        if (method.counts.empty()) return;
        out << "It also carries `counts`, an object of whole numbers by name:\n\n";
        for (const replies::Count& count : method.counts)
            out << "- `" << count.name << "`: " << count.meaning << "\n";
        out << "\n";
        return;
    }
    out << "Reply: a packet of " << columnCount(method.reply.size()) << ", in row order:\n\n";
    for (const Column& column : method.reply) out << "- `" << columnText(column) << "`\n";
    out << "\n";
}

}  // namespace

std::string methodReference() {
    std::ostringstream out;
    out << "# Methods of the remote object\n\n"
        << "<!-- Written by tests/unit/protocol from platform/protocol/Methods.h and\n"
        << "     Replies.h; do not edit by hand (the test says how to refresh it). -->\n\n"
        << "Object `" << kServerName << "`, GUID `" << kServerGuid << "`. Every method is\n"
        << "called as `POST /rpc` with `params` an array in the order below (docs/protocol.md);\n"
        << "a text argument may be JSON `null`, taken as \"\". Reads answer\n"
        << "`{\"packet\": …}` with the columns listed; a text's size is its maximum number\n"
        << "of characters.\n\n";
    out << "| method | arguments | reply |\n| --- | --- | --- |\n";
    for (const Method* method : kMethods) {
        out << "| [" << method->name << "](#" << anchor(method->name) << ") | ";
        for (std::size_t i = 0; i < method->arguments.size(); ++i)
            out << (i ? ", " : "") << method->arguments[i].name;
        out << " | "
            << (method->reply.empty() ? std::string("applied")
                                      : columnCount(method->reply.size()))
            << " |\n";
    }
    out << "\n";
    for (const Method* method : kMethods) writeMethod(out, *method);
    return out.str();
}

}  // namespace pedweb::protocol
