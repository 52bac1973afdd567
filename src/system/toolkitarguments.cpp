// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkitarguments.h"

namespace prismora {

ToolkitArguments::ToolkitArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        m_bytes << argument.toLocal8Bit();
    for (QByteArray &bytes : m_bytes)
        m_vector.push_back(bytes.data());
    m_count = int(arguments.size());
    // As in main's own vector, a null pointer follows the last argument.
    m_vector.push_back(nullptr);
}

} // namespace prismora
