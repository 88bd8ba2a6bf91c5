// SmallDisk: a folder that holds only a few bytes, for full-disk tests. As root (when mount
// works) a tmpfs of that size: any write past it fails with ENOSPC in this process, as on a full
// phone. Otherwise a plain folder, and RunLimited() runs code in a child under RLIMIT_FSIZE:
// a file growing past the size fails with EFBIG. Same failure path (a write stopping part-way),
// but per file, not per folder, and another message. No loop devices; the mount is removed by
// the destructor, and one left by a crashed run is removed by the next SmallDisk.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace pj::test {

class SmallDisk {
public:
    enum class Mode {
        Auto, // tmpfs when possible, else the file-size limit
        FileSizeLimit, // always the file-size limit (to try that path as root too)
    };
    struct ChildResult {
        int exitCode = -1; // the body's return value; 128 + signal when it was killed
        std::string report; // what the body wrote into its `report`, plus notes from RunLimited
        bool ok() const { return exitCode == 0; }
    };

    explicit SmallDisk(std::size_t bytes, Mode mode = Mode::Auto);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // True: path() is a tmpfs of size bytes(), full for this whole process.
    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    std::size_t bytes() const { return bytes_; }
    // One sentence: which kind of limit this is and why (for test output and skip messages).
    const std::string& Describe() const { return description_; }

    // Runs `body` in a forked child where writes are limited (the mount, or RLIMIT_FSIZE of
    // bytes() with SIGXFSZ ignored) and returns its exit code and report. The child has only
    // the calling thread; servers in other threads or processes keep serving it. Start it with
    // no web request in flight. A child still running after `timeout` is killed.
    ChildResult RunLimited(const std::function<int(std::string& report)>& body,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

    // Unmounts tmpfs folders that SmallDisks of processes no longer alive left behind.
    static void RemoveStaleMounts();

private:
    std::string path_;
    std::size_t bytes_ = 0;
    bool mounted_ = false;
    std::string description_;
};

} // namespace pj::test
