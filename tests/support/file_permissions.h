// Test helpers for folders and files the game may not write: permissions that bite even when
// the tests run as root (CI containers often do), and read-only folders made and undone.
// Deliberately header-only and Linux-only, like the rest of the test suite.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pj::test {

// For its lifetime, this thread obeys file permissions: the capabilities that let root ignore
// them (override read/write/search checks, act as any file's owner) leave the effective set,
// and come back at the end. Nothing to do for other users.
class ObeyFilePermissions {
public:
    ObeyFilePermissions() {
        if (::geteuid() != 0) return;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) dropped[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~ObeyFilePermissions() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;
    // False when running as root and the capabilities could not be dropped (then permission
    // tests cannot show anything and should skip).
    bool Works() const { return ::geteuid() != 0 || active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// Makes `path` read-only (r-x for a folder, r-- for a file) for its lifetime, then writable again
// so the test can clean up.
class ReadOnly {
public:
    explicit ReadOnly(std::filesystem::path path) : path_(std::move(path)) {
        namespace fs = std::filesystem;
        old_ = fs::status(path_).permissions();
        const auto ro = fs::is_directory(path_) ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                                                : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        fs::permissions(path_, ro);
    }
    ~ReadOnly() {
        std::error_code ec;
        std::filesystem::permissions(path_, old_, ec);
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::perms old_{};
};

} // namespace pj::test
