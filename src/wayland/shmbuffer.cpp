// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shmbuffer.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace prismora {

namespace {

bool takeMemory(int fd, void *memory, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (madvise(memory, bytes, MADV_POPULATE_WRITE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
#else
    (void)memory;
#endif
    const int reserved = posix_fallocate(fd, 0, off_t(bytes));
    errno = reserved;
    // A file system that cannot reserve: the pages come as they are written.
    return reserved == 0 || reserved == EOPNOTSUPP || reserved == EINVAL;
}

} // namespace

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm *shm, QSize size,
                                             std::function<void()> released, QString *error)
{
    const int stride = size.width() * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height());
    const auto fail = [error, size, bytes](const char *what) {
        *error = QStringLiteral("cannot make a %1x%2 frame buffer (%3 MB) to share with the "
                                "compositor: %4 (%5)")
                     .arg(size.width())
                     .arg(size.height())
                     .arg((bytes + 999999) / 1000000)
                     .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    };
    const int fd = memfd_create("prismora-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return fail("memfd_create");
    if (ftruncate(fd, off_t(bytes)) < 0) {
        const auto failed = fail("ftruncate");
        close(fd);
        return failed;
    }
    void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        const auto failed = fail("mmap");
        close(fd);
        return failed;
    }
    // The picture is drawn here, all over a large area: large pages spare the processor most of
    // its page lookups, where the system gives them to shared memory (its transparent huge
    // pages for shared memory set to "advise" or more); elsewhere this changes nothing.
    madvise(memory, bytes, MADV_HUGEPAGE);
    // The memory is taken now, so that memory refused is an error here and not a fault when a
    // page is first written: by writing the pages in (which also gives them the large pages),
    // or, on a kernel that cannot, by reserving the file's blocks.
    if (!takeMemory(fd, memory, bytes)) {
        const auto failed = fail("taking the memory");
        munmap(memory, bytes);
        close(fd);
        return failed;
    }
    // The compositor may count on the file keeping its size.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);

    std::unique_ptr<ShmBuffer> buffer(new ShmBuffer);
    buffer->m_memory = memory;
    buffer->m_bytes = bytes;
    buffer->m_released = std::move(released);
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, int(bytes));
    buffer->m_buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                                 WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener{[](void *data, wl_buffer *) {
        auto *self = static_cast<ShmBuffer *>(data);
        self->m_busy = false;
        if (self->m_released)
            self->m_released();
    }};
    wl_buffer_add_listener(buffer->m_buffer, &listener, buffer.get());
    // XRGB8888 is the 32-bit word 0xffRRGGBB in the machine's byte order, as the picture's.
    buffer->m_image = QImage(static_cast<uchar *>(memory), size.width(), size.height(), stride,
                             QImage::Format_RGB32);
    return buffer;
}

ShmBuffer::~ShmBuffer()
{
    m_image = QImage();
    if (m_buffer)
        wl_buffer_destroy(m_buffer);
    if (m_memory)
        munmap(m_memory, m_bytes);
}

} // namespace prismora
