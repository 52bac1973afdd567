// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "seatinput.h"

#include "waylandclient.h"

#include <wayland-client.h>

#include <unistd.h>

namespace prismora {

namespace {

// The pointer is the `this` that capabilities() gives with every listener, so a listener from this
// file must be added with a SeatInput as its data.
SeatInput *input(void *data)
{
    return static_cast<SeatInput *>(data);
}

// Surface positions come as fixed-point numbers in 256ths: 384 becomes 1.5. Equal input gives
// equal points, which the comparison in pointerAt() relies on.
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
        // Only the press counts: letting go of a key that was held when the surface got the
        // keyboard is no new act.
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
            emit input(data)->touched();
    },
    [](void *, wl_keyboard *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t) {},
    [](void *, wl_keyboard *, std::int32_t, std::int32_t) {},
};

} // namespace

// The release request exists from version 3 of the interface; an older object can only be
// destroyed on the client's side.
void endKeyboard(wl_keyboard *keyboard)
{
    releaseOrDestroy(keyboard, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release,
                     wl_keyboard_destroy);
}

void endPointer(wl_pointer *pointer)
{
    releaseOrDestroy(pointer, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release,
                     wl_pointer_destroy);
}

void endTouch(wl_touch *touch)
{
    releaseOrDestroy(touch, WL_TOUCH_RELEASE_SINCE_VERSION, wl_touch_release, wl_touch_destroy);
}

SeatInput::SeatInput(WaylandClient &client) : m_seat(client.seat())
{
    // Connected first, then called once directly: a signal does not repeat for a late listener
    // what the seat has already said.
    connect(&client, &WaylandClient::seatCapabilitiesChanged, this, &SeatInput::capabilities);
    capabilities(client.seatCapabilities());
}

// The devices come and go with the seat's capabilities: a keyboard plugged in, a touch screen.
void SeatInput::capabilities(std::uint32_t capabilities)
{
    // libwayland keeps the listener's address, not a copy, so it must outlive each pointer; being
    // static, it serves every SeatInput. Built inside a member function, its lambdas may reach the
    // private m_pointerPlace and pointerAt().
    static const wl_pointer_listener pointerListener = [] {
        // By name: newer libwayland adds events of later versions, which are never sent here.
        wl_pointer_listener listener{};
        // Only notes the place, so that a first motion event with the same position is not taken
        // for a movement.
        listener.enter = [](void *data, wl_pointer *, std::uint32_t, wl_surface *, wl_fixed_t x,
                            wl_fixed_t y) { input(data)->m_pointerPlace = place(x, y); };
        listener.leave = [](void *, wl_pointer *, std::uint32_t, wl_surface *) {};
        listener.motion = [](void *data, wl_pointer *, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            input(data)->pointerAt(place(x, y));
        };
        listener.button = [](void *data, wl_pointer *, std::uint32_t, std::uint32_t, std::uint32_t,
                             std::uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED)
                emit input(data)->touched();
        };
        listener.axis = [](void *data, wl_pointer *, std::uint32_t, std::uint32_t, wl_fixed_t) {
            emit input(data)->touched();
        };
        // These stay empty but must be set: libwayland aborts when an event arrives whose handler
        // is null.
        listener.frame = [](void *, wl_pointer *) {};
        listener.axis_source = [](void *, wl_pointer *, std::uint32_t) {};
        listener.axis_stop = [](void *, wl_pointer *, std::uint32_t, std::uint32_t) {};
        listener.axis_discrete = [](void *, wl_pointer *, std::uint32_t, std::int32_t) {};
        return listener;
    }();
    // Only the finger coming down counts; lifting, moving and the rest follow from a touch already
    // told.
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
    // The capabilities are bits: pointer 1, keyboard 2, touch 4, so 3 means a pointer and a
    // keyboard.
    const auto has = [capabilities](wl_seat_capability capability) {
        return (capabilities & capability) != 0;
    };
    // Acts only on a change, so a repeated announcement keeps the device it has. Going from 3 to
    // 1, the keyboard is reset to null, which ends it, and the pointer stays untouched.
    if (has(WL_SEAT_CAPABILITY_KEYBOARD) != bool(m_keyboard)) {
        m_keyboard.reset(has(WL_SEAT_CAPABILITY_KEYBOARD) ? wl_seat_get_keyboard(m_seat) : nullptr);
        if (m_keyboard)
            wl_keyboard_add_listener(m_keyboard.get(), &keyboardListener, this);
    }
    if (has(WL_SEAT_CAPABILITY_POINTER) != bool(m_pointer)) {
        m_pointer.reset(has(WL_SEAT_CAPABILITY_POINTER) ? wl_seat_get_pointer(m_seat) : nullptr);
        if (m_pointer)
            wl_pointer_add_listener(m_pointer.get(), &pointerListener, this);
    }
    if (has(WL_SEAT_CAPABILITY_TOUCH) != bool(m_touch)) {
        m_touch.reset(has(WL_SEAT_CAPABILITY_TOUCH) ? wl_seat_get_touch(m_seat) : nullptr);
        if (m_touch)
            wl_touch_add_listener(m_touch.get(), &touchListener, this);
    }
}

void SeatInput::pointerAt(QPointF place)
{
    // After entering at (100, 50), a motion to (100, 50) is dropped, while one to (101, 50) is
    // stored and told.
    if (place == m_pointerPlace)
        return;
    m_pointerPlace = place;
    emit touched();
}

} // namespace prismora
