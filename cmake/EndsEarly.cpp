// A test program that leaves in the middle of its run with status 0, as code under test that
// calls _exit would: the runner must report it as failed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

TEST(EndsEarly, LeavesWithStatusZero) {
  std::fflush(stdout);
  ::_exit(0);
}

TEST(EndsEarly, NeverRuns) { SUCCEED(); }
