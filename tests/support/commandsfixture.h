// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "animation.h"
#include "commands.h"
#include "mainwindow.h"
#include "menucommands.h"
#include "scriptedenvironment.h"
#include "scriptedrandom.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace prismora {

// A main window with its menus and keys, a deterministic random source and a scripted
// environment. The window is not started (no Load), so no timer ticks unless a test asks.
struct CommandsFixture
{
    MainWindow window{std::make_unique<ScriptedRandom>(std::vector<float>{})};
    ScriptedEnvironment *environment = nullptr;
    MenuCommands *commands = nullptr;

    CommandsFixture()
    {
        auto scripted = std::make_unique<ScriptedEnvironment>();
        environment = scripted.get();
        commands = &installCommands(window, std::move(scripted));
    }

    Animation &animation() { return window.animation(); }
    // The picture after every batch so far. Batches are drawn on a thread of their own, so a
    // test fetches it anew after each rather than keeping a reference.
    Picture &picture() { return window.picture(); }

    // Runs the event loop until every picture asked for has been written and its outcome
    // reported. Returns false if that takes longer than the timeout.
    bool waitForSaves(int timeoutMs = 60000)
    {
        return QTest::qWaitFor([this] { return commands->pictureSaver().isIdle(); }, timeoutMs);
    }

    QAction *action(const QString &objectName)
    {
        for (QAction *candidate : window.menuBar()->findChildren<QAction *>(objectName))
            if (!candidate->menu())
                return candidate;
        return nullptr;
    }

    // The design state with the step timer counting, as after the first batch.
    void setRunning() { animation().DrawFigures(); }
    // Running, then the step timer stopped by a key.
    void setPaused()
    {
        setRunning();
        animation().stepTimer().setEnabled(false);
    }
    // Running, then every timer stopped.
    void setFrozen()
    {
        setRunning();
        animation().StopTimers();
    }

    // The states a command or key can be tried from.
    enum class Start { Running, Paused, Frozen, AfterEnable };

    void setState(Start start)
    {
        switch (start) {
        case Start::Running:
            setRunning();
            break;
        case Start::Paused:
            setPaused();
            break;
        case Start::Frozen:
            setFrozen();
            break;
        case Start::AfterEnable:
            setRunning();
            commands->animation().Enable();
            break;
        }
    }
};

} // namespace prismora
