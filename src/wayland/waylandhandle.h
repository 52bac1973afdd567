// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <wayland-client-core.h>

#include <cstdint>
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

// Ends an object by its release request where the compositor knows it (the version it was
// bound at is `since` or later), else by destroying the client's side alone.
template <typename Object>
void releaseOrDestroy(Object *object, std::uint32_t since, void (*release)(Object *),
                      void (*destroy)(Object *))
{
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy *>(object)) >= since)
        release(object);
    else
        destroy(object);
}

} // namespace prismora
