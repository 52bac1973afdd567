// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace prismora {

class Environment;

// A program and its arguments, started without a shell.
struct ProgramStart
{
    QString program;
    QStringList arguments;

    friend bool operator==(const ProgramStart &, const ProgramStart &) = default;
};

// A program that may be installed, and the desktop it belongs to (empty: any desktop).
struct ToolCandidate
{
    QString desktop;
    ProgramStart start;
};

// The display settings and the sound mixer of the common desktops, most likely first.
const QList<ToolCandidate> &displaySettingsCandidates();
const QList<ToolCandidate> &soundMixerCandidates();

// The first candidate found on the search path, taking those of the desktop in use first.
// The program is given with its full path.
std::optional<ProgramStart> findTool(const QList<ToolCandidate> &candidates,
                                     Environment &environment);

// The programs that Display and Mixer start on this platform: on Windows the system's own
// command lines (two mixer starts, tried one after the other), elsewhere the first installed
// tool for the desktop in use, or none.
QList<ProgramStart> displaySettingsStarts(Environment &environment);
QList<ProgramStart> soundMixerStarts(Environment &environment);

// The address of the program's manual: the configured one, except that a local file that is
// missing gives way to the copy at fallbackFile when that exists. Nothing when neither exists.
std::optional<QUrl> manualUrl(const QUrl &configured, const QString &fallbackFile);
// Where the manual's main page lies relative to the program's folder programDir (by default the
// folder of the running binary): in an installation, and in the build tree, which mirrors it.
QString manualBesideProgram(const QString &programDir = {});

} // namespace prismora
