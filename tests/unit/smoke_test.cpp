/*
 * Checks that a reset fake reports stdout as no console.
 */
#include <gtest/gtest.h>
#include "fake_os.h"
TEST(Smoke, FakeResets) { fake::reset(); EXPECT_FALSE(fake::state().stdout_is_console); }
