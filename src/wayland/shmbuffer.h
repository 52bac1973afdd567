// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QRegion>

#include <functional>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace prismora {

// A buffer of pixels shared with the compositor through an anonymous file: the image the
// picture is drawn in, and the wl_buffer that hands it over. The compositor may read it from the
// commit that shows it until it releases it; until then it is busy and must not be written.
class ShmBuffer
{
public:
    // Makes a buffer of `size` pixels (32-bit, the top byte unused); `released` runs whenever
    // the compositor is done with it. On failure returns null and puts one line in `error`.
    static std::unique_ptr<ShmBuffer> create(wl_shm *shm, QSize size,
                                             std::function<void()> released, QString *error);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer &) = delete;
    ShmBuffer &operator=(const ShmBuffer &) = delete;

    wl_buffer *buffer() const { return m_buffer; }
    QImage &image() { return m_image; }
    QSize size() const { return m_image.size(); }

    bool busy() const { return m_busy; }
    // Hands the buffer to the compositor: busy until it is released.
    void markBusy() { m_busy = true; }

private:
    ShmBuffer() = default;

    wl_buffer *m_buffer = nullptr;
    void *m_memory = nullptr;
    std::size_t m_bytes = 0;
    QImage m_image;
    bool m_busy = false;
    std::function<void()> m_released;
};

} // namespace prismora
