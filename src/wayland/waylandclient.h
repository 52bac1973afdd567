// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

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
class QSocketNotifier;

namespace prismora {

class WaylandClient;

// One output of the compositor, as it last described itself.
struct WaylandOutput
{
    WaylandClient *client = nullptr;
    wl_output *output = nullptr;
    std::uint32_t globalName = 0;
    // The compositor's name of it ("HDMI-A-1"); empty where it names none.
    QString name;
    // How many buffer pixels make one surface pixel on it.
    int scale = 1;
    // Its current mode, in pixels.
    QSize modeSize;
    // It has described itself once in full.
    bool described = false;
};

// The connection to a Wayland compositor: the globals the screen modes use and the outputs as
// they come, change and go. Events are read and handled on the thread of the event loop.
class WaylandClient : public QObject
{
    Q_OBJECT
public:
    // Connects to the compositor $WAYLAND_SOCKET or $WAYLAND_DISPLAY names, and waits until it
    // has announced its globals and described its outputs. On failure returns null and puts
    // one line in `error`.
    static std::unique_ptr<WaylandClient> connect(QString *error);
    ~WaylandClient() override;

    wl_display *display() const { return m_display; }
    wl_compositor *compositor() const { return m_compositor; }
    wl_shm *shm() const { return m_shm; }
    zwlr_layer_shell_v1 *layerShell() const { return m_layerShell; }
    wl_seat *seat() const { return m_seat; }
    ext_idle_notifier_v1 *idleNotifier() const { return m_idleNotifier; }
    org_kde_kwin_idle *kdeIdle() const { return m_kdeIdle; }
    // Both or neither: a surface told its output's fractional scale, and the viewport that
    // shows a buffer of that many pixels at the surface's size.
    wp_fractional_scale_manager_v1 *fractionalScale() const
    {
        return m_viewporter ? m_fractionalScale : nullptr;
    }
    wp_viewporter *viewporter() const { return m_fractionalScale ? m_viewporter : nullptr; }
    // The outputs described so far, in the compositor's order.
    std::vector<WaylandOutput *> outputs() const;
    // Their names, in the same order.
    QStringList outputNames() const;

    // Sends the requests made so far.
    void flush();

signals:
    // An output has described itself for the first time.
    void outputAdded(prismora::WaylandOutput *output);
    // A described output has a new mode or scale.
    void outputChanged(prismora::WaylandOutput *output);
    // An output goes away; it is deleted once the signal returns.
    void outputRemoved(prismora::WaylandOutput *output);
    // The compositor went away, or the connection broke.
    void gone();

private:
    explicit WaylandClient(wl_display *display);
    void readEvents();
    void lose();

    static void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
                       std::uint32_t version);
    static void globalRemove(void *data, wl_registry *registry, std::uint32_t name);
    void addOutput(std::uint32_t name, std::uint32_t version);
    void outputDone(WaylandOutput *output);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_compositor *m_compositor = nullptr;
    wl_shm *m_shm = nullptr;
    zwlr_layer_shell_v1 *m_layerShell = nullptr;
    wl_seat *m_seat = nullptr;
    ext_idle_notifier_v1 *m_idleNotifier = nullptr;
    org_kde_kwin_idle *m_kdeIdle = nullptr;
    wp_fractional_scale_manager_v1 *m_fractionalScale = nullptr;
    wp_viewporter *m_viewporter = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> m_outputs;
    QSocketNotifier *m_events = nullptr;
    bool m_gone = false;
};

} // namespace prismora
