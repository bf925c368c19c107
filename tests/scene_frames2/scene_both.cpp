// The runner every scene page test uses: one scenario through the interpreter and
// through the page functions on the same image.
#include <gtest/gtest.h>

#include "scene_rig.h"

namespace scene_frames2 {

void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  Rig interp(false), pages(true);
  ASSERT_TRUE(interp.error.empty()) << interp.error;
  image(interp);
  image(pages);
  ASSERT_TRUE(interp.boot()) << interp.error;
  ASSERT_TRUE(pages.boot()) << pages.error;
  {
    SCOPED_TRACE("interpreter");
    scenario(interp);
  }
  {
    SCOPED_TRACE("page functions");
    scenario(pages);
    EXPECT_GT(pages.nativeInsns, 0u) << "no instruction ran natively";
  }
  EXPECT_TRUE(interp.state() == pages.state()) << "interpreter and page functions end in different states";
}

}  // namespace scene_frames2
