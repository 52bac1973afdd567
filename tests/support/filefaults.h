// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// File calls for tests of saving that fail at a chosen moment, as a full disk, a failing sync
// or a refused rename would.

#include "filecalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>

namespace prismora {

class FaultyFileCalls : public FileCalls
{
public:
    enum class Fault {
        None,
        // The last write of the file stores only part of its bytes, the retry finds the disk full.
        ShortLastWrite,
        // The last write of the file, the final flush, finds the disk full.
        FullOnFinalFlush,
        // Syncing the file to the disk fails.
        SyncFails,
        // Putting the file in place of the target fails.
        RenameFails,
    };

    Fault fault = Fault::None;
    // The write call that is the file's last one (1 for the first), as counted by a run
    // without faults.
    int lastWrite = 0;
    // Whether the system refuses unnamed temporary files, as FUSE, NFS or vfat do.
    bool noUnnamedFiles = false;
    // Runs before each write, with its number.
    std::function<void(int)> beforeWrite;

    // What the calls saw.
    std::atomic<int> writes{0};
    std::atomic<int> unnamedOpens{0};

    int open(const char *path, int flags, mode_t mode) override
    {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            if (noUnnamedFiles) {
                errno = EOPNOTSUPP;
                return -1;
            }
            ++unnamedOpens;
        }
        return FileCalls::open(path, flags, mode);
    }

    ssize_t write(int fd, const void *data, size_t size) override
    {
        const int number = ++writes;
        if (beforeWrite)
            beforeWrite(number);
        if (fault == Fault::ShortLastWrite && number == lastWrite && size > 1)
            return FileCalls::write(fd, data, size / 2);
        if ((fault == Fault::ShortLastWrite && number == lastWrite + 1) ||
            (fault == Fault::FullOnFinalFlush && number == lastWrite)) {
            errno = ENOSPC;
            return -1;
        }
        return FileCalls::write(fd, data, size);
    }

    int fsync(int fd) override
    {
        if (fault == Fault::SyncFails) {
            errno = EIO;
            return -1;
        }
        return FileCalls::fsync(fd);
    }

    int rename(const char *from, const char *to) override
    {
        if (fault == Fault::RenameFails) {
            errno = EROFS;
            return -1;
        }
        return FileCalls::rename(from, to);
    }
};

} // namespace prismora
