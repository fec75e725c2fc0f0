// The call slots: never more calls at once than slots, and the calls that
// waited are started in the order they came, each with the slot handed on.

#include <gtest/gtest.h>

#include <vector>

#include "server/CallSlots.h"

namespace pedweb::server::testing {
namespace {

TEST(CallSlots, WaitingCallsTakeTheFreedSlotsInTheOrderTheyCame) {
    CallSlots slots(2);
    std::vector<int> started;
    auto waiter = [&](int n) { return [&started, n] { started.push_back(n); }; };
    EXPECT_TRUE(slots.enterOrWait(waiter(1)));
    EXPECT_TRUE(slots.enterOrWait(waiter(2)));
    EXPECT_FALSE(slots.enterOrWait(waiter(3)));
    EXPECT_FALSE(slots.enterOrWait(waiter(4)));
    EXPECT_TRUE(started.empty());

    slots.leave();  // handed to 3, still two running
    EXPECT_EQ(started, (std::vector<int>{3}));
    EXPECT_FALSE(slots.enterOrWait(waiter(5)));
    slots.leave();  // to 4
    slots.leave();  // to 5
    EXPECT_EQ(started, (std::vector<int>{3, 4, 5}));

    slots.leave();
    EXPECT_TRUE(slots.enterOrWait(waiter(6)));  // one was free
    EXPECT_FALSE(slots.enterOrWait(waiter(7)));  // and now none
    slots.clear();
    slots.leave();
    slots.leave();
    EXPECT_EQ(started, (std::vector<int>{3, 4, 5}));  // 7 was dropped
    EXPECT_TRUE(slots.enterOrWait(waiter(8)));
    EXPECT_TRUE(slots.enterOrWait(waiter(9)));
}

}  // namespace
}  // namespace pedweb::server::testing
