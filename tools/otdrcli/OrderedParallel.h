// Work on many items with several threads, results handed on in item order: the items are taken
// in order by `jobs` worker threads, and the calling thread hands each result to `emit` as soon
// as it and every item before it are done, whatever the order in which the workers finish.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The processors this process may run on (at least 1).
unsigned availableProcessors();

// work(i) -> Result runs on a worker thread (on the calling thread when jobs <= 1 or there is one
// item); emit(i, Result&&) runs on the calling thread for i = 0, 1, ... count - 1 in this order.
// `work` must not throw.
template <typename Work, typename Emit>
void forEachInOrder(std::size_t count, unsigned jobs, Work work, Emit emit)
{
    using Result = decltype(work(std::size_t{}));
    if (jobs <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            emit(i, work(i));
        return;
    }
    std::vector<std::optional<Result>> results(count);
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    auto worker = [&] {
        for (std::size_t i = next++; i < count && !stop; i = next++) {
            Result r = work(i);
            std::lock_guard lock(mutex);
            results[i].emplace(std::move(r));
            done.notify_one();
        }
    };
    std::vector<std::thread> threads;
    const std::size_t threadCount = std::min<std::size_t>(jobs, count);
    threads.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t)
        threads.emplace_back(worker);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return results[i].has_value(); });
            Result r = std::move(*results[i]);
            results[i].reset();
            lock.unlock();
            emit(i, std::move(r));
        }
    } catch (...) {
        stop = true;
        for (std::thread& t : threads)
            t.join();
        throw;
    }
    for (std::thread& t : threads)
        t.join();
}
