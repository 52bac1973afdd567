// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "endsignals.h"
#include "layermode.h"
#include "prismoraconfig.h"
#include "screensavermode.h"
#include "windowmode.h"

#include <QCoreApplication>

// Reads the command line, then shows the picture the way it asks for: in a window of its own,
// in a window of another program (the screensaver mode), or on a Wayland compositor's outputs
// (the wallpaper and idle modes).
int main(int argc, char *argv[])
{
    prismora::EndSignals::catchFromNow();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("prismora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PRISMORA_VERSION));
    const prismora::CommandLine line = prismora::parseCommandLine(arguments);
    if (line.exitStatus)
        return *line.exitStatus;
    if (line.layer.kind != prismora::LayerModeChoice::Kind::None)
        return prismora::runLayerMode(line.layer, line.options, line.toolkitArguments);
    if (line.hosted.requested)
        return prismora::runScreensaverMode(line.hosted, line.options, line.toolkitArguments);
    return prismora::runWindowMode(line.options, line.toolkitArguments);
}
