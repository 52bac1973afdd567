// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "seatinput.h"

#include "waylandclient.h"

#include <wayland-client.h>

#include <unistd.h>

namespace prismora {

namespace {

SeatInput *input(void *data)
{
    return static_cast<SeatInput *>(data);
}

QPointF place(wl_fixed_t x, wl_fixed_t y)
{
    return QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

// Each listener names every event of the versions bound; those that say nothing of a person's
// doing are empty.
const wl_keyboard_listener keyboardListener{
    // The key map comes as a file this client must close; keys need no map to count.
    [](void *, wl_keyboard *, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); },
    // Entering with keys already held is not a key pressed.
    [](void *, wl_keyboard *, std::uint32_t, wl_surface *, wl_array *) {},
    [](void *, wl_keyboard *, std::uint32_t, wl_surface *) {},
    [](void *data, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
            emit input(data)->touched();
    },
    [](void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t) {},
    [](void *, wl_keyboard *, std::int32_t, std::int32_t) {},
};

} // namespace

SeatInput::SeatInput(WaylandClient &client) : m_seat(client.seat())
{
    connect(&client, &WaylandClient::seatCapabilitiesChanged, this, &SeatInput::capabilities);
    capabilities(client.seatCapabilities());
}

SeatInput::~SeatInput()
{
    capabilities(0);
}

// The devices come and go with the seat's capabilities: a keyboard plugged in, a touch screen.
void SeatInput::capabilities(std::uint32_t capabilities)
{
    static const wl_pointer_listener pointerListener{
        [](void *data, wl_pointer *, std::uint32_t, wl_surface *, wl_fixed_t x, wl_fixed_t y) {
            input(data)->m_pointerPlace = place(x, y);
        },
        [](void *, wl_pointer *, std::uint32_t, wl_surface *) {},
        [](void *data, wl_pointer *, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            input(data)->pointerAt(place(x, y));
        },
        [](void *data, wl_pointer *, std::uint32_t, std::uint32_t, std::uint32_t,
           std::uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED)
                emit input(data)->touched();
        },
        [](void *data, wl_pointer *, std::uint32_t, std::uint32_t, wl_fixed_t) {
            emit input(data)->touched();
        },
        [](void *, wl_pointer *) {},
        [](void *, wl_pointer *, std::uint32_t) {},
        [](void *, wl_pointer *, std::uint32_t, std::uint32_t) {},
        [](void *, wl_pointer *, std::uint32_t, std::int32_t) {},
        [](void *, wl_pointer *, std::uint32_t, std::int32_t) {},
    };
    static const wl_touch_listener touchListener{
        [](void *data, wl_touch *, std::uint32_t, std::uint32_t, wl_surface *, std::int32_t,
           wl_fixed_t, wl_fixed_t) { emit input(data)->touched(); },
        [](void *, wl_touch *, std::uint32_t, std::uint32_t, std::int32_t) {},
        [](void *, wl_touch *, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {},
        [](void *, wl_touch *) {},
        [](void *, wl_touch *) {},
        [](void *, wl_touch *, std::int32_t, wl_fixed_t, wl_fixed_t) {},
        [](void *, wl_touch *, std::int32_t, wl_fixed_t) {},
    };
    const bool newer = wl_seat_get_version(m_seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
    const auto has = [capabilities](wl_seat_capability capability) {
        return (capabilities & capability) != 0;
    };
    if (has(WL_SEAT_CAPABILITY_KEYBOARD) && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &keyboardListener, this);
    } else if (!has(WL_SEAT_CAPABILITY_KEYBOARD) && m_keyboard) {
        newer ? wl_keyboard_release(m_keyboard) : wl_keyboard_destroy(m_keyboard);
        m_keyboard = nullptr;
    }
    if (has(WL_SEAT_CAPABILITY_POINTER) && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &pointerListener, this);
    } else if (!has(WL_SEAT_CAPABILITY_POINTER) && m_pointer) {
        newer ? wl_pointer_release(m_pointer) : wl_pointer_destroy(m_pointer);
        m_pointer = nullptr;
    }
    if (has(WL_SEAT_CAPABILITY_TOUCH) && !m_touch) {
        m_touch = wl_seat_get_touch(m_seat);
        wl_touch_add_listener(m_touch, &touchListener, this);
    } else if (!has(WL_SEAT_CAPABILITY_TOUCH) && m_touch) {
        newer ? wl_touch_release(m_touch) : wl_touch_destroy(m_touch);
        m_touch = nullptr;
    }
}

void SeatInput::pointerAt(QPointF place)
{
    if (place == m_pointerPlace)
        return;
    m_pointerPlace = place;
    emit touched();
}

} // namespace prismora
