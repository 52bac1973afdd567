// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "waylandclient.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace prismora {

namespace {

// The newest version of each interface this client knows.
constexpr std::uint32_t CompositorVersion = 4;
constexpr std::uint32_t OutputVersion = 4;
constexpr std::uint32_t LayerShellVersion = 4;

template <typename Interface>
Interface *bind(wl_registry *registry, std::uint32_t name, const wl_interface &interface,
                std::uint32_t offered, std::uint32_t known)
{
    return static_cast<Interface *>(
        wl_registry_bind(registry, name, &interface, std::min(offered, known)));
}

WaylandOutput *described(void *data)
{
    return static_cast<WaylandOutput *>(data);
}

// Lets go of an output: released where the compositor knows the request, else destroyed.
void releaseOutput(wl_output *output)
{
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

} // namespace

std::unique_ptr<WaylandClient> WaylandClient::connect(QString *error)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        const QByteArray socket = qgetenv("WAYLAND_SOCKET");
        const QByteArray named = qgetenv("WAYLAND_DISPLAY");
        *error = !socket.isEmpty()
                     ? QStringLiteral("the Wayland connection in WAYLAND_SOCKET does not answer")
                     : QStringLiteral("no Wayland compositor answers at '%1'%2")
                           .arg(named.isEmpty() ? QStringLiteral("wayland-0")
                                                : QString::fromLocal8Bit(named),
                                named.isEmpty() ? QStringLiteral(" (WAYLAND_DISPLAY is not set)")
                                                : QString());
        return nullptr;
    }
    std::unique_ptr<WaylandClient> client(new WaylandClient(display));
    // The first round trip brings the globals, the second what the outputs say of themselves.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        *error = QStringLiteral("the Wayland compositor broke the connection at the start");
        return nullptr;
    }
    return client;
}

WaylandClient::WaylandClient(wl_display *display) : m_display(display)
{
    static const wl_registry_listener listener{&WaylandClient::global,
                                               &WaylandClient::globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    m_events = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    QObject::connect(m_events, &QSocketNotifier::activated, this, &WaylandClient::readEvents);
    // What was asked for while handling anything goes out before the loop waits again.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_gone)
                return;
            if (wl_display_dispatch_pending(m_display) < 0)
                lose();
            else
                flush();
        });
}

WaylandClient::~WaylandClient()
{
    for (const auto &output : m_outputs)
        releaseOutput(output->output);
    if (m_idleNotifier)
        ext_idle_notifier_v1_destroy(m_idleNotifier);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_fractionalScale)
        wp_fractional_scale_manager_v1_destroy(m_fractionalScale);
    if (m_viewporter)
        wp_viewporter_destroy(m_viewporter);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_layerShell)
        zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

std::vector<WaylandOutput *> WaylandClient::outputs() const
{
    std::vector<WaylandOutput *> described;
    for (const auto &output : m_outputs)
        if (output->described)
            described.push_back(output.get());
    return described;
}

QStringList WaylandClient::outputNames() const
{
    QStringList names;
    for (const WaylandOutput *output : outputs())
        names << output->name;
    return names;
}

void WaylandClient::flush()
{
    // A full socket (EAGAIN) keeps the rest for the next flush.
    if (!m_gone && wl_display_flush(m_display) < 0 && errno != EAGAIN)
        lose();
}

void WaylandClient::readEvents()
{
    if (m_gone)
        return;
    if (wl_display_dispatch(m_display) < 0)
        lose();
    else
        flush();
}

void WaylandClient::lose()
{
    if (m_gone)
        return;
    m_gone = true;
    m_events->setEnabled(false);
    emit gone();
}

void WaylandClient::global(void *data, wl_registry *registry, std::uint32_t name,
                           const char *interface, std::uint32_t version)
{
    auto *client = static_cast<WaylandClient *>(data);
    const auto is = [interface](const wl_interface &known) {
        return std::strcmp(interface, known.name) == 0;
    };
    if (is(wl_compositor_interface) && !client->m_compositor && version >= CompositorVersion)
        client->m_compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version,
                                                   CompositorVersion);
    else if (is(wl_shm_interface) && !client->m_shm)
        client->m_shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    else if (is(zwlr_layer_shell_v1_interface) && !client->m_layerShell)
        client->m_layerShell = bind<zwlr_layer_shell_v1>(
            registry, name, zwlr_layer_shell_v1_interface, version, LayerShellVersion);
    else if (is(wl_seat_interface) && !client->m_seat)
        client->m_seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 1);
    else if (is(ext_idle_notifier_v1_interface) && !client->m_idleNotifier)
        client->m_idleNotifier =
            bind<ext_idle_notifier_v1>(registry, name, ext_idle_notifier_v1_interface, version, 1);
    else if (is(org_kde_kwin_idle_interface) && !client->m_kdeIdle)
        client->m_kdeIdle =
            bind<org_kde_kwin_idle>(registry, name, org_kde_kwin_idle_interface, version, 1);
    else if (is(wp_fractional_scale_manager_v1_interface) && !client->m_fractionalScale)
        client->m_fractionalScale = bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    else if (is(wp_viewporter_interface) && !client->m_viewporter)
        client->m_viewporter =
            bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    else if (is(wl_output_interface))
        client->addOutput(name, version);
}

void WaylandClient::globalRemove(void *data, wl_registry *, std::uint32_t name)
{
    auto *client = static_cast<WaylandClient *>(data);
    auto &outputs = client->m_outputs;
    const auto found = std::find_if(outputs.begin(), outputs.end(), [name](const auto &output) {
        return output->globalName == name;
    });
    if (found == outputs.end())
        return;
    std::unique_ptr<WaylandOutput> output = std::move(*found);
    outputs.erase(found);
    if (output->described)
        emit client->outputRemoved(output.get());
    releaseOutput(output->output);
}

void WaylandClient::addOutput(std::uint32_t name, std::uint32_t version)
{
    static const wl_output_listener listener{
        // geometry: the physical layout says nothing the picture needs.
        [](void *, wl_output *, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
           std::int32_t, const char *, const char *, std::int32_t) {},
        [](void *data, wl_output *, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            if (flags & WL_OUTPUT_MODE_CURRENT)
                described(data)->modeSize = QSize(width, height);
        },
        [](void *data, wl_output *) { described(data)->client->outputDone(described(data)); },
        [](void *data, wl_output *, std::int32_t factor) {
            described(data)->scale = std::max(1, factor);
        },
        [](void *data, wl_output *, const char *outputName) {
            described(data)->name = QString::fromUtf8(outputName);
        },
        // description: a human's words, not a name to choose by.
        [](void *, wl_output *, const char *) {},
    };
    auto output = std::make_unique<WaylandOutput>();
    output->client = this;
    output->globalName = name;
    output->output = bind<wl_output>(m_registry, name, wl_output_interface, version, OutputVersion);
    wl_output_add_listener(output->output, &listener, output.get());
    m_outputs.push_back(std::move(output));
}

void WaylandClient::outputDone(WaylandOutput *output)
{
    if (!output->described) {
        output->described = true;
        emit outputAdded(output);
    } else {
        emit outputChanged(output);
    }
}

} // namespace prismora
