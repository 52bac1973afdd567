// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

namespace prismora {

// The system calls through which a saved picture reaches the disk. They behave as the POSIX
// calls of the same names (a failure returns -1 and sets errno); a test replaces some of them
// to make the disk fill up, a sync fail or a rename go wrong at a chosen moment.
class FileCalls
{
public:
    virtual ~FileCalls() = default;

    virtual int open(const char *path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void *data, size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char *from, const char *to);

    // The calls of the running system.
    static FileCalls &system();
};

} // namespace prismora
