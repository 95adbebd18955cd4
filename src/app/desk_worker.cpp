#include "app/desk_worker.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>

DeskWorker::DeskWorker(std::string location) : location_(std::move(location)) {
    // The signals the terminal acts on go to the thread that waits for input, never here:
    // the thread starts with every one blocked.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([this] { loop(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

DeskWorker::~DeskWorker() {
    dropLease();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DeskWorker::post(Job job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void DeskWorker::holdLease(DeskLease lease,
                           std::shared_ptr<DeskAnswer<std::vector<DeskLease>>> others) {
    post([this, lease, others](Desk* desk, const DeskResult&) {
        std::vector<DeskLease> found;
        if (desk != nullptr) desk->holdLease(lease, found);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            lease_ = lease;
            renewAt_ = std::chrono::steady_clock::now() + leaseRenewal;
        }
        if (others) others->set(std::move(found));
    });
}

void DeskWorker::setLeaseHandle(const std::string& handle) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!lease_ || lease_->handle == handle) return;
        lease_->handle = handle;
        // Renewed soon (not at every key), so a second run sees who it is.
        renewAt_ = std::min(renewAt_, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    }
    wake_.notify_all();
}

void DeskWorker::dropLease() {
    post([this](Desk* desk, const DeskResult&) {
        std::optional<DeskLease> held;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held.swap(lease_);
        }
        if (desk != nullptr && held) desk->dropLease(held->name, held->token);
    });
}

Desk* DeskWorker::openedDesk(DeskResult& opened) {
    if (!desk_) desk_ = openDesk(location_, opened);
    return desk_.get();
}

void DeskWorker::renewLease(Desk* desk) {
    std::optional<DeskLease> lease;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        lease = lease_;
        renewAt_ = std::chrono::steady_clock::now() + leaseRenewal;
    }
    if (desk == nullptr || !lease) return;
    std::vector<DeskLease> others;
    desk->holdLease(*lease, others);
}

void DeskWorker::loop() {
    for (;;) {
        Job job;
        bool renew = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                if (!jobs_.empty()) break;
                if (ending_) return;
                if (lease_ && std::chrono::steady_clock::now() >= renewAt_) {
                    renew = true;
                    break;
                }
                if (lease_) {
                    wake_.wait_until(lock, renewAt_);
                } else {
                    wake_.wait(lock);
                }
            }
            if (!renew) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        DeskResult opened;
        Desk* desk = openedDesk(opened);
        if (renew) {
            renewLease(desk);
        } else {
            job(desk, opened);
        }
    }
}
