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
// How long the picture may wait, undrawn, for the compositor to let go of a buffer before it
// is taken home: a compositor answers a commit within a frame or two.
constexpr int WaitForBufferMs = 50;
// The wallpaper's frames a second unless told: half the compositor's frames of 60, for a
// picture looked at in passing.
constexpr int WallpaperFrameRate = 30;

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
      m_copyPool(frameCopyHelpers()), m_frames(m_copyPool), m_beat(m_engine, *this)
{
    m_unseenTimer.setSingleShot(true);
    m_unseenTimer.setInterval(UnseenAfterMs);
    connect(&m_unseenTimer, &QTimer::timeout, this,
            [this] { m_engine.animation().setSeen(false); });
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(WaitForBufferMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &LayerView::stopWaiting);
    connect(&m_engine.animation(), &Animation::pictureChanged, this, &LayerView::scheduleFrame);
    m_beat.setDisplayPaced(true);
    m_beat.setFrameRateLimit(
        options.frameRate.value_or(layer == Layer::Background ? WallpaperFrameRate : 0));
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
    m_engine.animation().StopTimers();
    dropBuffers();
    // The surface's objects end before the requests go out.
    m_frame.reset();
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
    m_waitTimer.stop();
    m_engine.animation().StopTimers();
}

// The memory is given back at once: the picture shrinks to a pixel, the buffers go.
void LayerView::fail(const QString &why)
{
    stop();
    dropBuffers();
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
        // The picture takes the new size in memory of its own, out of the old buffers, which
        // then go.
        Picture &picture = m_engine.picture();
        picture.setPixelsPerTwip(Picture::DefaultPixelsPerTwip * m_scale);
        if (!picture.fitTo(pixels))
            return fail(
                QStringLiteral("cannot make a %1x%2 picture (%3 MB): out of memory")
                    .arg(pixels.width())
                    .arg(pixels.height())
                    .arg((qint64(pixels.width()) * pixels.height() * 4 + 999999) / 1000000));
        if (newBuffers) {
            dropBuffers();
            makeBuffers(pixels);
            if (m_stopped)
                return;
        }
        if (m_started)
            m_engine.animation().RestartFigures();
    }
    if (!m_started) {
        m_started = true;
        m_engine.start();
    }
    scheduleFrame();
}

// Two buffers of `pixels`; the picture moves into one at the next frame.
void LayerView::makeBuffers(QSize pixels)
{
    for (int i = 0; i < int(m_buffers.size()); ++i) {
        QString error;
        m_buffers[std::size_t(i)] = ShmBuffer::create(
            m_client.shm(), pixels, [this, i] { bufferReleased(i); }, &error);
        if (!m_buffers[std::size_t(i)])
            return fail(error);
    }
    std::vector<QImage *> images;
    for (auto &buffer : m_buffers)
        images.push_back(&buffer->image());
    m_frames.setBuffers(images);
}

// The picture leaves the buffers before they go: home, at the size of a pixel where it lay in
// them (whatever calls this sets its size next, or the view is going).
void LayerView::dropBuffers()
{
    m_waitTimer.stop();
    if (m_frames.bufferCount() > 0) {
        Picture &picture = m_engine.picture();
        if (!picture.isHome())
            picture.fitTo(QSize(1, 1));
        m_frames.setBuffers({});
    }
    for (auto &buffer : m_buffers)
        buffer.reset();
}

void LayerView::scheduleFrame()
{
    if (m_configured && !m_stopped)
        m_beat.schedule();
}

bool LayerView::beginFrame()
{
    return !m_stopped && m_frames.bufferCount() > 0 && m_frames.canSend();
}

// Called once per frame while the picture is held: the commit and the picture's move to the
// next buffer happen before any batch can draw into the buffer sent.
void LayerView::frameChanged(Picture &held, const QRegion &changed)
{
    m_committed = false;
    QRegion damage;
    const int index = m_frames.prepare(held, changed, &damage);
    if (index < 0 || (damage.isEmpty() && !m_mustCommit))
        return;
    m_mustCommit = false;
    wl_surface_attach(m_surface.get(), m_buffers[std::size_t(index)]->buffer(), 0, 0);
    for (const QRect &rect : damage)
        wl_surface_damage_buffer(m_surface.get(), rect.x(), rect.y(), rect.width(), rect.height());
    static const wl_callback_listener listener{[](void *data, wl_callback *, std::uint32_t) {
        static_cast<LayerView *>(data)->frameDone();
    }};
    m_frame.reset(wl_surface_frame(m_surface.get()));
    wl_callback_add_listener(m_frame.get(), &listener, this);
    wl_surface_commit(m_surface.get());
    m_buffers[std::size_t(index)]->markBusy();
    m_committed = true;
    if (!m_frames.sent(held, index)) {
        // No batch is drawn into the buffer the compositor now reads until it lets go of one.
        const bool paused = m_engine.pauseDrawing([this] { stopWaiting(); });
        if (paused)
            m_waitTimer.start();
        else
            m_frames.goHome(held);
    }
}

bool LayerView::endFrame()
{
    if (!m_committed)
        return false;
    m_committed = false;
    m_unseenTimer.start();
    m_client.flush();
    return true;
}

void LayerView::bufferReleased(int index)
{
    m_frames.released(index);
    if (m_stopped)
        return;
    if (m_frames.waiting()) {
        const auto held = m_engine.hold();
        if (!m_frames.moveOn(m_engine.heldPicture()))
            return;
        m_waitTimer.stop();
        m_engine.resumeDrawing();
    }
    // A frame that found no free buffer goes now.
    m_beat.retry();
}

void LayerView::stopWaiting()
{
    m_waitTimer.stop();
    // Onto a buffer let go of meanwhile, else home. Where the memory for that is refused, the
    // picture goes on in the buffer it is in, which the compositor may then show with a batch
    // half drawn until the next frame: better than a picture that stands still.
    {
        const auto held = m_engine.hold();
        Picture &picture = m_engine.heldPicture();
        if (m_frames.waiting() && !m_frames.moveOn(picture))
            m_frames.goHome(picture);
    }
    m_engine.resumeDrawing();
    // A frame refused meanwhile goes once a buffer is free for it: from the event loop, since
    // this may run inside a wait for every batch, whose caller needs the picture where it is.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_stopped)
                m_beat.retry();
        },
        Qt::QueuedConnection);
}

void LayerView::frameDone()
{
    m_frame.reset();
    if (m_stopped)
        return;
    m_unseenTimer.stop();
    m_engine.animation().setSeen(true);
    // The compositor's frame callback is the clock: a change waiting goes out now.
    m_beat.displayReady();
}

} // namespace prismora
