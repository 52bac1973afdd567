// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "menucommands.h"

#include "animation.h"
#include "environment.h"
#include "mainwindow.h"
#include "picturewriter.h"
#include "systemtools.h"

#include <QDir>
#include <QFileInfo>

namespace prismora {

namespace {

// A name without an extension gets the one of the chosen file type; a device keeps its name.
QString withSuffix(const QString &path, const QString &suffix)
{
    // suffix() is what follows the last dot: with "png", both "rosette" and "rosette." become
    // "rosette.png", while "rosette.old" stays as it is. Whatever exists without being a regular
    // file keeps its name, and that includes a folder.
    const QFileInfo file(path);
    if (suffix.isEmpty() || !file.suffix().isEmpty() || (file.exists() && !file.isFile()))
        return path;
    return path.endsWith(u'.') ? path + suffix : path + u'.' + suffix;
}

} // namespace

// The animation is held by reference, so it must outlive this object. The manual's address starts
// from the built-in values, which setManualLocation() can replace.
MenuCommands::MenuCommands(Animation &animation, Environment &environment)
    : m_animation(animation), m_environment(environment),
      m_manualUrl(QUrl(QStringLiteral(PRISMORA_WEBSITE_URL))),
      m_manualFallback(QStringLiteral(PRISMORA_SOURCE_MANUAL)),
      m_endProgram(&MainWindow::endProgram)
{
    // The saver is a member and serves as both sender and context, so the connection ends with it
    // and the captured object is still there whenever the message is shown.
    QObject::connect(&m_saver, &PictureSaver::failed, &m_saver,
                     [this](const QString &path, const QString &reason) {
                         m_environment.showMessage(
                             QStringLiteral(PRISMORA_CAPTION),
                             QStringLiteral("The picture was not saved to %1.\n\n%2")
                                 .arg(QDir::toNativeSeparators(path), reason),
                             MessageIcon::Warning);
                     });
}

MenuCommands::~MenuCommands() = default;

void MenuCommands::Enable()
{
    // Timer2 carries the period of setClearInterval(). It goes off before drawing is asked for;
    // Timer3, which holds the restart period, is not touched here.
    m_animation.Timer2().setEnabled(false);
    m_animation.DrawFigures();
}

void MenuCommands::Freeze()
{
    m_animation.StopTimers();
}

void MenuCommands::Clear()
{
    // The name of the namespace is needed: inside this class, plain Black and White are the menu
    // commands. The background ends up white whatever it was before, and listeners are told twice.
    setBackColour(prismora::Black);
    setBackColour(prismora::White);
}

void MenuCommands::SavePictureCommand()
{
    // The picture of this moment: timers keep drawing while the dialog is open. The snapshot is
    // a copy of its own, so the worker can encode it while the window draws on.
    QImage picture = m_animation.picture().snapshot();
    // Read before the dialog opens, like the snapshot, so that the symmetry written to the file
    // belongs to the picture saved. Trimming drops the space left at the end when the version is
    // empty.
    const PictureMetadata metadata{QStringLiteral("prismora " PRISMORA_VERSION).trimmed(),
                                   int(m_animation.figure().Segments)};

    const auto choice = m_environment.chooseSaveFile(QString::fromLatin1(SavePictureFilter));
    if (!choice || choice->path.isEmpty())
        return;
    // value() gives a default filter for an index outside the list, where operator[] would be out
    // of bounds.
    const QList<FileFilter> filters = parseFileFilter(QString::fromLatin1(SavePictureFilter));
    const QString path =
        withSuffix(choice->path, filters.value(choice->filterIndex).defaultSuffix());
    // The format follows the final name, not the filter: "rosette.gif" is written as GIF even if
    // the PNG filter was chosen. The path is made absolute now, so a later change of the working
    // folder cannot redirect the save.
    m_saver.save(std::move(picture), QFileInfo(path).absoluteFilePath(), formatForPath(path),
                 metadata);
}

void MenuCommands::Reset()
{
    m_animation.StopTimers();
    m_animation.RestartFigures();
}

void MenuCommands::Display()
{
    // The animation is stopped even when no settings program is found, and nothing here resumes
    // it. Mixer() leaves the timers alone.
    m_animation.StopTimers();
    for (const ProgramStart &start : displaySettingsStarts(m_environment))
        m_environment.startProgram(start.program, start.arguments, WindowHint::NormalWithFocus);
}

void MenuCommands::Mixer()
{
    for (const ProgramStart &start : soundMixerStarts(m_environment))
        m_environment.startProgram(start.program, start.arguments, WindowHint::NormalWithFocus);
}

void MenuCommands::Exit()
{
    if (m_endProgram)
        m_endProgram();
}

void MenuCommands::setStepInterval(int ms)
{
    m_animation.Timer1().setInterval(ms);
}

void MenuCommands::setClearInterval(int ms)
{
    m_animation.Timer2().setInterval(ms);
}

void MenuCommands::setRestartInterval(int ms)
{
    // Timer3 is shared with setRapidRestartInterval(), so the last choice from either menu wins:
    // 5000 ms here, then 400 ms there, leaves 400 ms.
    m_animation.Timer3().setInterval(ms);
    m_animation.Timer3().setEnabled(true);
}

void MenuCommands::setRapidRestartInterval(int ms)
{
    m_animation.Timer3().setEnabled(true);
    m_animation.Timer3().setInterval(ms);
}

void MenuCommands::stopAndDraw()
{
    m_animation.StopTimers();
    m_animation.DrawFigures();
}

void MenuCommands::White()
{
    setBackColour(prismora::White);
}

void MenuCommands::Black()
{
    setBackColour(prismora::Black);
}

void MenuCommands::ChooseColour()
{
    // The dialog is given the last colour chosen here. Cancelling changes nothing, and White(),
    // Black() and Clear() do not alter the remembered colour.
    const auto chosen = m_environment.chooseColour(m_lastColour);
    if (!chosen)
        return;
    m_lastColour = *chosen;
    setBackColour(*chosen);
}

void MenuCommands::UpComing()
{
    m_environment.showMessage(QString::fromLatin1(NoticeTitle), QString::fromLatin1(UpComingText),
                              MessageIcon::None);
}

void MenuCommands::Website()
{
    // No usable address and a failed opening end in the same message. It names the address that
    // was tried, or the configured one when manualUrl() found none.
    const auto url = manualUrl(m_manualUrl, m_manualFallback);
    if (url && m_environment.openUrl(*url))
        return;
    const QUrl &tried = url ? *url : m_manualUrl;
    const QString where = tried.isLocalFile() ? QDir::toNativeSeparators(tried.toLocalFile())
                                              : tried.toDisplayString();
    m_environment.showMessage(
        QStringLiteral(PRISMORA_CAPTION),
        QStringLiteral("The program's web page could not be opened.\n\n%1").arg(where),
        MessageIcon::Warning);
}

void MenuCommands::About()
{
    m_environment.showMessage(
        QString::fromLatin1(NoticeTitle),
        QStringLiteral("prismora %1: ever-changing rosettes on a persistent picture.")
            .arg(QStringLiteral(PRISMORA_VERSION)),
        MessageIcon::None);
}

void MenuCommands::setManualLocation(const QUrl &url, const QString &fallbackFile)
{
    m_manualUrl = url;
    m_manualFallback = fallbackFile;
}

void MenuCommands::setBackColour(Colour colour)
{
    // The colour changes before the signal goes out, so a listener that reads the picture finds
    // the new background.
    m_animation.picture().setBackColour(colour);
    emit m_animation.pictureChanged();
}

} // namespace prismora
