// Discovery with real broadcasts. This binary runs only inside a private
// network namespace that tests/net/in_netns.sh builds (a veth pair with a
// private and a 26.x address), so nothing it sends leaves the namespace.

#include <gtest/gtest.h>

#include <cstring>

#include "lan.h"
#include "platform.h"

TEST(LanNetns, BestAddressPrefersTheVpnAdapterThenPrivateOnes) {
  char buf[32];
  int radmin = 0;
  ASSERT_EQ(lan_best_address(buf, sizeof buf, &radmin), 1);
  EXPECT_STREQ(buf, "26.1.2.3");  // on v1; v0 holds 10.9.0.1
  EXPECT_EQ(radmin, 1);
}

TEST(LanNetns, AnnouncementReachesTheListenerByBroadcastAndLoopback) {
  lan_loopback_only = 0;
  lan_port = 0;
  ASSERT_EQ(lan_listen(), 0);
  lan_announce(7870, 2, 1);
  lan_game out[LAN_MAX_GAMES];
  int n = 0;
  for (int i = 0; i < 100 && n < 2; i++) {
    plat_sleep(10);
    n = lan_poll(out, LAN_MAX_GAMES);
  }
  ASSERT_GE(n, 2);
  // The same PC is heard through a broadcast and through the loopback send;
  // the loopback entry is listed last.
  EXPECT_STREQ(out[n - 1].addr, "127.0.0.1");
  bool broadcastSeen = false;
  for (int i = 0; i < n - 1; i++) {
    EXPECT_EQ(out[i].port, 7870);
    broadcastSeen |= strcmp(out[i].addr, "127.0.0.1") != 0;
  }
  EXPECT_TRUE(broadcastSeen);
  lan_announce_stop();
  lan_listen_stop();
}
