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
    // A value is either quoted, with its backslash escapes still in group 2, or a bare run without
    // spaces or quotes in group 3. The quoted branch takes the whole value at once, so the x=y
    // inside a quoted params value is not read as a field of its own. Text without key=, like the
    // leading timestamp, is passed over.
    static const std::regex field(R"re(([a-z_]+)=(?:"((?:[^"\\]|\\.)*)"|([^ "]+)))re");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field);
         it != std::sregex_iterator(); ++it) {
        // An empty quoted value still matches group 2, so the choice goes by matched and not by
        // whether the text is empty.
        std::string value = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
        // Each match takes a backslash with the character after it, so \" gives a quote and a
        // doubled backslash gives one.
        value = std::regex_replace(value, std::regex(R"re(\\(.))re"), "$1");
        out[(*it)[1]] = value;
    }
    return out;
}

TEST(RequestLogLine, LineSplitsIntoItsFields) {
    // The entry is filled by position: peer, method, id, params, code, duration, cause, request
    // id. The line break and the quotes in the cause would break the line if written as they are.
    const LogEntry entry{"127.0.0.1:4000", "GetCliente",   "\"a b\"", "[\"T\",\"x=y\"]",
                         -32010,           12.3456,        "causa\ncom \"aspas\"",
                         "00ff00ff00ff00ff"};
    const std::string line = RequestLog::format(entry, "2026-01-02T03:04:05.006");
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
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
    // Code 0 is what makes the outcome ok and leaves the code field out. Empty parts become "-",
    // which the bare branch of fields() can match.
    const auto f = fields(RequestLog::format({{}, {}, {}, {}, 0, 0.5, {}, {}}, "t"));
    EXPECT_EQ(f.at("outcome"), "ok");
    EXPECT_EQ(f.count("code"), 0u);
    EXPECT_EQ(f.at("method"), "-");
    EXPECT_EQ(f.at("request"), "-");
}

// Arguments longer than a line are written out only as far as the line
// shows them and counted past that: the line reads as if they had been
// described whole.
TEST(RequestLogLine, LongArgumentsGiveTheLineTheirWholeDescriptionWould) {
    data::Delta delta{{{"CDCLIENTE", data::FieldType::Text, 21}}, {}};
    for (int i = 0; i < 3000; ++i) {
        data::DateTime when;
        when.year = 2026, when.day = 1 + i % 28;
        delta.changes.push_back(
            {i % 3 ? data::ChangeOp::Update : data::ChangeOp::Delete,
             {{"CDCLIENTE", "C" + std::to_string(i)},
              {"NMRAZSOCCLIE", std::string(i % 50, 'x') + "ção\t" + std::to_string(i)},
              {"CDSENHACLIE", std::string("segredo")},
              {"VRLIMITE", i * 0.25},
              {"DTULTALTCLIE", when},
              {std::string(45, 'N') + "ÊOMELONGO", data::Value{}}},
             {{"NMRAZSOCCLIE", std::string("novo")}}});
    }
    const struct {
        const char* name;
        Params params;
    } cases[] = {
        {"short values", {data::Value("T"), data::Value(3.5)}},
        {"a long text", {data::Value(std::string(5000, 'a'))}},
        {"a delta of thousands of rows", {data::Value("0001"), delta}},
    };
    for (const auto& c : cases) {
        const std::string whole = RequestLog::describeParams(c.params);
        const auto bounded = RequestLog::describeParams(c.params, RequestLog::kMaxLine);
        EXPECT_EQ(whole.rfind(bounded.text, 0), 0u) << c.name;
        // Nothing may go uncounted: the text kept plus leftOut must give the full length, since
        // format() is handed only those two.
        EXPECT_EQ(bounded.text.size() + bounded.leftOut, whole.size()) << c.name;
        LogEntry full{"p", "SetClieWeb", "1", whole, 0, 2.5, {}, "r"};
        LogEntry cut = full;
        cut.params = bounded.text;
        cut.paramsLeftOut = bounded.leftOut;
        EXPECT_EQ(RequestLog::format(cut, "t"), RequestLog::format(full, "t")) << c.name;
    }
}

TEST(RequestLogLine, RequestIdsDiffer) {
    const std::string a = RequestLog::newRequestId(), b = RequestLog::newRequestId();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace pedweb::server::testing
