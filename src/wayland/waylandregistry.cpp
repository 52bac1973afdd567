// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the compositor offers the client: its globals bound at the versions this client knows,
// the outputs as they describe themselves, the seat, and the requests that end each of them.

#include "waylandclient.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace prismora {

namespace {

// The newest version of each interface this client knows.
constexpr std::uint32_t CompositorVersion = 4;
// The listener in addOutput() has a handler for each event up to this version. Raising it means
// adding handlers for whatever events the newer version brings, since libwayland aborts on an
// event whose handler is null.
constexpr std::uint32_t OutputVersion = 4;
constexpr std::uint32_t LayerShellVersion = 4;
// Pointer frames and the keyboard's repeat info are the newest events heard of.
constexpr std::uint32_t SeatVersion = 5;
// From version 3 on, a change of an xdg-output is closed by the done event of its wl_output, which
// is where outputDone() hears of it.
constexpr std::uint32_t XdgOutputVersion = 3;

// Binds at the lower of the two versions: a seat offered at 8 and known up to 5 is bound at 5, one
// offered at 3 stays at 3. Asking for more than was offered is a protocol error, and binding above
// the known version would let in events the listeners have no handlers for.
template <typename Interface>
Interface *bind(wl_registry *registry, std::uint32_t name, const wl_interface &interface,
                std::uint32_t offered, std::uint32_t known)
{
    return static_cast<Interface *>(
        wl_registry_bind(registry, name, &interface, std::min(offered, known)));
}

// The listeners' data pointer is the WaylandOutput itself. Each one is allocated on its own and
// held by unique_ptr, so the pointer stays good when m_outputs grows or closes a gap.
WaylandOutput *described(void *data)
{
    return static_cast<WaylandOutput *>(data);
}

} // namespace

void endDisplay(wl_display *display)
{
    // Whatever the socket takes at once; nothing waits on the compositor at the end.
    wl_display_flush(display);
    // Requests the socket did not take in the flush are dropped here. The compositor frees what a
    // client held once its connection closes.
    wl_display_disconnect(display);
}

void endRegistry(wl_registry *registry)
{
    wl_registry_destroy(registry);
}

void endCompositor(wl_compositor *compositor)
{
    wl_compositor_destroy(compositor);
}

// wl_shm is bound at version 1, which has no release request, so only the client's proxy goes and
// the compositor is told nothing.
void endShm(wl_shm *shm)
{
    wl_shm_destroy(shm);
}

void endLayerShell(zwlr_layer_shell_v1 *shell)
{
    zwlr_layer_shell_v1_destroy(shell);
}

// The release request exists from version 5 on. A seat bound at 4 must not be sent it, so there
// the proxy alone is destroyed.
void endSeat(wl_seat *seat)
{
    releaseOrDestroy(seat, WL_SEAT_RELEASE_SINCE_VERSION, wl_seat_release, wl_seat_destroy);
}

void endIdleNotifier(ext_idle_notifier_v1 *notifier)
{
    ext_idle_notifier_v1_destroy(notifier);
}

void endKdeIdle(org_kde_kwin_idle *idle)
{
    org_kde_kwin_idle_destroy(idle);
}

void endFractionalScaleManager(wp_fractional_scale_manager_v1 *manager)
{
    wp_fractional_scale_manager_v1_destroy(manager);
}

void endViewporter(wp_viewporter *viewporter)
{
    wp_viewporter_destroy(viewporter);
}

void endXdgOutputManager(zxdg_output_manager_v1 *manager)
{
    zxdg_output_manager_v1_destroy(manager);
}

// An output is released where the compositor knows the request, else destroyed.
void endOutput(wl_output *output)
{
    releaseOrDestroy(output, WL_OUTPUT_RELEASE_SINCE_VERSION, wl_output_release, wl_output_destroy);
}

void endXdgOutput(zxdg_output_v1 *output)
{
    zxdg_output_v1_destroy(output);
}

// Ending a callback that has not fired yet also cancels it: its done event no longer reaches the
// listener.
void endSync(wl_callback *callback)
{
    wl_callback_destroy(callback);
}

// Runs once for each global the compositor announces. Except for outputs, the first of a kind is
// kept and later ones are ignored, because their handle is already set; unknown interfaces match
// nothing and stay unbound.
void WaylandClient::global(void *data, wl_registry *registry, std::uint32_t name,
                           const char *interface, std::uint32_t version)
{
    auto *client = static_cast<WaylandClient *>(data);
    // The interface arrives as text from the wire, so its characters are compared, not its
    // address.
    const auto is = [interface](const wl_interface &known) {
        return std::strcmp(interface, known.name) == 0;
    };
    // The compositor is the one global with a least version: below 4 it is left unbound and
    // compositor() stays null. The others are taken at whatever version is offered.
    if (is(wl_compositor_interface) && !client->m_compositor && version >= CompositorVersion)
        client->m_compositor.reset(bind<wl_compositor>(registry, name, wl_compositor_interface,
                                                       version, CompositorVersion));
    else if (is(wl_shm_interface) && !client->m_shm)
        client->m_shm.reset(bind<wl_shm>(registry, name, wl_shm_interface, version, 1));
    else if (is(zwlr_layer_shell_v1_interface) && !client->m_layerShell)
        client->m_layerShell.reset(bind<zwlr_layer_shell_v1>(
            registry, name, zwlr_layer_shell_v1_interface, version, LayerShellVersion));
    else if (is(wl_seat_interface) && !client->m_seat)
        client->addSeat(name, version);
    else if (is(ext_idle_notifier_v1_interface) && !client->m_idleNotifier)
        client->m_idleNotifier.reset(
            bind<ext_idle_notifier_v1>(registry, name, ext_idle_notifier_v1_interface, version, 1));
    else if (is(org_kde_kwin_idle_interface) && !client->m_kdeIdle)
        client->m_kdeIdle.reset(
            bind<org_kde_kwin_idle>(registry, name, org_kde_kwin_idle_interface, version, 1));
    else if (is(wp_fractional_scale_manager_v1_interface) && !client->m_fractionalScale)
        client->m_fractionalScale.reset(bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1));
    else if (is(wp_viewporter_interface) && !client->m_viewporter)
        client->m_viewporter.reset(
            bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1));
    else if (is(zxdg_output_manager_v1_interface) && !client->m_xdgOutputs) {
        client->m_xdgOutputs.reset(bind<zxdg_output_manager_v1>(
            registry, name, zxdg_output_manager_v1_interface, version, XdgOutputVersion));
        // Globals come in no fixed order. Outputs announced before the xdg-output manager get
        // their placement here, later ones in addOutput(), so each gets it once.
        for (const auto &output : client->m_outputs)
            client->describeInFull(*output);
    } else if (is(wl_output_interface))
        client->addOutput(name, version);
}

// Only outputs are given up when their global goes. The name of another global is not found in the
// list, and its handle stays as it is.
void WaylandClient::globalRemove(void *data, wl_registry *, std::uint32_t name)
{
    auto *client = static_cast<WaylandClient *>(data);
    auto &outputs = client->m_outputs;
    const auto found = std::find_if(outputs.begin(), outputs.end(), [name](const auto &output) {
        return output->globalName == name;
    });
    if (found == outputs.end())
        return;
    // Taken out of the list before the signal, so that slots find m_outputs without it, yet still
    // owned here so that the pointer they get is valid until the signal returns.
    std::unique_ptr<WaylandOutput> output = std::move(*found);
    outputs.erase(found);
    // An output that goes before its first done event was never announced by outputAdded(), so its
    // end is not announced either.
    if (output->described)
        emit client->outputRemoved(output.get());
}

void WaylandClient::addOutput(std::uint32_t name, std::uint32_t version)
{
    // Static because libwayland keeps the pointer to the listener and does not copy it. The
    // handlers stand in the protocol's order of events; they only store values, and done is what
    // reports them.
    static const wl_output_listener listener{
        // geometry: its place in the compositor's space; the physical rest says nothing the
        // picture needs.
        [](void *data, wl_output *, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
           std::int32_t, const char *, const char *, std::int32_t) {
            // Where xdg-output places it, that place holds.
            if (!described(data)->placement)
                described(data)->position = QPoint(x, y);
        },
        [](void *data, wl_output *, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            // A compositor may list modes that are not in use; only the current one counts.
            if (flags & WL_OUTPUT_MODE_CURRENT)
                described(data)->modeSize = QSize(width, height);
        },
        [](void *data, wl_output *) { described(data)->client->outputDone(described(data)); },
        [](void *data, wl_output *, std::int32_t factor) {
            // A factor of 0 or less becomes 1, so the scale can be divided by.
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
    // Kept because globalRemove() is told this number and nothing else.
    output->globalName = name;
    output->output.reset(
        bind<wl_output>(m_registry.get(), name, wl_output_interface, version, OutputVersion));
    // The bind request is only queued so far, so the listener is in place before the first event
    // of this output can be dispatched.
    wl_output_add_listener(output->output.get(), &listener, output.get());
    if (m_xdgOutputs)
        describeInFull(*output);
    m_outputs.push_back(std::move(output));
}

// Where the compositor says where an output lies in its space, and how large it is there.
void WaylandClient::describeInFull(WaylandOutput &output)
{
    // These handlers send no signal themselves; the values are reported with the next done event
    // of the wl_output.
    static const zxdg_output_v1_listener listener{
        [](void *data, zxdg_output_v1 *, std::int32_t x, std::int32_t y) {
            described(data)->position = QPoint(x, y);
        },
        [](void *data, zxdg_output_v1 *, std::int32_t width, std::int32_t height) {
            // The size after scaling and rotation: a mode of 3840 by 2160 shown at a factor of 1.5
            // is 2560 by 1440 here.
            described(data)->logicalSize = QSize(width, height);
        },
        [](void *, zxdg_output_v1 *) {},
        [](void *, zxdg_output_v1 *, const char *) {},
        [](void *, zxdg_output_v1 *, const char *) {},
    };
    // Once placement is set, the geometry handler in addOutput() leaves the position alone.
    output.placement.reset(
        zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs.get(), output.output.get()));
    zxdg_output_v1_add_listener(output.placement.get(), &listener, &output);
}

// The seat says what it has once bound, and again when that changes: heard from the start, so
// that whoever watches the input later knows it.
void WaylandClient::addSeat(std::uint32_t name, std::uint32_t version)
{
    static const wl_seat_listener listener{
        [](void *data, wl_seat *, std::uint32_t capabilities) {
            auto *client = static_cast<WaylandClient *>(data);
            // Stored before the signal, so a slot that calls seatCapabilities() gets the new
            // value.
            client->m_seatCapabilities = capabilities;
            emit client->seatCapabilitiesChanged(capabilities);
        },
        [](void *, wl_seat *, const char *) {},
    };
    m_seat.reset(bind<wl_seat>(m_registry.get(), name, wl_seat_interface, version, SeatVersion));
    wl_seat_add_listener(m_seat.get(), &listener, this);
}

// Called at the end of each group of output events. The first makes the output known, and each
// later one counts as a change, with no comparison against the earlier values.
void WaylandClient::outputDone(WaylandOutput *output)
{
    if (!output->described) {
        // Set before the signal, so that slots already see the output as described.
        output->described = true;
        emit outputAdded(output);
    } else {
        emit outputChanged(output);
    }
}

} // namespace prismora
