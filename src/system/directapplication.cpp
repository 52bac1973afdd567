// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "directapplication.h"

#include <cstdio>

namespace prismora {

// Creates the core application and ties the ending signals to its quit(). m_toolkit is declared
// before m_app, which takes its arguments from it.
DirectApplication::DirectApplication(const QStringList &toolkitArguments)
    : m_toolkit(toolkitArguments), m_app(m_toolkit.count(), m_toolkit.vector())
{
    QObject::connect(&m_endSignals, &EndSignals::endRequested, &m_app, &QCoreApplication::quit);
}

// Only prints; ending the program is left to the caller.
int cannotStart(const QString &why)
{
    std::fprintf(stderr, "prismora: %s\n", qPrintable(why));
    return 2;
}

} // namespace prismora
