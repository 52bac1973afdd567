// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filecalls.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace prismora {

// Each method passes its arguments unchanged to the system's own call and returns what that
// returns, leaving errno for the caller to read.
int FileCalls::open(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

ssize_t FileCalls::write(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

int FileCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int FileCalls::rename(const char *from, const char *to)
{
    return std::rename(from, to);
}

FileCalls &FileCalls::system()
{
    // Built on first use, and only once even when several threads ask together.
    static FileCalls calls;
    return calls;
}

} // namespace prismora
