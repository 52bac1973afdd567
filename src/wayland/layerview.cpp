// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layerview.h"

#include "fractional-scale-v1-client-protocol.h"
#include "framecopy.h"
#include "shmbuffer.h"
#include "startoptions.h"
#include "viewporter-client-protocol.h"
#include "waylandclient.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <wayland-client.h>

namespace prismora {

namespace {

// How long a frame callback may keep us waiting before the picture counts as unseen.
constexpr int UnseenAfterMs = 1000;

constexpr std::uint32_t AllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

} // namespace

void endSurface(wl_surface *surface)
{
    wl_surface_destroy(surface);
}

void endLayerSurface(zwlr_layer_surface_v1 *layer)
{
    zwlr_layer_surface_v1_destroy(layer);
}

void endFractionalScale(wp_fractional_scale_v1 *scale)
{
    wp_fractional_scale_v1_destroy(scale);
}

void endViewport(wp_viewport *viewport)
{
    wp_viewport_destroy(viewport);
}

void endCallback(wl_callback *callback)
{
    wl_callback_destroy(callback);
}

LayerView::LayerView(WaylandClient &client, const WaylandOutput &output, Layer layer,
                     const StartOptions &options, std::unique_ptr<RandomSource> random)
    : m_client(client), m_outputScale(std::max(1, output.scale)), m_outputMode(output.modeSize),
      m_engine(random ? std::move(random)
                      : std::make_unique<ClockRandom>(ClockRandom::fromEntropy())),
      m_beat(m_engine, [this](const QRegion &changed) { copyChanged(changed); }),
      m_copyPool(frameCopyHelpers())
{
    m_unseenTimer.setSingleShot(true);
    m_unseenTimer.setInterval(UnseenAfterMs);
    connect(&m_unseenTimer, &QTimer::timeout, this,
            [this] { m_engine.animation().setSeen(false); });
    connect(&m_engine.animation(), &Animation::pictureChanged, this, &LayerView::scheduleFrame);
    connect(&m_beat, &FrameBeat::frameDue, this, &LayerView::takeBuffer);
    connect(&m_beat, &FrameBeat::frameShown, this, &LayerView::commitFrame);
    applyStartOptions(m_engine.animation(), options);

    m_surface.reset(wl_compositor_create_surface(client.compositor()));
    const bool overlay = layer == Layer::Overlay;
    m_layer.reset(zwlr_layer_shell_v1_get_layer_surface(
        client.layerShell(), m_surface.get(), output.output.get(),
        overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        "prismora"));
    static const zwlr_layer_surface_v1_listener listener{
        [](void *data, zwlr_layer_surface_v1 *, std::uint32_t serial, std::uint32_t width,
           std::uint32_t height) {
            static_cast<LayerView *>(data)->configure(serial, QSize(int(width), int(height)));
        },
        [](void *data, zwlr_layer_surface_v1 *) {
            auto *self = static_cast<LayerView *>(data);
            self->stop();
            emit self->closed();
        },
    };
    zwlr_layer_surface_v1_add_listener(m_layer.get(), &listener, this);
    if (client.fractionalScale()) {
        static const wp_fractional_scale_v1_listener scaleListener{
            [](void *data, wp_fractional_scale_v1 *, std::uint32_t scale120) {
                auto *self = static_cast<LayerView *>(data);
                self->m_preferred120 = scale120;
                if (self->m_configured && !self->m_stopped)
                    self->applySize();
            },
        };
        m_fractional.reset(wp_fractional_scale_manager_v1_get_fractional_scale(
            client.fractionalScale(), m_surface.get()));
        wp_fractional_scale_v1_add_listener(m_fractional.get(), &scaleListener, this);
        m_viewport.reset(wp_viewporter_get_viewport(client.viewporter(), m_surface.get()));
    }
    // The whole output, under panels too: the compositor picks the size.
    zwlr_layer_surface_v1_set_anchor(m_layer.get(), AllEdges);
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer.get(), -1);
    zwlr_layer_surface_v1_set_size(m_layer.get(), 0, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        m_layer.get(), overlay ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                               : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // A wallpaper takes no input at all: the pointer and its clicks belong to the desktop
    // beneath (its cursor, its menu). The overlay takes everything, its whole surface.
    if (!overlay) {
        wl_region *none = wl_compositor_create_region(client.compositor());
        wl_surface_set_input_region(m_surface.get(), none);
        wl_region_destroy(none);
    }
    // The first commit has no buffer: the compositor answers with the size to take.
    wl_surface_commit(m_surface.get());
    m_client.flush();
}

LayerView::~LayerView()
{
    m_beat.stop();
    // The surface's objects end before the requests go out.
    m_frame.reset();
    m_buffers = {};
    m_viewport.reset();
    m_fractional.reset();
    m_layer.reset();
    m_surface.reset();
    m_client.flush();
}

void LayerView::outputChanged(const WaylandOutput &output)
{
    m_outputScale = std::max(1, output.scale);
    m_outputMode = output.modeSize;
    if (m_configured && !m_stopped && drawingScale() != m_scale)
        applySize();
}

// Nothing more is drawn or shown; the surface stays until the view goes.
void LayerView::stop()
{
    m_stopped = true;
    m_beat.stop();
    m_unseenTimer.stop();
    m_engine.animation().StopTimers();
}

// The memory is given back at once: the picture shrinks to a pixel, the buffers go.
void LayerView::fail(const QString &why)
{
    stop();
    m_target = nullptr;
    for (auto &buffer : m_buffers)
        buffer.reset();
    m_engine.picture().fitTo(QSize(1, 1));
    emit failed(why);
}

void LayerView::configure(std::uint32_t serial, QSize size)
{
    zwlr_layer_surface_v1_ack_configure(m_layer.get(), serial);
    if (m_stopped)
        return;
    // A compositor that leaves the size to us: the output's.
    if (size.width() <= 0 || size.height() <= 0)
        size = m_outputMode / m_outputScale;
    // Nothing to draw on yet: the next configure brings a size.
    if (size.isEmpty())
        return;
    m_logicalSize = size;
    m_configured = true;
    m_mustCommit = true;
    applySize();
}

// Buffers of the configured size at the output's scale, and a picture of their size with a new
// figure about its centre. An output scaled 2x from 1x may keep its pixels and halve the surface:
// the buffers stay, but the picture's scale and the surface's buffer scale change.
double LayerView::drawingScale() const
{
    if (m_viewport && m_preferred120 > 0)
        return m_preferred120 / 120.0;
    return m_outputScale;
}

void LayerView::applySize()
{
    const double scale = drawingScale();
    const QSize pixels(qRound(m_logicalSize.width() * scale),
                       qRound(m_logicalSize.height() * scale));
    const bool newBuffers = !m_buffers[0] || m_buffers[0]->size() != pixels;
    if (newBuffers) {
        for (auto &buffer : m_buffers) {
            QString error;
            buffer = ShmBuffer::create(
                m_client.shm(), pixels,
                [this] {
                    if (m_wanted && !m_frame && !m_stopped)
                        m_beat.showNow();
                },
                &error);
            if (!buffer)
                return fail(error);
        }
    }
    if (m_viewport) {
        wl_surface_set_buffer_scale(m_surface.get(), 1);
        wp_viewport_set_destination(m_viewport.get(), m_logicalSize.width(),
                                    m_logicalSize.height());
    } else {
        wl_surface_set_buffer_scale(m_surface.get(), int(scale));
    }
    wl_region *opaque = wl_compositor_create_region(m_client.compositor());
    wl_region_add(opaque, 0, 0, m_logicalSize.width(), m_logicalSize.height());
    wl_surface_set_opaque_region(m_surface.get(), opaque);
    wl_region_destroy(opaque);

    if (newBuffers || scale != m_scale) {
        m_scale = scale;
        Picture &picture = m_engine.picture();
        picture.setPixelsPerTwip(Picture::DefaultPixelsPerTwip * m_scale);
        if (!picture.fitTo(pixels))
            return fail(
                QStringLiteral("cannot make a %1x%2 picture (%3 MB): out of memory")
                    .arg(pixels.width())
                    .arg(pixels.height())
                    .arg((qint64(pixels.width()) * pixels.height() * 4 + 999999) / 1000000));
        if (m_started)
            m_engine.animation().RestartFigures();
    }
    if (!m_started) {
        m_started = true;
        m_engine.start();
    }
    scheduleFrame();
}

void LayerView::scheduleFrame()
{
    m_wanted = true;
    if (m_configured && !m_stopped && !m_frame)
        m_beat.showNow();
}

// Called as a frame falls due, before the picture is held: the buffer the frame goes into, if
// one is free and the compositor has shown the last frame. Of two free buffers, the one that
// has missed less, so that a compositor that lets go of a buffer at once gets one buffer
// brought up to date frame after frame.
void LayerView::takeBuffer()
{
    m_target = nullptr;
    if (m_frame || !m_buffers[0] || !m_buffers[1])
        return;
    const auto missed = [](const ShmBuffer &buffer) {
        qint64 pixels = 0;
        for (const QRect &rect : buffer.stale)
            pixels += qint64(rect.width()) * rect.height();
        return pixels;
    };
    for (auto &buffer : m_buffers)
        if (!buffer->busy() && (!m_target || missed(*buffer) < missed(*m_target)))
            m_target = buffer.get();
}

// Called once per frame while the picture is held. Each buffer keeps what it has missed, so
// that the one that goes out next is brought up to date whichever it is.
void LayerView::copyChanged(const QRegion &changed)
{
    for (auto &buffer : m_buffers)
        if (buffer)
            buffer->stale += changed;
    m_copied = QRegion();
    if (!m_target) {
        // Shown once a buffer is free or the compositor asks for the next frame.
        m_wanted = true;
        return;
    }
    const QImage &picture = m_engine.heldPicture().image();
    m_copied = std::exchange(m_target->stale, QRegion()) &
               QRect(QPoint(), m_target->size()).intersected(picture.rect());
    if (!m_copied.isEmpty())
        copyRegion(picture, m_target->image(), QPoint(), m_copied, m_copyPool);
}

void LayerView::commitFrame()
{
    ShmBuffer *target = std::exchange(m_target, nullptr);
    // A batch still being drawn shows at the next frame callback; where no frame is awaited,
    // the beat looks again once it may be drawn.
    const bool more = m_beat.leftWork();
    if (!target || (m_copied.isEmpty() && !m_mustCommit)) {
        m_wanted = m_wanted || more;
        if (more && !m_frame)
            m_beat.schedule();
        return;
    }
    m_wanted = more;
    m_mustCommit = false;
    wl_surface_attach(m_surface.get(), target->buffer(), 0, 0);
    for (const QRect &rect : std::exchange(m_copied, QRegion()))
        wl_surface_damage_buffer(m_surface.get(), rect.x(), rect.y(), rect.width(), rect.height());
    static const wl_callback_listener listener{[](void *data, wl_callback *, std::uint32_t) {
        static_cast<LayerView *>(data)->frameDone();
    }};
    m_frame.reset(wl_surface_frame(m_surface.get()));
    wl_callback_add_listener(m_frame.get(), &listener, this);
    wl_surface_commit(m_surface.get());
    target->markBusy();
    m_unseenTimer.start();
    m_client.flush();
}

void LayerView::frameDone()
{
    m_frame.reset();
    if (m_stopped)
        return;
    m_unseenTimer.stop();
    m_engine.animation().setSeen(true);
    // The compositor's frame callback is the clock: the next frame goes out now.
    if (m_wanted)
        m_beat.showNow();
}

} // namespace prismora
