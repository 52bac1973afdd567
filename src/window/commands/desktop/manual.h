// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace prismora {

// Where the program's manual is found, and what to say when it cannot be opened.

// The message when the manual at `where` could not be opened: it is missing (not `found`), or
// the opener (its full path, or empty when none was found) did not start it.
QString manualFailureText(const QString &where, bool found, const QString &opener);

// The address of the program's manual: the configured one, except that a local file that is
// missing gives way to the copy at fallbackFile when that exists. Nothing when neither exists.
std::optional<QUrl> manualUrl(const QUrl &configured, const QString &fallbackFile);
// Where the manual's main page lies relative to the program's folder programDir (by default the
// folder of the running binary): in an installation, and in the build tree, which mirrors it.
QString manualBesideProgram(const QString &programDir = {});

} // namespace prismora
