// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayList>
#include <QStringList>

#include <vector>

namespace prismora {

// The argument count and vector the application object is made with, from a list of
// arguments. The application object keeps both, so this must outlive it.
class ToolkitArguments
{
public:
    explicit ToolkitArguments(const QStringList &arguments);

    int &count() { return m_count; }
    char **vector() { return m_vector.data(); }

private:
    QByteArrayList m_bytes;
    std::vector<char *> m_vector;
    int m_count = 0;
};

} // namespace prismora
