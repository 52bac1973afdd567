// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "endsignals.h"
#include "toolkitarguments.h"

#include <QCoreApplication>

namespace prismora {

// The start of a mode that reaches its display directly (an X server, a Wayland compositor): no
// graphical application object, so no window, input method or accessibility of the toolkit's
// comes up; the ending signals, caught from the start, end the event loop with status 0.
class DirectApplication
{
public:
    explicit DirectApplication(const QStringList &toolkitArguments);

    QCoreApplication &app() { return m_app; }
    int exec() { return QCoreApplication::exec(); }

private:
    ToolkitArguments m_toolkit;
    QCoreApplication m_app;
    EndSignals m_endSignals;
};

// Says on stderr, in one line, why the mode cannot start; returns the status that says so (2).
int cannotStart(const QString &why);

} // namespace prismora
