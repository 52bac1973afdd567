// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"

#include "picture.h"
#include "prismoraconfig.h"
#include "timedentries.h"

#include <QColor>
#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace prismora {

namespace {

// The options that the application object and its X11 platform take for themselves, as their
// documentation lists them. They are taken out here and handed on in the one form it reads.
struct ToolkitOption
{
    // Spelled without dashes and compared whole, in lower case; splitArguments puts the single
    // dash back.
    const char *name;
    // Decides whether splitArguments also takes the argument after the option when no "=" joins a
    // value to it.
    bool takesValue;
};
// splitArguments looks a name up here before the parser sees it, so an entry added here takes that
// name away from the program's own options.
constexpr ToolkitOption ToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"reverse", false},
    {"session", true},         {"display", true},
    {"geometry", true},        {"style", true},
    {"stylesheet", true},      {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},           {"name", true},
    {"title", true},
};

// The pointer leads into the constant table and so stays valid; null means the name is not the
// toolkit's.
const ToolkitOption *toolkitOption(const QString &name)
{
    for (const ToolkitOption &option : ToolkitOptions)
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

// Returns the status it has just explained, so that a caller can report and set or return the
// status in one expression.
int usageError(const QString &what)
{
    std::fprintf(stderr, "prismora: %s\nTry 'prismora --help' for more information.\n",
                 qPrintable(what));
    return 2;
}

// A value that no menu offers: one line that names the ones it does.
int valueError(const QString &what)
{
    std::fprintf(stderr, "prismora: %s\n", qPrintable(what));
    return 2;
}

// The program's own arguments and the toolkit's, apart; or the status of a toolkit option
// given without its value.
struct SplitArguments
{
    // Starts with the program's name, because the parser skips the first entry of the list it is
    // given.
    QStringList own;
    QStringList toolkit;
    // Empty when the split went through; otherwise the message is already printed and the lists
    // are incomplete.
    std::optional<int> exitStatus;
};

// Goes through the arguments once and copies each to one list or the other. What it doesn't
// recognise goes to `own`, so that the parser is the one to report unknown options.
SplitArguments splitArguments(const QStringList &arguments)
{
    SplitArguments split;
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    split.own << arguments.value(0);
    split.toolkit << arguments.value(0);
    // The body moves the index on as well, when an option's value is the next argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Group 1 is the name, group 2 the "=" with the value, group 3 the value alone:
        // "--platform=wayland" gives "platform", "=wayland" and "wayland". Names are letters only,
        // so "--full-screen" doesn't match and stays with the program's own options. The dot
        // matches line breaks too, so a value such as a title may contain them.
        static const QRegularExpression form(QStringLiteral("^--?([a-z]+)(=(.*))?$"),
                                             QRegularExpression::DotMatchesEverythingOption);
        const auto match = form.match(argument);
        const ToolkitOption *option = match.hasMatch() ? toolkitOption(match.captured(1)) : nullptr;
        // From "--" on, everything goes to the parser untouched, the "--" included, and counts
        // there as positional arguments. Without this stop the loop would go on picking toolkit
        // options out of what follows.
        if (argument == QLatin1String("--")) {
            split.own << arguments.mid(i);
            break;
        }
        // A flag given a value, as in "--reverse=1", is not passed to the toolkit; the parser gets
        // it and reports it as unknown.
        if (!option || (!option->takesValue && match.hasCaptured(2))) {
            split.own << argument;
            continue;
        }
        // One dash, whichever form was given; a value follows as an entry of its own, so
        // "--style=fusion" becomes "-style", "fusion".
        split.toolkit << QLatin1Char('-') + QLatin1String(option->name);
        if (!option->takesValue)
            continue;
        // Group 2 tells "-title=", which has an empty value, from "-title", whose value is the
        // next argument. That next argument is taken whatever it looks like: "-title -f" makes
        // "-f" the title.
        if (match.hasCaptured(2))
            split.toolkit << match.captured(3);
        else if (i + 1 < arguments.size())
            split.toolkit << arguments[++i];
        else {
            // The option's name is already in the toolkit list without a value, so the list must
            // not be used once this status is set.
            split.exitStatus =
                usageError(QStringLiteral("Missing value after '%1'.").arg(argument));
            break;
        }
    }
    return split;
}

// A value a timed menu offers: its caption in lower case without "sec", whether the caption
// counts seconds (then "sec" may follow the value), and the period it sets (0 for OFF).
struct MenuValue
{
    QString value;
    bool seconds;
    int ms;

    // `given` must be in lower case already. The comparison is of text, not numbers: with the
    // value "05" and seconds set, "05" and "05sec" match but "5" does not.
    bool matches(const QString &given) const
    {
        return given == value || (seconds && given == value + QLatin1String("sec"));
    }
};

MenuValue menuValue(const TimedEntry &entry)
{
    // Lower case comes first, so that the test for "sec" holds however the caption spells it; a
    // caption "05Sec" ends as the value "05" with seconds set.
    QString value = QString::fromLatin1(entry.caption).toLower();
    const bool seconds = value.endsWith(QLatin1String("sec"));
    if (seconds)
        value.chop(3);
    return {value, seconds, entry.ms};
}

// The values of a timed menu's entries; Interval and Rapid end with their OFF entry.
QList<MenuValue> menuValues(TimedMenu menu)
{
    QList<MenuValue> values;
    for (const TimedEntry &entry : timedEntries(menu))
        values.append(menuValue(entry));
    // OFF is added by hand with seconds false, so "offsec" is refused. Being last, it also ends
    // the list of values in an error message.
    if (menu == TimedMenu::Interval || menu == TimedMenu::Rapid)
        values.append({QStringLiteral("off"), false, 0});
    return values;
}

// Joins the values as a sentence does: "10", "09" and "01" become "10, 09 or 01". One value comes
// back as it is and an empty list as an empty string, so last() is not called on an empty list.
QString accepted(const QStringList &values)
{
    return values.size() < 2 ? values.join(QString())
                             : values.mid(0, values.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" or ") + values.last();
}

// One of the options that choose a menu entry: its name, the menu, and the help text.
struct MenuOption
{
    // Serves three times: to register the option, to ask the parser for it, and in the error
    // message.
    const char *name;
    TimedMenu menu;
    // The member to fill, which lets one table and one reader serve several fields of
    // StartOptions.
    std::optional<int> StartOptions::*field;
    // Shown in the help text but not checked against; the values accepted come from menuValues.
    const char *valueName;
    const char *description;
};
// The order here is the order in the help text and the order of reading, so of several bad values
// the first in this table is the one reported.
const MenuOption MenuOptions[] = {
    {"speed", TimedMenu::Speed, &StartOptions::speed, "10..01",
     "The pace of the batches, as the Speed menu: 10 (a batch every millisecond) to 01 (every "
     "half second)."},
    {"complex", TimedMenu::Complex, &StartOptions::complex, "10..100",
     "How often the picture clears, as the Complex menu: 10 (every second) to 100 (every 10 "
     "ms)."},
    {"interval", TimedMenu::Interval, &StartOptions::interval, "03..60|off",
     "Restarts the figure every 3 to 60 seconds, as the Interval menu (\"sec\" may follow), or "
     "never (off)."},
    {"rapid", TimedMenu::Rapid, &StartOptions::rapid, "003..050|off",
     "Restarts the figure every 0.1 to 1.6 seconds, as the Rapid menu (\"sec\" may follow), or "
     "never (off)."},
};

// Reads one option's value into the start options; returns the exit status when no entry of
// its menu has that caption.
std::optional<int> readMenuOption(const MenuOption &option, const QString &given,
                                  StartOptions &options)
{
    const QList<MenuValue> values = menuValues(option.menu);
    // A copy in lower case for matching; the message below quotes the value as it was typed.
    const QString value = given.toLower();
    QStringList names;
    for (const MenuValue &entry : values) {
        if (entry.matches(value)) {
            // Stores the entry's period, not its caption. "off" stores 0, which differs from the
            // empty field of an option not given.
            options.*option.field = entry.ms;
            return std::nullopt;
        }
        // Gathers the captions passed over; the loop gets to its end only when none matched, and
        // then the list is complete for the message.
        names << entry.value;
    }
    const bool seconds = std::any_of(values.begin(), values.end(),
                                     [](const MenuValue &entry) { return entry.seconds; });
    // One arg() call with several strings fills the places in a single pass, so a "%1" inside the
    // given value is printed as typed.
    return valueError(
        QStringLiteral("--%1 takes %2%3, not '%4'")
            .arg(QLatin1String(option.name), accepted(names),
                 seconds ? QStringLiteral(" (\"sec\" may follow a number)") : QString(), given));
}

// white, black, #rrggbb or a colour's name, in any case.
std::optional<int> readBackground(const QString &given, StartOptions &options)
{
    // Keeps out the other hex forms QColor reads, such as #fff or one with an alpha part.
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    const QString value = given.toLower();
    // "transparent" is among Qt's colour names but is no opaque background, so it is taken out by
    // hand. The names in that list are in lower case, as `value` is.
    const bool named =
        value != QLatin1String("transparent") && QColor::colorNames().contains(value);
    if (hex.match(value).hasMatch() || named) {
        const QColor colour = QColor::fromString(value);
        options.background = fromRgb(colour.rgb());
        return std::nullopt;
    }
    return valueError(QStringLiteral("--background takes white, black, a colour as #rrggbb or a "
                                     "colour's name (such as navy), not '%1'")
                          .arg(given));
}

// The most frames a second a display shows; a larger cap is no cap.
constexpr int MaxFrameRate = 1000;

std::optional<int> readFrameRate(const QString &given, StartOptions &options)
{
    // Digits alone; leading zeros count for nothing.
    static const QRegularExpression digits(QStringLiteral("^0*([0-9]{1,4})$"));
    // "0060" leaves "60" in the group and gives 60. At most four digits after the leading zeros
    // keep toInt far from overflow.
    const QRegularExpressionMatch match = digits.match(given);
    // Text that is not a number becomes 0 and so fails the same range test as "0" itself; "1001"
    // passes the pattern and fails at the upper end.
    const int rate = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (rate < 1 || rate > MaxFrameRate)
        return valueError(QStringLiteral("--frame-rate takes whole frames a second from 1 to %1, "
                                         "not '%2'")
                              .arg(MaxFrameRate)
                              .arg(given));
    options.frameRate = rate;
    return std::nullopt;
}

QString description()
{
    // The toolkit's options are named by hand because they are never added to the parser, whose
    // help text can't list them. A change to ToolkitOptions needs the same change here.
    return QStringLiteral(
        "Fills one maximised window with ever-changing rosettes. Menus and keys set the pace,\n"
        "freeze and resume the animation and save the picture; Enter ends the program.\n"
        "Each option below sets what its menu entry sets, as if chosen right after the start.\n"
        "\n"
        "Qt's own options are accepted too, as -name value, --name value, -name=value or\n"
        "--name=value: -platform, -platformpluginpath, -platformtheme, -plugin, -qwindowgeometry,\n"
        "-qwindowicon, -qwindowtitle, -reverse, -session, -style, -stylesheet, -widgetcount and,\n"
        "on X11, -display, -geometry, -name, -title, -nograb, -dograb and -sync.");
}

// The screensaver mode: -root, or -window-id ID as a screensaver's settings preview passes it.
struct HostedOptions
{
    // "-root" with one dash relies on the long option mode set in parseCommandLine; by default the
    // parser would read it as the short options r, o, o and t.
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
        // With neither option given, `hosted` keeps the values it came with.
        if (!parser.isSet(root) && !parser.isSet(windowId))
            return std::nullopt;
        // What -root alone asks for, with 0 for no window named. An id read below replaces the 0,
        // which is how -window-id wins when both are given.
        HostedWindowChoice choice{true, 0};
        if (parser.isSet(windowId)) {
            const QString text = parser.value(windowId);
            const std::optional<quint32> id = parseWindowId(text);
            if (!id)
                return usageError(
                    QStringLiteral("'%1' is not a window id (decimal or 0x hex)").arg(text));
            choice.window = *id;
        }
        // Reached only with a valid choice, so a bad id leaves `hosted` as it was. A null pointer
        // is allowed and makes this a mere check of the id.
        if (hosted)
            *hosted = choice;
        return std::nullopt;
    }
};

// The Wayland screen modes: --wallpaper, or --idle SECONDS.
struct LayerOptions
{
    QCommandLineOption wallpaper{
        QStringList{"wallpaper"},
        QStringLiteral("Wayland: be the live wallpaper of every monitor (or the --screen), "
                       "under every window.")};
    QCommandLineOption idle{
        QStringList{"idle"},
        QStringLiteral("Wayland: wait until the seat has been idle <seconds>, then cover every "
                       "monitor (or the --screen) until the next key, motion or touch."),
        QStringLiteral("seconds")};

    void addTo(QCommandLineParser &parser) const { parser.addOptions({wallpaper, idle}); }

    // The choice made; an exit status when the seconds are not a number of seconds.
    std::optional<int> read(const QCommandLineParser &parser, LayerModeChoice *layer) const
    {
        // Wallpaper is looked at first and would hide an --idle beside it; parseCommandLine
        // refuses the pair before it calls this. Unlike `hosted` above, `layer` must not be null.
        if (parser.isSet(wallpaper)) {
            layer->kind = LayerModeChoice::Kind::Wallpaper;
            return std::nullopt;
        }
        if (!parser.isSet(idle))
            return std::nullopt;
        // Parsed before anything is written, so a refused value leaves `layer` unchanged.
        const std::optional<int> seconds = parseIdleSeconds(parser.value(idle));
        if (!seconds)
            return valueError(QStringLiteral("--idle takes whole seconds from 1 to %1, not '%2'")
                                  .arg(MaxIdleSeconds)
                                  .arg(parser.value(idle)));
        layer->kind = LayerModeChoice::Kind::Idle;
        layer->idleSeconds = *seconds;
        return std::nullopt;
    }
};

// What the screen modes do on battery or with the power-saver profile.
struct OnBatteryOption
{
    QCommandLineOption option{
        QStringList{"on-battery"},
        QStringLiteral("The screen modes (--wallpaper, --idle, -root, -window-id) on battery or "
                       "with the power-saver profile: a gentle pace (pace, the default), no "
                       "drawing at all (pause) or no change (same). A window keeps its pace."),
        QStringLiteral("pace|pause|same")};

    std::optional<int> read(const QCommandLineParser &parser, StartOptions &options) const
    {
        // Not given: the default in StartOptions stands.
        if (!parser.isSet(option))
            return std::nullopt;
        static const std::pair<const char *, OnBattery> Values[] = {
            {"pace", OnBattery::Pace}, {"pause", OnBattery::Pause}, {"same", OnBattery::Same}};
        const QString given = parser.value(option);
        for (const auto &[name, value] : Values) {
            if (given.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                options.onBattery = value;
                return std::nullopt;
            }
        }
        return valueError(
            QStringLiteral("--on-battery takes pace, pause or same, not '%1'").arg(given));
    }
};

} // namespace

// Works in stages: split off the toolkit's options, parse the rest, answer help and version, read
// the values, then check which modes go together. Each stage returns at its first failure, so one
// wrong command line prints one message, not several.
CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    SplitArguments split = splitArguments(arguments);
    result.toolkitArguments = split.toolkit;
    // Assigns and then tests whether a status is there at all, not whether it is nonzero: an
    // optional that holds 0 counts as true. The same form is used for the readers below.
    if ((result.exitStatus = split.exitStatus))
        return result;

    QCommandLineParser parser;
    // "-full-screen" as well as "--full-screen", as the toolkit spells its own options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description());
    const QCommandLineOption help(QStringList{"h", "help"}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringList{"v", "version"},
                                     QStringLiteral("Show the program's version."));
    parser.addOption(help);
    parser.addOption(version);
    for (const MenuOption &option : MenuOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name),
                                            QString::fromLatin1(option.description),
                                            QString::fromLatin1(option.valueName)));
    const QCommandLineOption background(
        QStringLiteral("background"),
        QStringLiteral("The background, as the BackGround menu: white, black, or any colour as "
                       "#rrggbb or by its name (such as navy)."),
        QStringLiteral("white|black|colour"));
    const QCommandLineOption fullScreen(
        QStringList{"f", "full-screen"},
        QStringLiteral("Cover the whole screen, without frame or menu bar; the menus' keys "
                       "still work, Escape brings back the window."));
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        QStringLiteral("Show the window, maximised or full screen, on this monitor: its name as "
                       "--list-screens prints it, or its number there counted from 0."),
        QStringLiteral("name|number"));
    const QCommandLineOption listScreens(
        QStringLiteral("list-screens"),
        QStringLiteral("Print each monitor, one a line: its name, its geometry (WxH+X+Y, in "
                       "logical pixels) and its scale; then end."));
    const QCommandLineOption frameRate(
        QStringLiteral("frame-rate"),
        QStringLiteral("Update the screen at most this many times a second (1 to 1000); the "
                       "figures grow at the same pace. By default as often as the display "
                       "shows frames, and 30 for --wallpaper."),
        QStringLiteral("frames"));
    parser.addOption(background);
    parser.addOption(frameRate);
    parser.addOption(fullScreen);
    parser.addOption(screen);
    parser.addOption(listScreens);
    const HostedOptions hostedOptions;
    hostedOptions.addTo(parser);
    const LayerOptions layerOptions;
    layerOptions.addTo(parser);
    const OnBatteryOption onBattery;
    parser.addOption(onBattery.option);

    // parse() only reports a failure; process() would print and end the program itself, and the
    // caller would get no status.
    if (!parser.parse(split.own)) {
        result.exitStatus = usageError(parser.errorText());
        return result;
    }
    // Comes before the values are checked, so "--help --speed nonsense" still prints the help and
    // ends with 0; an unknown option has already failed above.
    if (parser.isSet(help)) {
        // Without an application object the usage line cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("prismora"));
        std::fputs(qPrintable(text), stdout);
        result.exitStatus = 0;
        return result;
    }
    if (parser.isSet(version)) {
        // The two literals are joined at compile time, so PRISMORA_VERSION has to be a string
        // literal.
        std::puts("prismora " PRISMORA_VERSION);
        result.exitStatus = 0;
        return result;
    }
    // The program takes no positional arguments; whatever follows a "--" ends up here as well.
    if (!parser.positionalArguments().isEmpty()) {
        result.exitStatus = usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
        return result;
    }
    // The option objects made from this table were not kept, so the parser is asked by name. An
    // option given twice counts with its last value.
    for (const MenuOption &option : MenuOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (parser.isSet(name) &&
            (result.exitStatus = readMenuOption(option, parser.value(name), result.options)))
            return result;
    }
    // Giving both is refused whatever their values, even when one of them is "off". A value that
    // no menu offers has been reported before this.
    if (parser.isSet(QStringLiteral("interval")) && parser.isSet(QStringLiteral("rapid"))) {
        result.exitStatus = valueError(
            QStringLiteral("--interval and --rapid both set the restart period: give one of them"));
        return result;
    }
    if (parser.isSet(background) &&
        (result.exitStatus = readBackground(parser.value(background), result.options)))
        return result;
    if (parser.isSet(frameRate) &&
        (result.exitStatus = readFrameRate(parser.value(frameRate), result.options)))
        return result;
    result.options.fullScreen = parser.isSet(fullScreen);
    // Catches "--screen=" and an empty argument. An empty name in the options means that no
    // monitor was asked for, so it can't be let through as a choice.
    if (parser.isSet(screen) && parser.value(screen).isEmpty()) {
        result.exitStatus = valueError(QStringLiteral("--screen takes a monitor's name or number"));
        return result;
    }
    // Empty when the option is not set. The name is not compared with the monitors here, since
    // this runs before there is a display to ask.
    result.options.screen = parser.value(screen);
    result.options.listScreens = parser.isSet(listScreens);
    if ((result.exitStatus = onBattery.read(parser, result.options)))
        return result;
    // One way of showing the picture at a time.
    const int modes = int(parser.isSet(layerOptions.wallpaper)) +
                      int(parser.isSet(layerOptions.idle)) +
                      int(parser.isSet(hostedOptions.root) || parser.isSet(hostedOptions.windowId));
    // -root and -window-id count as one mode, so the two together give 1 and pass, while
    // "--wallpaper --idle 60" gives 2 and is refused.
    if (modes > 1) {
        result.exitStatus =
            usageError(QStringLiteral("--wallpaper, --idle and -root or -window-id exclude "
                                      "each other"));
        return result;
    }
    if (result.options.fullScreen &&
        (parser.isSet(layerOptions.wallpaper) || parser.isSet(layerOptions.idle))) {
        result.exitStatus = usageError(QStringLiteral(
            "--full-screen makes a window of its own: it does not go with --wallpaper or --idle"));
        return result;
    }
    if ((result.exitStatus = layerOptions.read(parser, &result.layer)))
        return result;
    // The last reader, so its result needs no test: the status is either its error or empty, and
    // empty tells the caller to go on and start.
    result.exitStatus = hostedOptions.read(parser, &result.hosted);
    return result;
}

} // namespace prismora
