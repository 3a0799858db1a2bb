#include "net/ConcurrentQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace rook {
namespace {

// Producers on their own threads while the consumer drains: nothing lost, nothing doubled,
// and each producer's items leave in the order it put them in, whether it puts them in one by
// one or in batches (as the socket hands over a read's messages).
TEST(ConcurrentQueueTest, ManyProducersOneConsumerKeepEachProducersOrder) {
    constexpr int kProducers = 4, kItems = 20000, kBatch = 7;
    ConcurrentQueue<std::pair<int, int>> queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            std::vector<std::pair<int, int>> batch;
            for (int i = 0; i < kItems; ++i) {
                if (p % 2 == 0) {
                    queue.Enqueue({p, i});
                    continue;
                }
                batch.emplace_back(p, i);
                if (batch.size() == kBatch || i + 1 == kItems) {
                    queue.EnqueueAll(batch);
                    batch.clear();
                }
            }
        });
    }
    std::vector<int> next(kProducers, 0);
    int received = 0;
    bool ordered = true;
    while (received < kProducers * kItems) {
        for (std::pair<int, int> item; queue.TryDequeue(item); ++received) {
            ordered = ordered && item.second == next[item.first];
            next[item.first] = item.second + 1;
        }
    }
    for (auto& t : producers) t.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(ConcurrentQueueTest, ClearDropsWhatIsQueuedAndKeepsLaterItems) {
    ConcurrentQueue<int> queue;
    queue.Enqueue(1);
    queue.Enqueue(2);
    queue.Clear();
    queue.Enqueue(3);
    int v = 0;
    ASSERT_TRUE(queue.TryDequeue(v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(queue.TryDequeue(v));
}

}  // namespace
}  // namespace rook
