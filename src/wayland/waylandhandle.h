// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

namespace prismora {

// Calls the request that ends a protocol object (its destroy or release) when its owner lets go
// of it.
template <typename Object, void (*End)(Object *)> struct WaylandEnd
{
    void operator()(Object *object) const { End(object); }
};

// A protocol object and the one owner that ends it: what a client made of the compositor's goes
// back to it exactly once, in the owner's order of members (the last declared goes first).
template <typename Object, void (*End)(Object *)>
using WaylandHandle = std::unique_ptr<Object, WaylandEnd<Object, End>>;

} // namespace prismora
