// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "waylandclient.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/un.h>

namespace prismora {

namespace {

// The newest version of each interface this client knows.
constexpr std::uint32_t CompositorVersion = 4;
constexpr std::uint32_t OutputVersion = 4;
constexpr std::uint32_t LayerShellVersion = 4;
// Pointer frames and the keyboard's repeat info are the newest events heard of.
constexpr std::uint32_t SeatVersion = 5;
constexpr std::uint32_t XdgOutputVersion = 3;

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

// What libwayland would print itself (a missing runtime folder, a protocol error) is kept for
// our own one line instead of going to stderr beside it.
QString g_lastLibraryLine;

extern "C" void keepLibraryLine(const char *format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    g_lastLibraryLine = QString::fromLocal8Bit(line).trimmed();
}

// The socket libwayland would connect to, or why there is none, in one line.
std::optional<QString> socketPath(const QString &name, QString *error)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        *error = QStringLiteral("XDG_RUNTIME_DIR is not set, so the Wayland socket '%1' cannot "
                                "be found")
                     .arg(name);
        return std::nullopt;
    }
    return runtime + QLatin1Char('/') + name;
}

} // namespace

void endDisplay(wl_display *display)
{
    // Whatever the socket takes at once; nothing waits on the compositor at the end.
    wl_display_flush(display);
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

void endShm(wl_shm *shm)
{
    wl_shm_destroy(shm);
}

void endLayerShell(zwlr_layer_shell_v1 *shell)
{
    zwlr_layer_shell_v1_destroy(shell);
}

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

void endSync(wl_callback *callback)
{
    wl_callback_destroy(callback);
}

std::unique_ptr<WaylandClient> WaylandClient::connect(QString *error)
{
    wl_log_set_handler_client(keepLibraryLine);
    const QByteArray socket = qgetenv("WAYLAND_SOCKET");
    // Set but empty hands over no connection (libwayland would read it as descriptor 0).
    if (socket.isEmpty())
        qunsetenv("WAYLAND_SOCKET");
    QString where = QStringLiteral("the Wayland connection in WAYLAND_SOCKET");
    wl_display *display = nullptr;
    if (!socket.isEmpty()) {
        display = wl_display_connect(nullptr);
        if (!display) {
            *error = QStringLiteral("the Wayland connection in WAYLAND_SOCKET cannot be used");
            return nullptr;
        }
    } else {
        // An empty WAYLAND_DISPLAY names no socket: the usual one is tried, as when unset.
        const QString named = qEnvironmentVariable("WAYLAND_DISPLAY");
        const QString name = named.isEmpty() ? QStringLiteral("wayland-0") : named;
        const QString unset = !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                                  ? QStringLiteral(" (WAYLAND_DISPLAY is not set)")
                              : named.isEmpty() ? QStringLiteral(" (WAYLAND_DISPLAY is empty)")
                                                : QString();
        const std::optional<QString> path = socketPath(name, error);
        if (!path)
            return nullptr;
        const QByteArray encoded = QFile::encodeName(*path);
        if (encoded.size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
            *error = QStringLiteral("the Wayland socket's path '%1' is too long: a socket's "
                                    "path has at most %2 bytes")
                         .arg(*path)
                         .arg(sizeof(sockaddr_un::sun_path) - 1);
            return nullptr;
        }
        display = wl_display_connect(encoded.constData());
        if (!display) {
            *error = QStringLiteral("no Wayland compositor answers at '%1'%2").arg(name, unset);
            return nullptr;
        }
        where = QStringLiteral("the Wayland compositor at '%1'").arg(name);
    }
    return std::unique_ptr<WaylandClient>(new WaylandClient(display, where));
}

WaylandClient::WaylandClient(wl_display *display, QString where)
    : m_display(display), m_where(std::move(where))
{
    static const wl_registry_listener listener{&WaylandClient::global,
                                               &WaylandClient::globalRemove};
    m_registry.reset(wl_display_get_registry(display));
    wl_registry_add_listener(m_registry.get(), &listener, this);
    const int fd = wl_display_get_fd(display);
    m_readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    QObject::connect(m_readable, &QSocketNotifier::activated, this, &WaylandClient::readEvents);
    m_writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    QObject::connect(m_writable, &QSocketNotifier::activated, this, &WaylandClient::flush);
    // Before the loop waits: the events read so far are handled, this thread says it will read
    // the socket next, and what was asked for meanwhile goes out.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                         &WaylandClient::prepareToSleep);
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, this, [this] {
        emit startFailed(QStringLiteral("%1 did not answer within %2 seconds")
                             .arg(m_where)
                             .arg(m_deadline.interval() / 1000));
    });
}

WaylandClient::~WaylandClient()
{
    if (std::exchange(m_reading, false))
        wl_display_cancel_read(m_display.get());
    // The members end the protocol objects, in the reverse order of their making.
    delete std::exchange(m_readable, nullptr);
    delete std::exchange(m_writable, nullptr);
}

void WaylandClient::start(int deadlineMs)
{
    // The first round trip brings the globals, the second what the outputs say of themselves.
    m_syncsLeft = 2;
    sync();
    m_deadline.start(deadlineMs);
    flush();
}

void WaylandClient::sync()
{
    static const wl_callback_listener listener{
        [](void *data, wl_callback *, std::uint32_t) {
            auto *client = static_cast<WaylandClient *>(data);
            client->m_sync.reset();
            if (--client->m_syncsLeft > 0) {
                client->sync();
                return;
            }
            client->m_deadline.stop();
            emit client->ready();
        },
    };
    m_sync.reset(wl_display_sync(m_display.get()));
    wl_callback_add_listener(m_sync.get(), &listener, this);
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
    if (m_gone)
        return;
    if (wl_display_flush(m_display.get()) >= 0) {
        m_writable->setEnabled(false);
        return;
    }
    // A full socket keeps the rest until it can take more.
    if (errno == EAGAIN)
        m_writable->setEnabled(true);
    else
        lose();
}

void WaylandClient::prepareToSleep()
{
    if (m_gone)
        return;
    while (!m_reading && wl_display_prepare_read(m_display.get()) != 0)
        if (wl_display_dispatch_pending(m_display.get()) < 0)
            return lose();
    m_reading = true;
    flush();
}

void WaylandClient::readEvents()
{
    if (m_gone)
        return;
    // Woken before the loop slept once (at the very start): the read is prepared now.
    if (!m_reading && wl_display_prepare_read(m_display.get()) != 0)
        return dispatch();
    m_reading = false;
    if (wl_display_read_events(m_display.get()) < 0)
        return lose();
    dispatch();
}

void WaylandClient::dispatch()
{
    if (wl_display_dispatch_pending(m_display.get()) < 0)
        lose();
    else
        flush();
}

void WaylandClient::lose()
{
    if (m_gone)
        return;
    m_gone = true;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    m_deadline.stop();
    const int error = wl_display_get_error(m_display.get());
    if (error == EPROTO) {
        const wl_interface *interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(m_display.get(), &interface, &id);
        m_failure = QStringLiteral("the Wayland compositor ended the connection over a protocol "
                                   "error of %1@%2, code %3")
                        .arg(interface ? QLatin1String(interface->name) : QLatin1String("?"))
                        .arg(id)
                        .arg(code);
        if (!g_lastLibraryLine.isEmpty())
            m_failure += QStringLiteral(" (%1)").arg(g_lastLibraryLine);
    } else if (error != 0 && error != EPIPE && error != ECONNRESET) {
        m_failure = QStringLiteral("the connection to the Wayland compositor failed: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    // Closed before it answered: it did not let the program start. An error is said as at any
    // other time.
    if (m_syncsLeft > 0 && m_failure.isEmpty())
        emit startFailed(QStringLiteral("%1 closed the connection at the start").arg(m_where));
    else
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
        for (const auto &output : client->m_outputs)
            client->describeInFull(*output);
    } else if (is(wl_output_interface))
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
}

void WaylandClient::addOutput(std::uint32_t name, std::uint32_t version)
{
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
    output->output.reset(
        bind<wl_output>(m_registry.get(), name, wl_output_interface, version, OutputVersion));
    wl_output_add_listener(output->output.get(), &listener, output.get());
    if (m_xdgOutputs)
        describeInFull(*output);
    m_outputs.push_back(std::move(output));
}

// Where the compositor says where an output lies in its space, and how large it is there.
void WaylandClient::describeInFull(WaylandOutput &output)
{
    static const zxdg_output_v1_listener listener{
        [](void *data, zxdg_output_v1 *, std::int32_t x, std::int32_t y) {
            described(data)->position = QPoint(x, y);
        },
        [](void *data, zxdg_output_v1 *, std::int32_t width, std::int32_t height) {
            described(data)->logicalSize = QSize(width, height);
        },
        [](void *, zxdg_output_v1 *) {},
        [](void *, zxdg_output_v1 *, const char *) {},
        [](void *, zxdg_output_v1 *, const char *) {},
    };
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
            client->m_seatCapabilities = capabilities;
            emit client->seatCapabilitiesChanged(capabilities);
        },
        [](void *, wl_seat *, const char *) {},
    };
    m_seat.reset(bind<wl_seat>(m_registry.get(), name, wl_seat_interface, version, SeatVersion));
    wl_seat_add_listener(m_seat.get(), &listener, this);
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
