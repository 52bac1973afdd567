// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "waylandhandle.h"

#include <QObject>
#include <QPointF>

#include <cstdint>

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_touch;

namespace prismora {

class WaylandClient;

// The ends of the input devices (seatinput.cpp): released where the seat knows the request.
void endKeyboard(wl_keyboard *keyboard);
void endPointer(wl_pointer *pointer);
void endTouch(wl_touch *touch);

// What a person does to the program's own surfaces: a key pressed while one of them has the
// keyboard, the pointer moved or a button pressed over one, a touch on one. The compositor
// tells only the client whose surface has the focus, so this hears nothing meant for windows.
class SeatInput : public QObject
{
    Q_OBJECT
public:
    // Watches the client's seat, which must exist.
    explicit SeatInput(WaylandClient &client);
    ~SeatInput() override = default;

signals:
    // A key, a pointer's motion or button, a scroll or a touch reached one of our surfaces.
    void touched();

private:
    void capabilities(std::uint32_t capabilities);
    void pointerAt(QPointF place);

    wl_seat *m_seat;
    WaylandHandle<wl_keyboard, endKeyboard> m_keyboard;
    WaylandHandle<wl_pointer, endPointer> m_pointer;
    WaylandHandle<wl_touch, endTouch> m_touch;
    // Where the pointer was when it entered: a surface shown under a still pointer gets a
    // position, which is no motion.
    QPointF m_pointerPlace;
};

} // namespace prismora
