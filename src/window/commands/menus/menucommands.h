// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "picturesaver.h"
#include "surface.h"
#include "systemtools.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

namespace prismora {

class Animation;
class Environment;

inline constexpr char UpComingText[] = "A Midi Version with 128 Sound Instruments";
// The file types the picture can be saved as: description and patterns, separated by "|".
inline constexpr char SavePictureFilter[] =
    "Bmp (*.bmp)|*.bmp|Gif (*.gif)|*.gif|Jpeg (*.jpeg;*.jpg;*.jpe;*.jfif)|*.jpeg;*.jpg;*.jpe;"
    "*.jfif|TIFF (*.tiff;*.tif)|*.tiff;*.tif|Png (*.png)|*.png";

// The name the save dialog proposes for a picture saved at the given time ("rosette-2026-05-04-
// 130502.png"): sorts by time, and fits any file system's characters.
QString proposedPictureName(const QDateTime &time, PictureFormat format);

// What the menu entries and keys do beyond the animation's own operations (Enable, Freeze,
// Reset and the periods, which they call on animation()): clearing, saving, the background,
// the desktop's tools and the notices. They reach the desktop through the environment only.
class MenuCommands
{
public:
    MenuCommands(Animation &animation, Environment &environment);
    // Waits for the pictures still being saved: the program never ends in the middle of a save.
    ~MenuCommands();

    // The animation whose operations the timed entries, Enable, Freeze and Reset call.
    Animation &animation() { return m_animation; }

    // Options
    void Clear();
    void SavePictureCommand();
    void Display();
    void Mixer();
    void Exit();

    // BackGround
    void White();
    void Black();
    void ChooseColour();

    // Help
    void UpComing();
    void Website();
    void About();

    // The colour the colour dialog opens with: black, then the last colour chosen.
    Colour lastChosenColour() const { return m_lastColour; }

    // Where Website looks for the manual: the configured address, and the copy to open when
    // the configured file is missing.
    void setManualLocation(const QUrl &url, const QString &fallbackFile);
    // Replaces what Exit does (the program's end), for tests.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }
    // Writes the saved pictures, off the window's thread.
    PictureSaver &pictureSaver() { return m_saver; }

private:
    void setBackColour(Colour colour);
    // Starts the programs of a system tool; when none starts, a message says what was tried.
    void startTool(const QString &tool, const QList<ProgramStart> &starts,
                   const QList<ToolCandidate> &candidates);

    Animation &m_animation;
    Environment &m_environment;
    Colour m_lastColour = prismora::Black;
    QUrl m_manualUrl;
    QString m_manualFallback;
    std::function<void()> m_endProgram;
    PictureSaver m_saver;
    // Where the next save dialog starts: the folder and file type of the last save of this run.
    QString m_saveFolder;
    int m_saveType = 0;
};

} // namespace prismora
