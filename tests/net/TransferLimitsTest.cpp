// What a hostile server cannot do to either transport: run the program out of threads, open
// files or child processes, write through a link, or fill the disk and memory; and what the
// program leaves behind when it dies.
#include "NetTest.h"
#include "platform/TransferQueue.h"

TEST(TransferQueueTest, AFewRunAtOnceAndTheRestStartInOrder) {
  std::vector<int> started, stopped;
  std::vector<std::shared_ptr<TransferQueue::Turn>> turns;
  const int count = TransferQueue::kMaxRunning + 3;
  for (int i = 0; i < count; ++i)
    turns.push_back(TransferQueue::Queue([&, i] { started.push_back(i); }, [&, i] { stopped.push_back(i); }));
  EXPECT_TRUE(started.empty()) << "a transfer starts through the event loop, never inside the call";
  ASSERT_TRUE(Testing::WaitUntil([&] { return started.size() == size_t(TransferQueue::kMaxRunning); }, 3000));
  Testing::ProcessEvents(50);
  EXPECT_EQ(TransferQueue::Running(), TransferQueue::kMaxRunning);

  turns[count - 2].reset();  // a waiting one given up never starts
  turns[1].reset();          // a running one that ends lets the next one start
  ASSERT_TRUE(Testing::WaitUntil([&] { return started.size() == size_t(TransferQueue::kMaxRunning) + 1; }, 3000));
  Testing::ProcessEvents(50);
  std::vector<int> expected;
  for (int i = 0; i <= TransferQueue::kMaxRunning; ++i) expected.push_back(i);
  EXPECT_EQ(started, expected);

  TransferQueue::EndAll();  // quit: the running ones are stopped, the waiting one is dropped
  std::vector<int> stoppedExpected;
  for (int i = 0; i <= TransferQueue::kMaxRunning; ++i)
    if (i != 1) stoppedExpected.push_back(i);
  EXPECT_EQ(stopped, stoppedExpected);
  Testing::ProcessEvents(50);
  EXPECT_EQ(started.size(), size_t(TransferQueue::kMaxRunning) + 1);
  EXPECT_EQ(TransferQueue::Running(), 0);
  EXPECT_EQ(TransferQueue::Waiting(), 0);
}
