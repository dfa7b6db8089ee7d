#pragma once
// Gets the disk going on the objects of a long run of stores while the run is still storing, so that
// the flush before a reference names them finds little left to wait for. The storing threads only
// count bytes: a thread of its own asks the file system to write what is dirty, and that write-back
// runs in the kernel's flusher, not on the threads that read and hash the user's files.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

#include "karvo/error.hpp"
#include "karvo/object_store.hpp"

namespace karvo::detail {

class ObjectWriteBack {
public:
    // The file system is asked to write back after every this many bytes stored. Measured on a
    // first commit of 50,000 small files (200 MB): 8 MB did as well as or better than 4, 16, 32 and
    // 64 MB; much smaller steps spend more of the storing threads' time in the journal's commits.
    static constexpr std::uint64_t kStep = std::uint64_t{8} << 20;

    explicit ObjectWriteBack(std::filesystem::path objects_dir);
    ObjectWriteBack(const ObjectWriteBack&) = delete;
    ObjectWriteBack& operator=(const ObjectWriteBack&) = delete;
    // Finishes, dropping the answer.
    ~ObjectWriteBack();

    // Counts `bytes` just written into the store. Safe from any number of threads; the thread that
    // writes back is started by the first step reached, so a short run never starts one.
    void stored(std::uint64_t bytes);

    // Waits for the write-back asked for so far (a step reached before this call is still written
    // back) and stops the thread. `Io` when one of them failed: the file system lost written data,
    // and whatever was stored during the run may not reach the disk; nothing has told anyone else.
    Status finish();

private:
    void run();

    const std::filesystem::path objects_dir_;
    std::atomic<std::uint64_t> bytes_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::uint64_t asked_ = 0;  // steps reached; guarded by mutex_
    std::uint64_t done_ = 0;   // steps written back; guarded by mutex_
    bool stopping_ = false;    // guarded by mutex_
    Status failure_;           // guarded by mutex_
    bool finished_ = false;
};

// Asks the file system, on a thread of its own, to write back everything stored so far, and answers
// through the future: `Io` when it reports lost writes. For a run that still has work to do before
// its flush: the disk gets going meanwhile. A lost write is reported once, to whichever flush asks
// first, so a caller that flushes again afterwards must still fail on this answer.
std::future<Status> write_back_in_background(std::filesystem::path objects_dir);

}  // namespace karvo::detail
