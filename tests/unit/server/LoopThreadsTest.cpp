// The loop's threads: a call holding its thread calls another one in, so the
// loop goes on serving beside the calls; stopping ends every thread, those
// waiting aside too.

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <future>
#include <thread>

#include "server/LoopThreads.h"

namespace pedweb::server::testing {
namespace {

using namespace std::chrono_literals;

TEST(LoopThreads, CallsHoldingTheirThreadsLeaveTheLoopServed) {
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    LoopThreads loop(1, 2);  // one spare beside at most two calls
    auto runner = std::async(std::launch::async, [&] { loop.run(io); });
    // Time for the threads not wanted yet to step aside, so that the calls
    // below must call them in.
    std::this_thread::sleep_for(100ms);

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> inCall{0};
    for (int i = 0; i < 2; ++i)
        boost::asio::post(io, [&, released] {
            const LoopCallHold hold(loop, false);
            ++inCall;
            released.wait();
        });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (inCall < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(inCall, 2);  // the second call found a thread called in for it

    std::promise<void> served;
    boost::asio::post(io, [&] { served.set_value(); });
    EXPECT_EQ(served.get_future().wait_for(5s), std::future_status::ready);

    release.set_value();
    work.reset();
    io.stop();
    loop.stop();
    EXPECT_EQ(runner.wait_for(5s), std::future_status::ready);
}

// A call on the only connection calls no thread in at its start; once it
// has run a while, one calls itself in and the loop is served beside it.
TEST(LoopThreads, ALongCallOnTheOnlyConnectionStillLeavesTheLoopServed) {
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    LoopThreads loop(1, 2);
    auto runner = std::async(std::launch::async, [&] { loop.run(io); });
    std::this_thread::sleep_for(100ms);

    // Short lone calls come and go, then one that holds its thread.
    for (int i = 0; i < 50; ++i) {
        std::promise<void> done;
        boost::asio::post(io, [&] {
            const LoopCallHold hold(loop, true);
            done.set_value();
        });
        ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready) << i;
    }
    std::promise<void> release, holding;
    boost::asio::post(io, [&] {
        const LoopCallHold hold(loop, true);
        holding.set_value();
        release.get_future().wait();
    });
    ASSERT_EQ(holding.get_future().wait_for(5s), std::future_status::ready);
    std::promise<void> served;
    boost::asio::post(io, [&] { served.set_value(); });
    EXPECT_EQ(served.get_future().wait_for(5s), std::future_status::ready);

    release.set_value();
    work.reset();
    io.stop();
    loop.stop();
    EXPECT_EQ(runner.wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace pedweb::server::testing
