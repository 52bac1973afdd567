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

// The screensaver mode: -root, or -window-id ID as a screensaver's settings preview passes it.
struct HostedOptions
{
    QCommandLineOption root{QStringList{"root"},
                            QStringLiteral("Draw into the screensaver's window "
                                           "($XSCREENSAVER_WINDOW), else the root window.")};
    QCommandLineOption windowId{
        QStringList{"window-id"},
        QStringLiteral("Draw into the X11 window <id> (decimal or 0x hex)."), QStringLiteral("id")};

    void addTo(QCommandLineParser &parser) const { parser.addOptions({root, windowId}); }

    // The choice made; an exit status when the id is not one.
    std::optional<int> read(const QCommandLineParser &parser, HostedWindowChoice *hosted) const
    {
        if (!parser.isSet(root) && !parser.isSet(windowId))
            return std::nullopt;
        HostedWindowChoice choice{true, 0};
        if (parser.isSet(windowId)) {
            const QString text = parser.value(windowId);
            const std::optional<quint32> id = parseWindowId(text);
            if (!id)
                return usageError(
                    QStringLiteral("'%1' is not a window id (decimal or 0x hex)").arg(text));
            choice.window = *id;
        }
        if (hosted)
            *hosted = choice;
        return std::nullopt;
    }
};

} // namespace

std::optional<quint32> parseWindowId(const QString &text)
{
    const bool isHex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    bool ok = false;
    const qulonglong id = isHex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    // toULongLong takes a sign and spaces around the digits; an id has neither.
    const bool plain = !text.isEmpty() && text.trimmed() == text &&
                       !text.contains(QLatin1Char('+')) && !text.contains(QLatin1Char('-'));
    if (!ok || !plain || id == 0 || id > 0xffffffffULL)
        return std::nullopt;
    return quint32(id);
}

std::optional<int> answerCommandLine(const QStringList &arguments, HostedWindowChoice *hosted)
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
    const HostedOptions hostedOptions;
    hostedOptions.addTo(parser);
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
    return hostedOptions.read(parser, hosted);
}

} // namespace prismora
