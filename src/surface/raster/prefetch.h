// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace prismora {

// Asks for the cache line at `address` ahead of a write to it. Only a hint: the address may lie
// outside any object (it is a plain number, never dereferenced), and compilers without a way to
// pass the hint on ignore it.
inline void prefetchForWrite(std::uintptr_t address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(reinterpret_cast<const void *>(address), 1);
#else
    (void)address;
#endif
}

} // namespace prismora
