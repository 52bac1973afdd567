// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "surface.h"

#include <QList>
#include <QString>

#include <optional>

namespace prismora {

// A small model of what the window, its menus and its keys do to the three animation timers,
// the figure in progress, the window's state and the background, written from the program's
// tables of commands rather than from its code. Random sequences drive the real window and
// this model side by side and compare them after every step.
class CommandModel
{
public:
    struct Timer
    {
        bool enabled;
        int interval;
        bool counting() const { return enabled && interval > 0; }
    };

    enum class TimerId { Step, Clear, Restart };

    // What a menu entry does.
    enum class Kind {
        Enable,
        Freeze,
        Clear,
        Save,
        Reset,
        Display,
        Mixer,
        Exit,
        StepInterval,
        ClearInterval,
        RestartInterval, // interval, then enable
        RapidInterval,   // enable, then interval
        StopAndDraw,     // the OFF entries
        WhiteBackground,
        BlackBackground,
        ChosenColour,
        Notice,
        Website,
    };

    struct Entry
    {
        QString objectName;
        Kind kind;
        int ms = 0;
    };

    // Every entry of the seven menus.
    static const QList<Entry> &entries();
    static const Entry *entry(const QString &objectName);
    // The entry a function key runs, if any (F1...F9, F11).
    static const Entry *shortcutEntry(int key);

    // The design state of a window that has not started yet.
    Timer step{false, 1};
    Timer clear{true, 30000};
    Timer restart{true, 0};
    bool newFigure = true;
    bool maximised = false;
    // Whether the picture has the maximised window's size: a fact of the window system, which
    // the test reads from the window after every step.
    bool atMaximisedSize = false;
    // A restart draws once the picture has the maximised window's size; until then no batch is
    // drawn.
    bool restartWaits = false;
    bool minimised = false;
    Colour back = prismora::White;
    Colour colourDialogStart = prismora::Black;

    // What happened since startStep().
    struct StepEffects
    {
        int batches = 0;
        int figuresStarted = 0;
        int saveDialogs = 0;
        int colourDialogs = 0;
        int messages = 0;
        int pagesOpened = 0;
        bool ended = false;
    };
    StepEffects effects;

    void startStep() { effects = {}; }

    // The object names of the entries whose check marks the state in force: the step interval,
    // the clear interval while clearing is on, the restart period while it counts (else both
    // OFF entries) and the background. Sorted.
    QStringList checkedEntries() const;

    Timer &timer(TimerId id);

    // The start of the program.
    void load() { restartFigures(); }
    // A tick of one timer; only a counting timer ticks.
    void tick(TimerId id);
    // A menu entry; `colour` is the colour dialog's answer (nothing: cancelled).
    void run(const Entry &entry, std::optional<Colour> colour = std::nullopt);
    // A key pressed in the window (a Qt::Key); Enter is not modelled, it ends the program.
    void key(int key, std::optional<Colour> colour = std::nullopt);

    // The window system has handled what the step asked of it: a restart that waited for the
    // maximised size draws its batch now.
    void windowSettled();

    // The window's own states.
    void resized()
    {
        maximised = false;
        minimised = false;
    }
    void minimise() { minimised = true; }
    void restore() { minimised = false; }

private:
    void drawFigures();
    void stopTimers();
    void restartFigures();
};

} // namespace prismora
