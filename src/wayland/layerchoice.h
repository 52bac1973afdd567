// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace prismora {

// The Wayland screen modes: the picture as the live wallpaper of the outputs (--wallpaper), or
// as the screensaver that covers them once the seat has been idle a while (--idle SECONDS).
struct LayerModeChoice
{
    enum class Kind { None, Wallpaper, Idle };
    Kind kind = Kind::None;
    int idleSeconds = 0;
};

// The longest idle time --idle takes: a day.
inline constexpr int MaxIdleSeconds = 24 * 60 * 60;

// --idle's value: whole seconds, 1 to MaxIdleSeconds, digits only.
std::optional<int> parseIdleSeconds(const QString &text);

} // namespace prismora
