// HandlerChain: rank order, first taker wins, changes made while it runs wait for the next run.
#include <gtest/gtest.h>

#include <string>

#include "engine/handler_chain.h"

using namespace pj;

TEST(HandlerChain, TriesRanksInOrderTiesAsAddedAndStopsAtTheFirstTaker) {
    HandlerChain<int> chain;
    std::string seen;
    chain.Add(2, [&] {
        seen += "c";
        return true;
    });
    chain.Add(1, [&] {
        seen += "a";
        return false;
    });
    chain.Add(1, [&] {
        seen += "b";
        return false;
    });
    chain.Add(3, [&] {
        seen += "d";
        return true;
    });
    EXPECT_TRUE(chain.Run());
    EXPECT_EQ(seen, "abc");
    HandlerChain<int> empty;
    EXPECT_FALSE(empty.Run());
}

TEST(HandlerChain, ChangesDuringARunTakeEffectFromTheNext) {
    HandlerChain<int> chain;
    std::string seen;
    uint32_t later = 0;
    bool added = false;
    chain.Add(0, [&] {
        seen += "a";
        chain.Remove(later); // removed while the chain runs: not called any more
        if (!added)
            chain.Add(0, [&] {
                seen += "n";
                return false;
            }); // called from the next run
        added = true;
        return false;
    });
    later = chain.Add(1, [&] {
        seen += "x";
        return false;
    });
    EXPECT_FALSE(chain.Run());
    EXPECT_EQ(seen, "a");
    EXPECT_EQ(chain.Count(), 2);
    seen.clear();
    EXPECT_FALSE(chain.Run());
    EXPECT_EQ(seen, "an");
}
