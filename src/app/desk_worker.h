// The run's desk thread: every desk call is made on it, so that a slow desk (a server still
// connecting, a file locked by another run) never holds up the form or the RELEASE window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desk/desk.h"

// One answer from the worker, waited for with a bound.
template <typename T>
class DeskAnswer {
public:
    void set(T value) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            value_ = std::move(value);
        }
        ready_.notify_all();
    }
    // True once the answer is there, waiting at most `limit` for it.
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return ready_.wait_for(lock, limit, [this] { return value_.has_value(); });
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return value_.has_value(); });
    }
    bool ready() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return value_.has_value();
    }
    // The answer (once ready).
    T value() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return *value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<T> value_;
};

// The run's desk thread. The desk is opened there by the first job (and again by a later
// one while it cannot be opened: a server that comes back is used). Jobs run in the order
// posted. While a lease is held, the thread renews it every leaseRenewal on its own, however
// long the form waits for a key.
class DeskWorker {
public:
    using Job = std::function<void(Desk* desk, const DeskResult& opened)>;
    static constexpr std::chrono::seconds leaseRenewal{30};

    explicit DeskWorker(std::string location);
    // Does the jobs posted, drops a lease still held and ends the thread.
    ~DeskWorker();
    DeskWorker(const DeskWorker&) = delete;
    DeskWorker& operator=(const DeskWorker&) = delete;

    const std::string& location() const { return location_; }
    void post(Job job);
    // Takes the lease (at once, answering the others on the name) and keeps it renewed.
    void holdLease(DeskLease lease, std::shared_ptr<DeskAnswer<std::vector<DeskLease>>> others);
    // The handle once typed, given with the next renewal.
    void setLeaseHandle(const std::string& handle);
    void dropLease();

private:
    void loop();
    Desk* openedDesk(DeskResult& opened);
    void renewLease(Desk* desk);

    std::string location_;
    std::unique_ptr<Desk> desk_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool ending_ = false;
    std::optional<DeskLease> lease_;
    std::chrono::steady_clock::time_point renewAt_{};
    std::thread thread_;
};
