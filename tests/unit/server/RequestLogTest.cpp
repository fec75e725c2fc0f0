// The request log: bounded lines, written off the caller's thread, whole.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/adapters/http/JsonRpc.h"
#include "server/RequestLog.h"

namespace pedweb::server::testing {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(RequestLog, HugeNamesAndArgumentsGiveOneBoundedLine) {
    const std::string mega(1 << 20, 'M');
    data::Delta delta;
    delta.changes.push_back({data::ChangeOp::Insert, {}, {{mega, data::Value(mega)}}});
    for (int i = 0; i < 5000; ++i)
        delta.changes.push_back(
            {data::ChangeOp::Insert, {}, {{"CAMPO" + std::to_string(i), data::Value("v")}}});
    std::ostringstream out;
    {
        RequestLog log(&out);
        log.record({mega, mega, mega, RequestLog::describeParams({mega, delta}), -32602, 1.5, mega});
    }
    const auto lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].size(), RequestLog::kMaxLine + 64);
    // The outcome is never the part that is cut.
    EXPECT_NE(lines[0].find(" erro -32602 1.5ms ("), std::string::npos) << lines[0].substr(0, 300);
    EXPECT_NE(lines[0].find("bytes)"), std::string::npos);
}

TEST(RequestLog, ShortLinesAreWrittenAsTheyWere) {
    const LogEntry entry{"127.0.0.1:5000", "GetWeb", "7", "[\"T\"]", 0, 2.25, {}};
    const std::string line = RequestLog::format(entry);
    EXPECT_NE(line.find(" 127.0.0.1:5000 GetWeb id=7 [\"T\"] ok 2.2ms"), std::string::npos) << line;
    const std::string failed =
        RequestLog::format({"p", "M", "\"a\"", "[]", -32603, 0.5, "linha\nquebrada"});
    EXPECT_NE(failed.find(" p M id=\"a\" [] erro -32603 0.5ms (linha quebrada)"),
              std::string::npos)
        << failed;
}

// Many threads record at once: every line arrives whole, none lost, none
// interleaved, and flush() waits for all of them.
TEST(RequestLog, ConcurrentLinesArriveWholeAndInOnePiece) {
    std::ostringstream out;
    RequestLog log(&out);
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t)
        callers.emplace_back([&log, t] {
            for (int i = 0; i < 2000; ++i)
                log.record({"peer", "M" + std::to_string(t), std::to_string(i), "[]", 0, 0, {}});
        });
    for (auto& c : callers) c.join();
    log.flush();
    const auto lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 16000u);
    for (const auto& line : lines) ASSERT_NE(line.find(" [] ok 0.0ms"), std::string::npos) << line;
}

}  // namespace
}  // namespace pedweb::server::testing
