// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

#include <optional>

namespace prismora {

// Answers what the command line asks before any window exists, so that it works without a
// display: --help and --version print on stdout (status 0); an unknown option or an argument
// prints one line and a usage hint on stderr (status 2). Options of the toolkit itself (-platform,
// -style...) pass through. Returns the exit status, or nothing when the program is to start.
std::optional<int> answerCommandLine(const QStringList &arguments);

} // namespace prismora
