// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "waylandclient.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/un.h>

namespace prismora {

namespace {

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

} // namespace prismora
