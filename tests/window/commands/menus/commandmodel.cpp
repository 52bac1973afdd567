// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandmodel.h"

#include <utility>

#include <Qt>

namespace prismora {

namespace {

using Kind = CommandModel::Kind;
using Entry = CommandModel::Entry;

// Predicts, without touching a window, how a command, key or timer tick changes the timers, the
// figure, the background and the counts of effects. The menu is one table, built once; a function
// key is turned into its entry, and run() switches on the entry's kind, so both ways obey the same
// rules. Batches are counted in drawFigures(), which holds back while a restart waits and is
// called again by windowSettled(). The caller has to call windowSettled() after each step and then
// refresh atMaximisedSize, because the next restart reads it to decide whether to wait.
QList<Entry> makeEntries()
{
    QList<Entry> list = {
        {"o1", Kind::Enable},
        {"o2", Kind::Freeze},
        {"o6", Kind::Clear},
        {"o3", Kind::Save},
        {"o4", Kind::Freeze},
        {"o5", Kind::Reset},
        {"o7", Kind::Display},
        {"o8", Kind::Mixer},
        {"mnuend", Kind::Exit},
        {"i11", Kind::StopAndDraw},
        {"cl4", Kind::Clear},
        {"cl1", Kind::WhiteBackground},
        {"cl2", Kind::BlackBackground},
        {"cl3", Kind::ChosenColour},
        {"ar10", Kind::StopAndDraw},
        {"h3", Kind::Notice},
        {"h2", Kind::Website},
        {"h1", Kind::Notice},
    };
    // The name is the prefix plus the number, so {7, 250} under "s" gives s7 with 250 ms. The
    // numbers are written out because they may have gaps: the "i" group has no 3.
    const auto add = [&list](const char *prefix, Kind kind, QList<std::pair<int, int>> periods) {
        for (const auto &[number, ms] : periods)
            list.append({QString::fromLatin1(prefix) + QString::number(number), kind, ms});
    };
    add("s", Kind::StepInterval,
        {{1, 1},
         {2, 40},
         {3, 80},
         {4, 120},
         {5, 160},
         {6, 200},
         {7, 250},
         {8, 300},
         {9, 400},
         {10, 500}});
    add("c", Kind::ClearInterval,
        {{1, 1000},
         {2, 800},
         {3, 600},
         {4, 200},
         {5, 100},
         {6, 80},
         {7, 60},
         {8, 40},
         {9, 20},
         {10, 10}});
    add("i", Kind::RestartInterval,
        {{1, 3000},
         {2, 5000},
         {4, 8000},
         {5, 10000},
         {6, 15000},
         {7, 20000},
         {8, 30000},
         {9, 45000},
         {10, 60000}});
    // None of these periods occurs in the "i" group. Both groups set the same restart timer, so a
    // shared period would make checkedEntries() report two entries for one state.
    add("ar", Kind::RapidInterval,
        {{1, 100},
         {2, 200},
         {3, 400},
         {4, 600},
         {5, 800},
         {6, 1000},
         {7, 1200},
         {8, 1400},
         {9, 1600}});
    return list;
}

} // namespace

const QList<Entry> &CommandModel::entries()
{
    // entry() hands out pointers into this list, so it must stay one unchanging object; returning
    // a copy would leave them dangling.
    static const QList<Entry> list = makeEntries();
    return list;
}

// Returns the first match, or null for an unknown name. key() dereferences the result at once, so
// the name it uses has to be in makeEntries().
const Entry *CommandModel::entry(const QString &objectName)
{
    for (const Entry &candidate : entries())
        if (candidate.objectName == objectName)
            return &candidate;
    return nullptr;
}

const Entry *CommandModel::shortcutEntry(int key)
{
    switch (key) {
    case Qt::Key_F1:
        return entry("o1");
    case Qt::Key_F2:
        return entry("o2");
    case Qt::Key_F3:
        return entry("o6");
    case Qt::Key_F4:
        return entry("o3");
    case Qt::Key_F5:
        return entry("o4");
    case Qt::Key_F6:
        return entry("o5");
    case Qt::Key_F7:
        return entry("cl4");
    case Qt::Key_F8:
        return entry("cl1");
    case Qt::Key_F9:
        return entry("cl2");
    case Qt::Key_F11:
        return entry("cl3");
    default:
        return nullptr;
    }
}

QStringList CommandModel::checkedEntries() const
{
    QStringList names;
    for (const Entry &candidate : entries()) {
        bool checked = false;
        switch (candidate.kind) {
        case Kind::StepInterval:
            checked = step.interval == candidate.ms;
            break;
        case Kind::ClearInterval:
            checked = clear.enabled && clear.interval == candidate.ms;
            break;
        case Kind::RestartInterval:
        case Kind::RapidInterval:
            // An enabled timer with interval 0 does not count, so a restart timer at {true, 0}
            // checks no period but both OFF entries.
            checked = restart.counting() && restart.interval == candidate.ms;
            break;
        case Kind::StopAndDraw:
            checked = !restart.counting();
            break;
        case Kind::WhiteBackground:
            checked = back == prismora::White;
            break;
        case Kind::BlackBackground:
            checked = back == prismora::Black;
            break;
        case Kind::ChosenColour:
            // If the dialog returns plain white or black, the entry of that colour is checked
            // instead of this one.
            checked = back != prismora::White && back != prismora::Black;
            break;
        default:
            break;
        }
        if (checked)
            names.append(candidate.objectName);
    }
    names.sort();
    return names;
}

CommandModel::Timer &CommandModel::timer(TimerId id)
{
    switch (id) {
    case TimerId::Step:
        return step;
    case TimerId::Clear:
        return clear;
    case TimerId::Restart:
        break;
    }
    return restart;
}

// While a restart waits, nothing is counted and newFigure stays set, so the batch that
// windowSettled() draws later still starts the new figure.
void CommandModel::drawFigures()
{
    if (restartWaits) {
        step.enabled = true;
        return;
    }
    if (newFigure) {
        newFigure = false;
        ++effects.figuresStarted;
    }
    ++effects.batches;
    step.enabled = true;
}

void CommandModel::stopTimers()
{
    step.enabled = false;
    clear.enabled = false;
    restart.enabled = false;
}

void CommandModel::restartFigures()
{
    // A restart that already waits keeps waiting, whatever the size is now.
    restartWaits = restartWaits || !atMaximisedSize;
    maximised = true;
    minimised = false;
    newFigure = true;
    drawFigures();
}

void CommandModel::windowSettled()
{
    // The flag is cleared before drawing; otherwise drawFigures() would still see a waiting
    // restart and draw nothing.
    if (!std::exchange(restartWaits, false))
        return;
    // The step timer keeps the state the commands meanwhile gave it.
    const bool stepping = step.enabled;
    drawFigures();
    step.enabled = stepping;
}

void CommandModel::tick(TimerId id)
{
    switch (id) {
    case TimerId::Step:
        // Both paths of drawFigures() turn the timer on again, so a step tick leaves it enabled.
        step.enabled = false;
        drawFigures();
        break;
    case TimerId::Clear:
        // Draws nothing itself: the old figure stays until the next call of drawFigures() starts a
        // new one.
        newFigure = true;
        break;
    case TimerId::Restart:
        restartFigures();
        break;
    }
}

void CommandModel::run(const Entry &entry, std::optional<Colour> colour)
{
    switch (entry.kind) {
    case Kind::Enable:
        clear.enabled = false;
        drawFigures();
        break;
    case Kind::Freeze:
        stopTimers();
        break;
    case Kind::Clear:
    case Kind::WhiteBackground:
        back = prismora::White;
        break;
    case Kind::BlackBackground:
        back = prismora::Black;
        break;
    case Kind::Save:
        ++effects.saveDialogs;
        break;
    case Kind::Reset:
        // All three timers stop, and restartFigures() turns only the step timer on again; clearing
        // and restarting stay off until another command enables them.
        stopTimers();
        restartFigures();
        break;
    // Nothing is installed: Display and Mixer say so in a message.
    case Kind::Display:
        stopTimers();
        ++effects.messages;
        break;
    case Kind::Mixer:
        ++effects.messages;
        break;
    case Kind::Exit:
        effects.ended = true;
        break;
    case Kind::StepInterval:
        step.interval = entry.ms;
        break;
    case Kind::ClearInterval:
        clear.interval = entry.ms;
        break;
    case Kind::RestartInterval:
    case Kind::RapidInterval:
        restart.interval = entry.ms;
        restart.enabled = true;
        break;
    case Kind::StopAndDraw:
        stopTimers();
        drawFigures();
        break;
    case Kind::ChosenColour:
        ++effects.colourDialogs;
        // A cancelled dialog still counts as opened, but changes neither the background nor the
        // colour the next dialog starts from.
        if (colour) {
            back = *colour;
            colourDialogStart = *colour;
        }
        break;
    case Kind::Notice:
        ++effects.messages;
        break;
    case Kind::Website:
        ++effects.pagesOpened;
        break;
    }
}

void CommandModel::key(int key, std::optional<Colour> colour)
{
    if (const Entry *menuEntry = shortcutEntry(key)) {
        run(*menuEntry, colour);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
        run(*entry("o3"));
        break;
    case Qt::Key_Right:
        break;
    case Qt::Key_Down:
        // Has the same effect as Enable: with clearing off, the figure in progress goes on
        // growing.
        clear.enabled = false;
        drawFigures();
        break;
    default: // Up and every other key pause
        step.enabled = false;
        break;
    }
}

} // namespace prismora
