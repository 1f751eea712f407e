#include "vx/executor.h"

#include <cstdio>
#include <exception>

namespace vx {

struct QueueExecutor::Job {
    std::function<void()> fn;
    bool done = false;
    std::exception_ptr error;
};

QueueExecutor::QueueExecutor() : owner_(std::this_thread::get_id()) {}

bool QueueExecutor::isOwnerThread() const { return std::this_thread::get_id() == owner_; }

void QueueExecutor::invoke(const std::function<void()>& fn) {
    if (isOwnerThread()) {
        fn();
        return;
    }
    auto job = std::make_shared<Job>();
    job->fn = fn;
    std::unique_lock lock(mutex_);
    queue_.push_back(job);
    cv_.notify_all();
    cv_.wait(lock, [&] { return job->done; });
    if (job->error) std::rethrow_exception(job->error);
}

void QueueExecutor::processPending() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        auto job = queue_.front();
        queue_.pop_front();
        lock.unlock();
        try {
            job->fn();
        } catch (...) {
            job->error = std::current_exception();
        }
        lock.lock();
        job->done = true;
        cv_.notify_all();
    }
}

bool QueueExecutor::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        processPending();
        if (pred()) return true;
        std::unique_lock lock(mutex_);
        if (std::chrono::steady_clock::now() >= end) return pred();
        cv_.wait_until(lock, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)),
                       [&] { return !queue_.empty(); });
    }
}

void QueueExecutor::runFor(std::chrono::milliseconds limit) {
    runUntil([] { return false; }, limit);
}

bool waitProcessing(Executor& exec, const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    if (auto* queue = dynamic_cast<QueueExecutor*>(&exec); queue && queue->isOwnerThread())
        return queue->runUntil(pred, limit);
    const bool owner = exec.isOwnerThread();
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        if (owner) exec.processPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& logSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

void logError(const std::string& message) {
    std::lock_guard lock(logMutex());
    if (logSink())
        logSink()(message);
    else
        std::fprintf(stderr, "VXInternet: %s\n", message.c_str());
}

std::string currentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An exception of an unknown kind.";
    }
}

}  // namespace vx
