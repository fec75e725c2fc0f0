// The request log: bounded lines, written off the caller's thread, whole.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "adapters/http/JsonRpc.h"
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
    EXPECT_NE(lines[0].find(" outcome=error code=-32602 duration_ms=1.500 "), std::string::npos)
        << lines[0].substr(0, 300);
    EXPECT_NE(lines[0].find(" cause=M"), std::string::npos);
    EXPECT_NE(lines[0].find("bytes)"), std::string::npos);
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
    for (const auto& line : lines)
        ASSERT_NE(line.find(" outcome=ok duration_ms=0.000 params=[]"), std::string::npos) << line;
}

}  // namespace
}  // namespace pedweb::server::testing
