/*
 * Checks how announced changes reach the handlers subscribed to them. A handler stays registered
 * as long as the Subscription object returned for it, so the tests keep these objects in named
 * locals and read the recorded calls straight after announcing.
 */
#include "model/changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace norv;

TEST(ChangeNotification, HandlersRunInSubscriptionOrderForTheirChangesOnly) {
    std::string calls;
    Subscription a = subscribe({Change::SlicesReplaced, Change::Theme}, [&](Change) { calls += "a"; });
    Subscription b = subscribe({Change::SlicesReplaced}, [&](Change) { calls += "b"; });
    announce(Change::SlicesReplaced);
    announce(Change::Theme);
    announce(Change::Zoom);
    EXPECT_EQ(calls, "aba");
}

TEST(ChangeNotification, HandlerLearnsWhichChangeItRunsFor) {
    std::optional<Change> seen;
    Subscription s = subscribe({Change::Pattern, Change::Scene}, [&](Change c) { seen = c; });
    announce(Change::Scene);
    EXPECT_EQ(seen, Change::Scene);
}

TEST(ChangeNotification, EndsWithItsSubscription) {
    int calls = 0;
    {
        Subscription s = subscribe({Change::Zoom}, [&](Change) { ++calls; });
        announce(Change::Zoom);
        // Moving hands the registration on without ending or doubling it, so the next announcement
        // counts once more and the one after the block not at all.
        Subscription moved = std::move(s);
        announce(Change::Zoom);
    }
    announce(Change::Zoom);
    EXPECT_EQ(calls, 2);
}

TEST(ChangeNotification, HandlerUnsubscribedDuringAnAnnouncementDoesNotRun) {
    int laterCalls = 0;
    Subscription later;
    // This handler must be subscribed first: it runs before the other one and ends that
    // subscription while the announcement is still under way.
    Subscription first = subscribe({Change::Theme}, [&](Change) { later = Subscription(); });
    later = subscribe({Change::Theme}, [&](Change) { ++laterCalls; });
    announce(Change::Theme);
    EXPECT_EQ(laterCalls, 0);
}

TEST(ChangeNotification, HandlerMayAnnounceAnotherChange) {
    std::string calls;
    Subscription a = subscribe({Change::SampleReplaced}, [&](Change) {
        calls += "s";
        announce(Change::SlicesReplaced);
    });
    Subscription b = subscribe({Change::SlicesReplaced}, [&](Change) { calls += "l"; });
    announce(Change::SampleReplaced);
    EXPECT_EQ(calls, "sl");
}
