#pragma once
// A FIFO queue for many producer threads and one consumer: the hand-over from the socket's
// I/O thread to the main thread. Items leave in the order they were enqueued.

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace rook {

template <class T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard<std::mutex> g(lock_);
        items_.push_back(std::move(item));
    }

    // Moves every item of `items` in, in their order, under one lock: a read's messages
    // cost the consumer one wait at most, not one per message. `items` keeps moved-from items.
    template <class Range>
    void EnqueueAll(Range& items) {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& item : items) items_.push_back(std::move(item));
    }

    bool TryDequeue(T& out) {
        std::lock_guard<std::mutex> g(lock_);
        if (items_.empty()) return false;
        out = std::move(items_.front());
        items_.pop_front();
        return true;
    }

    // Empties the queue at once; items enqueued afterwards stay.
    void Clear() {
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> g(lock_);
            dropped.swap(items_);
        }
    }

    std::size_t Count() const {
        std::lock_guard<std::mutex> g(lock_);
        return items_.size();
    }

private:
    mutable std::mutex lock_;
    std::deque<T> items_;
};

}  // namespace rook
