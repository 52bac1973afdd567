// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "waylandhandle.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
class QSocketNotifier;

namespace prismora {

class WaylandClient;

// The ends of the client's protocol objects (waylandclient.cpp).
void endDisplay(wl_display *display);
void endRegistry(wl_registry *registry);
void endCompositor(wl_compositor *compositor);
void endShm(wl_shm *shm);
void endLayerShell(zwlr_layer_shell_v1 *shell);
void endSeat(wl_seat *seat);
void endIdleNotifier(ext_idle_notifier_v1 *notifier);
void endKdeIdle(org_kde_kwin_idle *idle);
void endFractionalScaleManager(wp_fractional_scale_manager_v1 *manager);
void endViewporter(wp_viewporter *viewporter);
void endXdgOutputManager(zxdg_output_manager_v1 *manager);
void endOutput(wl_output *output);
void endXdgOutput(zxdg_output_v1 *output);
void endSync(wl_callback *callback);

// One output of the compositor, as it last described itself.
struct WaylandOutput
{
    WaylandClient *client = nullptr;
    WaylandHandle<wl_output, endOutput> output;
    std::uint32_t globalName = 0;
    // The compositor's name of it ("HDMI-A-1"); empty where it names none.
    QString name;
    // How many buffer pixels make one surface pixel on it.
    int scale = 1;
    // Its current mode, in pixels.
    QSize modeSize;
    // Its place and size in the compositor's space, where the compositor says (xdg-output);
    // else its place as wl_output gives it, and an invalid size.
    QPoint position;
    QSize logicalSize;
    // Where the compositor tells the place and size (xdg-output); ends before the output.
    WaylandHandle<zxdg_output_v1, endXdgOutput> placement;
    // It has described itself once in full.
    bool described = false;
};

// The connection to a Wayland compositor: the globals the screen modes use and the outputs as
// they come, change and go. Nothing here waits on the compositor: events are read when the
// socket has some, on the thread of the event loop, and requests go out before the loop sleeps
// (what a full socket keeps back goes once it can take more).
class WaylandClient : public QObject
{
    Q_OBJECT
public:
    // Connects to the compositor $WAYLAND_SOCKET or $WAYLAND_DISPLAY names. On failure returns
    // null and puts one line in `error`.
    static std::unique_ptr<WaylandClient> connect(QString *error);
    ~WaylandClient() override;

    // Asks for the globals and the outputs' descriptions: ready() once the compositor has
    // given them, startFailed() if it has not within `deadlineMs` (or the connection broke).
    void start(int deadlineMs);

    wl_display *display() const { return m_display.get(); }
    wl_compositor *compositor() const { return m_compositor.get(); }
    wl_shm *shm() const { return m_shm.get(); }
    zwlr_layer_shell_v1 *layerShell() const { return m_layerShell.get(); }
    wl_seat *seat() const { return m_seat.get(); }
    // What the seat has, as wl_seat_capability flags: a keyboard, a pointer, a touch screen.
    std::uint32_t seatCapabilities() const { return m_seatCapabilities; }
    ext_idle_notifier_v1 *idleNotifier() const { return m_idleNotifier.get(); }
    org_kde_kwin_idle *kdeIdle() const { return m_kdeIdle.get(); }
    // Both or neither: a surface told its output's fractional scale, and the viewport that
    // shows a buffer of that many pixels at the surface's size.
    wp_fractional_scale_manager_v1 *fractionalScale() const
    {
        return m_viewporter ? m_fractionalScale.get() : nullptr;
    }
    wp_viewporter *viewporter() const { return m_fractionalScale ? m_viewporter.get() : nullptr; }
    // The outputs described so far, in the compositor's order.
    std::vector<WaylandOutput *> outputs() const;
    // Their names, in the same order.
    QStringList outputNames() const;

    // Sends the requests made so far, as far as the socket takes them now.
    void flush();
    // Why the connection ended, in one line; empty while it lasts and when the compositor
    // simply went away (the end of its session).
    QString failure() const { return m_failure; }

signals:
    // The compositor has announced its globals and described its outputs.
    void ready();
    // It stayed silent past the deadline, or closed the connection before it answered; one line.
    void startFailed(const QString &why);
    // The seat gained or lost a keyboard, a pointer or a touch screen.
    void seatCapabilitiesChanged(std::uint32_t capabilities);
    // An output has described itself for the first time.
    void outputAdded(prismora::WaylandOutput *output);
    // A described output has a new mode or scale.
    void outputChanged(prismora::WaylandOutput *output);
    // An output goes away; it is deleted once the signal returns.
    void outputRemoved(prismora::WaylandOutput *output);
    // The compositor went away, or the connection broke (at the start too): failure() says
    // which.
    void gone();

private:
    WaylandClient(wl_display *display, QString where);
    void prepareToSleep();
    void readEvents();
    void dispatch();
    void lose();
    void sync();

    static void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
                       std::uint32_t version);
    static void globalRemove(void *data, wl_registry *registry, std::uint32_t name);
    void addOutput(std::uint32_t name, std::uint32_t version);
    void addSeat(std::uint32_t name, std::uint32_t version);
    void describeInFull(WaylandOutput &output);
    void outputDone(WaylandOutput *output);

    // The connection first, ended last (its end sends what the others' ends asked for); the
    // outputs last, ended first.
    WaylandHandle<wl_display, endDisplay> m_display;
    // The compositor as the user knows it, for messages: "the Wayland compositor at 'wayland-1'".
    QString m_where;
    WaylandHandle<wl_registry, endRegistry> m_registry;
    WaylandHandle<wl_compositor, endCompositor> m_compositor;
    WaylandHandle<wl_shm, endShm> m_shm;
    WaylandHandle<zwlr_layer_shell_v1, endLayerShell> m_layerShell;
    WaylandHandle<wl_seat, endSeat> m_seat;
    std::uint32_t m_seatCapabilities = 0;
    WaylandHandle<ext_idle_notifier_v1, endIdleNotifier> m_idleNotifier;
    WaylandHandle<org_kde_kwin_idle, endKdeIdle> m_kdeIdle;
    WaylandHandle<wp_fractional_scale_manager_v1, endFractionalScaleManager> m_fractionalScale;
    WaylandHandle<wp_viewporter, endViewporter> m_viewporter;
    WaylandHandle<zxdg_output_manager_v1, endXdgOutputManager> m_xdgOutputs;
    std::vector<std::unique_ptr<WaylandOutput>> m_outputs;
    // The round trip of the start under way, if the compositor has not answered it.
    WaylandHandle<wl_callback, endSync> m_sync;
    QSocketNotifier *m_readable = nullptr;
    QSocketNotifier *m_writable = nullptr;
    QTimer m_deadline;
    QString m_failure;
    // Round trips still to come before the start is complete.
    int m_syncsLeft = 0;
    // This thread has said it will read the socket (wl_display_prepare_read) and not yet done so.
    bool m_reading = false;
    bool m_gone = false;
};

} // namespace prismora
