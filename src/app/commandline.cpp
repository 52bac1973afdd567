// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"

#include "prismoraconfig.h"

#include <QCommandLineParser>

#include <cstdio>

namespace prismora {

namespace {

// The options that the application object takes for itself, as its documentation lists them.
// They are known here only so that they are not mistaken for unknown ones.
struct ToolkitOption
{
    const char *name;
    bool takesValue;
};
constexpr ToolkitOption ToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"reverse", false},
    {"session", true},         {"display", true},
    {"geometry", true},        {"style", true},
    {"stylesheet", true},      {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

int usageError(const QString &what)
{
    std::fprintf(stderr, "prismora: %s\nTry 'prismora --help' for more information.\n",
                 qPrintable(what));
    return 2;
}

} // namespace

std::optional<int> answerCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-platform wayland", as the toolkit spells its own options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Fills one maximised window with ever-changing rosettes. Menus and keys set "
                       "the pace,\nfreeze and resume the animation and save the picture; Enter "
                       "ends the program."));
    const QCommandLineOption help(QStringList{"h", "help"}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringList{"v", "version"},
                                     QStringLiteral("Show the program's version."));
    parser.addOption(help);
    parser.addOption(version);
    for (const ToolkitOption &known : ToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(known.name));
        if (known.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // Without an application object the usage line cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("prismora"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::puts("prismora " PRISMORA_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    return std::nullopt;
}

} // namespace prismora
