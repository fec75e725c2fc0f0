// Request log lines: key=value fields that split back, whatever the wire sent.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "server/RequestLog.h"

namespace pedweb::server::testing {
namespace {

// Splits a line back into its fields, undoing the quoting.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    static const std::regex field(R"re(([a-z_]+)=(?:"((?:[^"\\]|\\.)*)"|([^ "]+)))re");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field);
         it != std::sregex_iterator(); ++it) {
        std::string value = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
        value = std::regex_replace(value, std::regex(R"re(\\(.))re"), "$1");
        out[(*it)[1]] = value;
    }
    return out;
}

TEST(RequestLogLine, LineSplitsIntoItsFields) {
    const LogEntry entry{"127.0.0.1:4000", "GetCliente",   "\"a b\"", "[\"T\",\"x=y\"]",
                         -32010,           12.3456,        "causa\ncom \"aspas\"",
                         "00ff00ff00ff00ff"};
    const std::string line = RequestLog::format(entry, "2026-01-02T03:04:05.006");
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.rfind("2026-01-02T03:04:05.006 request=00ff00ff00ff00ff ", 0), 0u) << line;
    const auto f = fields(line);
    EXPECT_EQ(f.at("peer"), "127.0.0.1:4000");
    EXPECT_EQ(f.at("method"), "GetCliente");
    EXPECT_EQ(f.at("id"), "\"a b\"");
    EXPECT_EQ(f.at("outcome"), "error");
    EXPECT_EQ(f.at("code"), "-32010");
    EXPECT_EQ(f.at("duration_ms"), "12.346");
    EXPECT_EQ(f.at("params"), "[\"T\",\"x=y\"]");
    EXPECT_EQ(f.at("cause"), "causa com \"aspas\"");
}

TEST(RequestLogLine, SuccessCarriesNoCodeAndEmptyPartsAreMarked) {
    const auto f = fields(RequestLog::format({{}, {}, {}, {}, 0, 0.5, {}, {}}, "t"));
    EXPECT_EQ(f.at("outcome"), "ok");
    EXPECT_EQ(f.count("code"), 0u);
    EXPECT_EQ(f.at("method"), "-");
    EXPECT_EQ(f.at("request"), "-");
}

TEST(RequestLogLine, RequestIdsDiffer) {
    const std::string a = RequestLog::newRequestId(), b = RequestLog::newRequestId();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace pedweb::server::testing
