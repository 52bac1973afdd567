// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "animatedpicture.h"
#include "bandpool.h"
#include "framebeat.h"
#include "frametarget.h"
#include "sharedframes.h"
#include "waylandhandle.h"

#include <QObject>
#include <QRegion>
#include <QTimer>

#include <array>
#include <memory>

struct wl_callback;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace prismora {

// The ends of the surface's protocol objects (layerview.cpp).
void endSurface(wl_surface *surface);
void endLayerSurface(zwlr_layer_surface_v1 *layer);
void endFractionalScale(wp_fractional_scale_v1 *scale);
void endViewport(wp_viewport *viewport);
void endCallback(wl_callback *callback);

class ShmBuffer;
class WaylandClient;
struct StartOptions;
struct WaylandOutput;

// One output's animated picture, shown in a layer-shell surface that covers the output: in the
// background layer under every window (the wallpaper), or in the overlay layer over all of them,
// taking the keyboard (the idle screensaver). It has a picture and a rosette of its own, centred
// on the output, and draws at the output's scale: the fractional one the compositor prefers for
// the surface where it says (the buffer then shown at the surface's size through a viewport),
// else the output's whole one. The picture is drawn straight into two buffers shared with the
// compositor (SharedFrames), and frames go out as the compositor asks for them (its frame
// callbacks), no more often than the frame rate allows. When no frame callback comes for about
// a second (the output is off, covered by a full-screen window or not shown), the steps pause
// until the next one.
class LayerView : public QObject, private FrameTarget
{
    Q_OBJECT
public:
    enum class Layer { Background, Overlay };

    // The figures draw from `random`; without one, from a source seeded from the system's
    // entropy and the clock.
    // The view keeps what it needs of `output` (the compositor's object and how it was last
    // described), not the description itself, which goes when the output goes.
    LayerView(WaylandClient &client, const WaylandOutput &output, Layer layer,
              const StartOptions &options, std::unique_ptr<RandomSource> random = {});
    ~LayerView() override;

    // The animation of the picture shown: its pictureChanged() comes once per batch.
    Animation &animation() { return m_engine.animation(); }
    // The output described itself anew: the buffers follow its scale.
    void outputChanged(const WaylandOutput &output);

signals:
    // The compositor took the surface off for good (its output went away). The view has
    // stopped drawing; it is for its owner to delete.
    void closed();
    // The picture or a buffer could not be made (the memory was refused): the view has stopped
    // and shows nothing. One line.
    void failed(const QString &why);

private:
    void configure(std::uint32_t serial, QSize size);
    void stop();
    void fail(const QString &why);
    void applySize();
    double drawingScale() const;
    void makeBuffers(QSize pixels);
    void dropBuffers();
    void scheduleFrame();
    bool beginFrame() override;
    // Sends the buffer the picture is in, damaged where it changed, and moves the picture on.
    void frameChanged(Picture &held, const QRegion &changed) override;
    bool endFrame() override;
    void bufferReleased(int index);
    // The picture waits, undrawn, in a buffer the compositor holds: it goes home rather than
    // wait longer.
    void stopWaiting();
    void frameDone();

    WaylandClient &m_client;
    // The output's whole scale and its mode, as it last described itself.
    int m_outputScale = 1;
    QSize m_outputMode;
    AnimatedPicture m_engine;
    BandPool m_copyPool;
    SharedFrames m_frames;
    FrameBeat m_beat;
    // Runs while a frame callback is awaited: when it fires, nothing is seen.
    QTimer m_unseenTimer;
    // Runs while the picture waits for the compositor to let go of a buffer.
    QTimer m_waitTimer;
    // The surface's objects, ended in the reverse order: the frame callback and the buffers
    // first, the surface last.
    WaylandHandle<wl_surface, endSurface> m_surface;
    WaylandHandle<zwlr_layer_surface_v1, endLayerSurface> m_layer;
    WaylandHandle<wp_fractional_scale_v1, endFractionalScale> m_fractional;
    WaylandHandle<wp_viewport, endViewport> m_viewport;
    // The fractional scale the compositor prefers, in 120ths; 0 until it says.
    std::uint32_t m_preferred120 = 0;
    std::array<std::unique_ptr<ShmBuffer>, 2> m_buffers;
    WaylandHandle<wl_callback, endCallback> m_frame;
    // The frame committed in frameChanged(), to flush in endFrame().
    bool m_committed = false;
    // The surface's size as the compositor configured it, and the scale the picture is drawn at.
    QSize m_logicalSize;
    double m_scale = 1;
    bool m_configured = false;
    bool m_started = false;
    // Closed by the compositor, or failed: nothing more is drawn or sent.
    bool m_stopped = false;
    // A configure was answered: the next frame goes out even if nothing changed.
    bool m_mustCommit = false;
};

} // namespace prismora
