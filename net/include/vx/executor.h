#pragma once
// Where the network components run their events. The worker threads of a component hand each
// event to the owner's executor: the owner decides whether events run on its own thread (a
// QueueExecutor it pumps, or an adapter onto a GUI event loop) or directly on the worker (inline).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vx {

class Executor {
public:
    virtual ~Executor() = default;
    // Runs fn on the owner's thread and waits until it has run. Exceptions thrown by fn are
    // rethrown in the caller.
    virtual void invoke(const std::function<void()>& fn) = 0;
    // Runs the work queued for the owner's thread; called by waits that happen on that thread.
    virtual void processPending() = 0;
    // True when the calling thread is the one whose waits must keep processing.
    virtual bool isOwnerThread() const = 0;
};

// Runs every event at once on the thread that raises it.
class InlineExecutor final : public Executor {
public:
    void invoke(const std::function<void()>& fn) override { fn(); }
    void processPending() override {}
    bool isOwnerThread() const override { return false; }
};

// Queues events for the thread that created it; that thread calls processPending (or runFor)
// from its loop. An invoke from the owner thread itself runs at once.
class QueueExecutor final : public Executor {
public:
    QueueExecutor();
    void invoke(const std::function<void()>& fn) override;
    void processPending() override;
    bool isOwnerThread() const override;
    // Processes events until pred() holds or the time is over; returns pred().
    bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit);
    // Processes events for the given time.
    void runFor(std::chrono::milliseconds limit);

private:
    struct Job;
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<Job>> queue_;
};

// Waits until pred() holds or the limit passes, processing the executor's queue when the caller
// is its owner (so events the workers hand over keep flowing). Returns pred().
bool waitProcessing(Executor& exec, const std::function<bool()>& pred, std::chrono::milliseconds limit);

// Where errors that no handler suppressed are written (English text). Default: standard error.
void setLogSink(std::function<void(const std::string&)> sink);
void logError(const std::string& message);

// The text of the exception being handled, inside a catch (...) block: what() of a std::exception,
// else a fixed text. The worker threads catch every exception with it: one that leaves a thread ends
// the whole program.
std::string currentErrorText();

}  // namespace vx
