// Every read the screens make loads a reply whose every column has a place
// in the target data set: a field of the same name and type, at least as
// long. A validation copy (`cdsVd...`) holds only what its key check reads:
// there each field must come from the reply instead. The (method, data set)
// pairs are taken from the screens' own read calls, so a new read is
// covered as soon as it is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "protocol/Methods.h"
#include "screens/Cli_ped14000.h"
#include "screens/Cli_ped14001.h"

namespace {

namespace fs = std::filesystem;
using pedweb::host::DataSetRegistry;

struct ReadCall {
    std::string screen;  // "ped14000" or "ped14001"
    std::string where;   // file:line, for the messages
    std::string method;
    std::string dataSet;
};

// The text between the parenthesis at `open` and the one that closes it.
std::string argumentsAt(const std::string& text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
    }
    return {};
}

// `ReadList(connection, methods::X, {...}, cdsY)` and `read.load(methods::X, {...}, cdsY)`.
std::vector<ReadCall> screenReads() {
    std::vector<ReadCall> calls;
    const std::regex call(R"((\bReadList|\.load)\s*\()");
    const std::regex method(R"(\bmethods::(\w+))");
    const std::regex dataSet(R"(\b(cds\w+)\s*$)");
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(PEDWEB_SOURCE_DIR) / "screens")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        const std::string screen =
            entry.path().string().find("14001") != std::string::npos ? "ped14001" : "ped14000";
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
             it != std::sregex_iterator(); ++it) {
            const std::size_t open = it->position() + it->length() - 1;
            const std::string args = argumentsAt(text, open);
            std::smatch m, d;
            if (!std::regex_search(args, m, method) || !std::regex_search(args, d, dataSet))
                continue;
            const auto line = std::count(text.begin(), text.begin() + it->position(), '\n') + 1;
            calls.push_back({screen, entry.path().filename().string() + ":" + std::to_string(line),
                             m[1], d[1]});
        }
    }
    return calls;
}

TEST(ReplyLayout, EveryReadOfTheScreensFitsItsDataSet) {
    const auto calls = screenReads();
    ASSERT_FALSE(calls.empty()) << "no read call found under " << PEDWEB_SOURCE_DIR << "/screens";
    pedweb::screens::TfrmPedWebService parameters;
    pedweb::screens::TfrmCadAuto registration;
    for (const ReadCall& c : calls) {
        SCOPED_TRACE(c.where + ": " + c.method + " into " + c.dataSet);
        const pedweb::protocol::Method* method = pedweb::protocol::findMethod(c.method);
        ASSERT_NE(method, nullptr);
        ASSERT_FALSE(method->reply.empty()) << "a read whose reply carries no packet";
        const DataSetRegistry& screen = c.screen == "ped14001"
                                            ? static_cast<const DataSetRegistry&>(registration)
                                            : static_cast<const DataSetRegistry&>(parameters);
        pedweb::data::ClientDataSet* target = screen.findDataSet(c.dataSet);
        ASSERT_NE(target, nullptr) << "the screen has no data set " << c.dataSet;
        auto fits = [&](const pedweb::protocol::Column& column, const pedweb::data::Field& field) {
            EXPECT_EQ(field.type(), column.type) << column.name;
            if (column.type == pedweb::protocol::ColumnType::Text && field.size() > 0) {
                EXPECT_GE(field.size(), column.size) << column.name;
            }
        };
        if (c.dataSet.starts_with("cdsVd")) {
            for (const auto& field : target->fields()) {
                const pedweb::protocol::Column* column = nullptr;
                for (const auto& candidate : method->reply)
                    if (candidate.name == field->name()) column = &candidate;
                if (!column) {
                    ADD_FAILURE() << "the reply has no column for the field " << field->name();
                    continue;
                }
                fits(*column, *field);
            }
            continue;
        }
        for (const pedweb::protocol::Column& column : method->reply) {
            const pedweb::data::Field* field = target->findField(column.name);
            if (!field) {
                ADD_FAILURE() << "no field for the column " << column.name;
                continue;
            }
            fits(column, *field);
        }
        // And the data set itself says so when it loads the reply.
        target->loadPacket({pedweb::data::packetColumns(method->reply), {}});
        EXPECT_TRUE(target->unplacedColumns().empty());
    }
}

}  // namespace
