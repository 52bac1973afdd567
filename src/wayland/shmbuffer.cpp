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
    // The memory is taken now, so that memory refused is an error here and not a fault when a
    // page is first written; ftruncate alone only where the file system cannot reserve.
    if (const int reserved = posix_fallocate(fd, 0, off_t(bytes));
        reserved != 0 && !(reserved == EOPNOTSUPP || reserved == EINVAL)) {
        errno = reserved;
        const auto failed = fail("posix_fallocate");
        close(fd);
        return failed;
    } else if (reserved != 0 && ftruncate(fd, off_t(bytes)) < 0) {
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
