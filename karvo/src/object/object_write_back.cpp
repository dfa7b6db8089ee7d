#include "object/object_write_back.hpp"

#include <fcntl.h>

#include <algorithm>

#include "utils/file_io.hpp"

namespace karvo::detail {

ObjectWriteBack::ObjectWriteBack(std::filesystem::path objects_dir) : objects_dir_(std::move(objects_dir)) {}

ObjectWriteBack::~ObjectWriteBack() { (void)finish(); }

void ObjectWriteBack::stored(std::uint64_t bytes) {
    const std::uint64_t before = bytes_.fetch_add(bytes, std::memory_order_relaxed);
    const std::uint64_t steps = (before + bytes) / kStep;
    if (steps == before / kStep) return;
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    asked_ = std::max(asked_, steps);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

Status ObjectWriteBack::finish() {
    if (finished_) return failure_;
    finished_ = true;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    return failure_;
}

void ObjectWriteBack::run() {
    // Opened here, not by the flush that makes the objects durable: what this write-back learns of a
    // lost write the file system tells it once, so it is answered by finish() instead.
    auto folder = file_io::open_file(objects_dir_, O_RDONLY | O_DIRECTORY);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return asked_ > done_ || stopping_; });
        // A step asked for before the stop is still written back, so that a run that stored enough
        // to ask always has its answer in finish().
        if (asked_ == done_) return;
        done_ = asked_;
        lock.unlock();
        Status written = folder ? file_io::write_back_file_system(folder->get()) : Status{};
        lock.lock();
        if (!written && failure_) failure_ = std::move(written);
    }
}

std::future<Status> write_back_in_background(std::filesystem::path objects_dir) {
    return std::async(std::launch::async, [folder_path = std::move(objects_dir)]() -> Status {
        auto folder = file_io::open_file(folder_path, O_RDONLY | O_DIRECTORY);
        if (!folder) return pass_error(folder);
        return file_io::write_back_file_system(folder->get());
    });
}

}  // namespace karvo::detail
