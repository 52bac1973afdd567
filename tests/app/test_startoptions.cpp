// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "animatedpicture.h"
#include "commandline.h"
#include "scriptedrandom.h"
#include "startoptions.h"

#include <QColor>
#include <QTest>

using namespace prismora;

namespace {

// Checks how command lines become start options, and what those options do to a running picture.
// Most tests pair a table of rows with a function that splits the row's text into arguments,
// parses them and compares the outcome with the row. The timer and colour tests go on to apply the
// parsed options to a freshly started engine and read its state back. Window ids and screen
// choices are handed to their own functions directly, without a command line. A set exit status
// means the program would end instead of going on.
QStringList words(const QString &line)
{
    // The program's name comes first, as in a real argument list. Empty parts are skipped, so an
    // empty line gives the name alone, and no argument made here can contain a space.
    return QStringList{QStringLiteral("prismora")} +
           line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// What a timer looks like to the user: switched on or off, and its period.
QString timers(Animation &animation)
{
    // Each timer adds "enabled/interval" and a space, so an engine as started reads "1/1 1/30000
    // 1/0 ". The space at the end belongs to the text, and expected strings must carry it too.
    QString text;
    for (IntervalTimer *timer :
         {&animation.stepTimer(), &animation.clearTimer(), &animation.restartTimer()})
        text += QStringLiteral("%1/%2 ").arg(timer->isEnabled()).arg(timer->interval());
    return text;
}

// An animated picture as the program starts it: stepping, clearing every 30 s, no restarts.
std::unique_ptr<AnimatedPicture> startedEngine()
{
    // Every call builds a new engine that the caller owns, so no test sees settings left by
    // another. What it reads without options is the "as started" row of setsTheTimers_data().
    auto engine = std::make_unique<AnimatedPicture>(
        std::make_unique<ScriptedRandom>(std::vector<float>{}, 3),
        AnimatedPicture::SurfaceFactory{}, AnimatedPicture::Drawing::TimersThread);
    engine->picture().resize(QSize(200, 150));
    engine->start();
    return engine;
}

} // namespace

// Qt Test finds the tests by their names: a private slot with a partner ending in _data runs once
// for each row the partner adds. Rename both together, or the test loses its table.
class TestStartOptions : public QObject
{
    Q_OBJECT
private slots:
    void readsOptionsAndToolkitForms_data();
    void readsOptionsAndToolkitForms();
    void refusesWhatNoMenuOffers_data();
    void refusesWhatNoMenuOffers();
    void setsTheTimers_data();
    void setsTheTimers();
    void setsTheBackgroundColour();
    void readsWindowIds_data();
    void readsWindowIds();
    void readsTheScreenOptions_data();
    void readsTheScreenOptions();
    void choosesScreens_data();
    void choosesScreens();
    void readsTheWaylandScreenModes_data();
    void readsTheWaylandScreenModes();
    void readsTheFrameRate_data();
    void readsTheFrameRate();
    void readsOnBattery_data();
    void readsOnBattery();
};

void TestStartOptions::readsOptionsAndToolkitForms_data()
{
    // The column names are the link to the test function: QFETCH there looks each one up by name
    // and type, so both sides must change together.
    QTest::addColumn<QString>("arguments");
    // speed, complex, interval, rapid, background (-1: not given), full screen
    QTest::addColumn<QList<qint64>>("options");
    QTest::addColumn<QStringList>("toolkit");
    // Full screen is a plain yes or no, so its last place reads 0 when not given, where the other
    // five read -1.
    const QList<qint64> none{-1, -1, -1, -1, -1, 0};
    QTest::newRow("nothing") << "" << none << QStringList{};
    // The options hold periods in milliseconds, not the number typed: speed 01 is 500, and speed
    // 10 in the last row is 1.
    QTest::newRow("speed") << "--speed 01" << QList<qint64>{500, -1, -1, -1, -1, 0}
                           << QStringList{};
    QTest::newRow("single dash") << "-complex 100 -full-screen"
                                 << QList<qint64>{-1, 10, -1, -1, -1, 1} << QStringList{};
    QTest::newRow("seconds in any case")
        << "--interval 03SEC -f" << QList<qint64>{-1, -1, 3000, -1, -1, 1} << QStringList{};
    // The unit may be left out and the value may follow "=". Rapid 050 stands for 1600 ms, so its
    // figure is no count of seconds.
    QTest::newRow("seconds left out")
        << "--rapid=050" << QList<qint64>{-1, -1, -1, 1600, -1, 0} << QStringList{};
    // Off is stored as 0, which differs from -1: the option was given and asks for no period.
    QTest::newRow("off") << "--interval Off" << QList<qint64>{-1, -1, 0, -1, -1, 0}
                         << QStringList{};
    QTest::newRow("white") << "--background WHITE" << QList<qint64>{-1, -1, -1, -1, White, 0}
                           << QStringList{};
    // The expected value goes through fromRgb(), the project's own conversion, so the row does not
    // depend on how a colour is laid out in the number.
    QTest::newRow("hex colour") << "--background #1a2B3c"
                                << QList<qint64>{-1, -1, -1, -1, fromRgb(qRgb(0x1a, 0x2b, 0x3c)), 0}
                                << QStringList{};
    // This row and the next two spell one option in three ways. All must reach the toolkit in one
    // form: a single dash, with the value as an argument of its own.
    QTest::newRow("platform") << "-platform offscreen" << none
                              << QStringList{"-platform", "offscreen"};
    QTest::newRow("platform, double dash")
        << "--platform offscreen" << none << QStringList{"-platform", "offscreen"};
    QTest::newRow("platform with =")
        << "--platform=offscreen" << none << QStringList{"-platform", "offscreen"};
    QTest::newRow("geometry and title with =")
        << "-qwindowgeometry=300x200+0+0 -qwindowtitle=Hello" << none
        << QStringList{"-qwindowgeometry", "300x200+0+0", "-qwindowtitle", "Hello"};
    // Only the first "=" parts the name from the value; the second stays in the value, giving
    // "a=b".
    QTest::newRow("value with = and spaces kept whole")
        << "-qwindowtitle=a=b" << none << QStringList{"-qwindowtitle", "a=b"};
    // The toolkit's options keep their order and lose their second dash, while --speed and its
    // value are taken out for the program itself.
    QTest::newRow("X11's name and title, flags")
        << "-name rosettes --title=Show --reverse -sync --speed 10"
        << QList<qint64>{1, -1, -1, -1, -1, 0}
        << QStringList{"-name", "rosettes", "-title", "Show", "-reverse", "-sync"};
}

void TestStartOptions::readsOptionsAndToolkitForms()
{
    QFETCH(QString, arguments);
    QFETCH(QList<qint64>, options);
    QFETCH(QStringList, toolkit);
    const CommandLine line = parseCommandLine(words(arguments));
    QVERIFY(!line.exitStatus);
    // Turns an optional field into one number, -1 when it is empty, so that fields of different
    // types fit into one list.
    const auto value = [](const auto &field) { return field ? qint64(*field) : qint64(-1); };
    const StartOptions &got = line.options;
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the QCOMPARE macro.
    QCOMPARE((QList<qint64>{value(got.speed), value(got.complex), value(got.interval),
                            value(got.rapid), value(got.background), got.fullScreen}),
             options);
    QCOMPARE(line.toolkitArguments, QStringList{"prismora"} + toolkit);
}

void TestStartOptions::refusesWhatNoMenuOffers_data()
{
    QTest::addColumn<QString>("arguments");
    // Values must match a menu entry in range and in spelling: 11 lies past the end, and 1 fails
    // although 01 is accepted.
    QTest::newRow("speed out of range") << "--speed 11";
    QTest::newRow("speed without its leading zero") << "--speed 1";
    QTest::newRow("speed takes no seconds") << "--speed 10sec";
    QTest::newRow("complex between entries") << "--complex 55";
    QTest::newRow("interval not offered") << "--interval 07";
    QTest::newRow("rapid in the interval's spelling") << "--rapid 0.1";
    // Both options set the restart timer, so giving the two together is refused rather than
    // letting one win.
    QTest::newRow("restart set twice") << "--interval 03 --rapid 003";
    QTest::newRow("short hex colour") << "--background #abc";
    QTest::newRow("no such colour") << "--background mauvish";
    QTest::newRow("transparent") << "--background transparent";
    QTest::newRow("missing value") << "--speed";
    QTest::newRow("toolkit option without value") << "-platform";
    QTest::newRow("toolkit flag given a value") << "--reverse=yes";
    QTest::newRow("screen without a value") << "--full-screen --screen";
    // An empty value after "=" is treated like a missing one. Taken as it is, it would look the
    // same as no --screen at all, since the field is then empty too.
    QTest::newRow("screen given an empty value") << "--screen=";
    QTest::newRow("listing given a value") << "--list-screens=all";
    QTest::newRow("idle without seconds") << "--idle";
    QTest::newRow("wallpaper given a value") << "--wallpaper=yes";
    // From here on each option is valid alone; the combination is what must fail. The last row
    // puts -f before --idle, so the refusal may not depend on the order.
    QTest::newRow("wallpaper and idle") << "--wallpaper --idle 60";
    QTest::newRow("wallpaper and the screensaver's window") << "--wallpaper -root";
    QTest::newRow("idle and a window id") << "--idle 60 -window-id 0x1a";
    QTest::newRow("wallpaper full screen") << "--wallpaper --full-screen";
    QTest::newRow("idle full screen") << "-f --idle 60";
}

void TestStartOptions::refusesWhatNoMenuOffers()
{
    QFETCH(QString, arguments);
    // Comparing the whole optional also catches a line that was wrongly accepted: its status is
    // empty, which is not equal to 2.
    QCOMPARE(parseCommandLine(words(arguments)).exitStatus, std::optional<int>(2));
}

// Each option sets its timer as its menu entry does, in menu order (the timers read
// "enabled/interval" for the step, clear and restart timers).
void TestStartOptions::setsTheTimers_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("timers");
    // The restart timer is enabled from the start, but with period 0. The rows below show that
    // giving it a period is what changes, not its switch.
    QTest::newRow("as started") << ""
                                << "1/1 1/30000 1/0 ";
    QTest::newRow("speed") << "--speed 05"
                           << "1/200 1/30000 1/0 ";
    QTest::newRow("complex") << "--complex 100"
                             << "1/1 1/10 1/0 ";
    QTest::newRow("interval") << "--interval 45sec"
                              << "1/1 1/30000 1/45000 ";
    // Rapid and interval write to the same third place, here 100 ms.
    QTest::newRow("rapid") << "--rapid 003"
                           << "1/1 1/30000 1/100 ";
    // Off disables both the clear and the restart timer. The clear timer's period of 30000 stays
    // as it was, and the step timer is untouched.
    QTest::newRow("interval off stops clearing, keeps stepping") << "--interval off"
                                                                 << "1/1 0/30000 0/0 ";
    QTest::newRow("rapid off after a speed") << "--speed 01 --rapid OFF"
                                             << "1/500 0/30000 0/0 ";
    // The clear timer ends disabled but with period 1000: the period comes from complex, the
    // switch from interval. Both steps must leave their mark.
    QTest::newRow("complex, then interval off") << "--complex 10 --interval off"
                                                << "1/1 0/1000 0/0 ";
}

void TestStartOptions::setsTheTimers()
{
    QFETCH(QString, arguments);
    QFETCH(QString, timers);
    const CommandLine line = parseCommandLine(words(arguments));
    QVERIFY(!line.exitStatus);
    const auto engine = startedEngine();
    // The engine already runs here, so the options have to change live timers, as in
    // runWindowMode(), which applies them after loading the window.
    applyStartOptions(engine->animation(), line.options);
    // QFETCH declared a local variable named timers, which hides the function; the leading ::
    // reaches the function.
    QCOMPARE(::timers(engine->animation()), timers);
}

void TestStartOptions::setsTheBackgroundColour()
{
    // One colour by name and one by hex digits. Each gets a new engine, so the second cannot pass
    // on what the first left behind.
    for (const QString &colour : {QStringLiteral("navy"), QStringLiteral("#1A2B3C")}) {
        const CommandLine line = parseCommandLine(words(QStringLiteral("--background ") + colour));
        QVERIFY(!line.exitStatus);
        const auto engine = startedEngine();
        applyStartOptions(engine->animation(), line.options);
        QCOMPARE(toRgb(engine->picture().backColour()), QColor::fromString(colour).rgb());
        // A background colour must leave all three timers as they were at the start.
        QCOMPARE(timers(engine->animation()), QStringLiteral("1/1 1/30000 1/0 "));
    }
}

// A window id is decimal digits, or 0x and hex digits, and nothing else; 0 and ids beyond 32
// bits name no window.
void TestStartOptions::readsWindowIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("id"); // -1: refused
    QTest::newRow("decimal") << "4194305" << qint64(4194305);
    QTest::newRow("hex") << "0x1a" << qint64(0x1a);
    QTest::newRow("hex in capitals") << "0X1FFFFF0" << qint64(0x1fffff0);
    // The largest value 32 bits hold, 4294967295. The column is 64 bits wide, so it stays positive
    // and cannot be mistaken for the -1 of a refusal.
    QTest::newRow("highest") << "0xffffffff" << qint64(0xffffffff);
    QTest::newRow("leading zeros") << "0x0001a" << qint64(0x1a);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("zero") << "0" << qint64(-1);
    // One more than the highest id. Cut down to 32 bits it would turn into 0, so it must be
    // refused, not shortened.
    QTest::newRow("beyond 32 bits") << "0x100000000" << qint64(-1);
    QTest::newRow("prefix alone") << "0x" << qint64(-1);
    // The rows from here on hold spellings that a lenient number conversion may accept, such as
    // spaces, signs or a second prefix. They guard against leaving the whole check to such a
    // conversion.
    QTest::newRow("space after the prefix") << "0x 1a" << qint64(-1);
    QTest::newRow("space inside") << "41 94" << qint64(-1);
    QTest::newRow("space before") << " 26" << qint64(-1);
    QTest::newRow("tab after") << "26\t" << qint64(-1);
    QTest::newRow("sign") << "+26" << qint64(-1);
    QTest::newRow("sign after the prefix") << "0x+1a" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("prefix twice") << "0x0x1a" << qint64(-1);
    QTest::newRow("hex without prefix") << "1a" << qint64(-1);
    QTest::newRow("trailing letters") << "12abc" << qint64(-1);
    // These are the Arabic-Indic digits one and two. QChar::isDigit() accepts them, so a check
    // built on it alone would let them through.
    QTest::newRow("other digits") << "\u0661\u0662" << qint64(-1);
}

void TestStartOptions::readsWindowIds()
{
    QFETCH(QString, text);
    QFETCH(qint64, id);
    // Called directly and not through words(), which would drop the spaces these rows are about.
    const std::optional<quint32> read = parseWindowId(text);
    QCOMPARE(read ? qint64(*read) : qint64(-1), id);
}

// --screen keeps what it is given for the window mode, which alone knows the screens.
void TestStartOptions::readsTheScreenOptions_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("neither") << "--full-screen"
                             << "" << false << true;
    QTest::newRow("by name") << "--screen HDMI-2 -f"
                             << "HDMI-2" << false << true;
    QTest::newRow("by number, with =") << "--screen=1"
                                       << "1" << false << false;
    // Both options may be given together; each is recorded and neither cancels the other.
    QTest::newRow("single dash") << "-screen DP-1 -list-screens"
                                 << "DP-1" << true << false;
    // Values such as 03SEC or WHITE are read in any case, but a screen's name must arrive
    // unchanged, because chosenScreen() tells "hdmi-1" from "HDMI-1".
    QTest::newRow("case kept") << "--screen Virtual-A"
                               << "Virtual-A" << false << false;
    QTest::newRow("listing") << "--list-screens"
                             << "" << true << false;
}

void TestStartOptions::readsTheScreenOptions()
{
    QFETCH(QString, arguments);
    QFETCH(QString, screen);
    QFETCH(bool, list);
    QFETCH(bool, fullScreen);
    const CommandLine line = parseCommandLine(words(arguments));
    QVERIFY(!line.exitStatus);
    QCOMPARE(line.options.screen, screen);
    QCOMPARE(line.options.listScreens, list);
    QCOMPARE(line.options.fullScreen, fullScreen);
    // Only the program's name may be left for the toolkit: the screen options and their values are
    // used up by the parser.
    QVERIFY(line.toolkitArguments == QStringList{"prismora"});
}

// A name first, else a number from 0 below the count; anything else names no screen.
void TestStartOptions::choosesScreens_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<qint64>("place"); // -1: none
    const QStringList two{"HDMI-1", "DP-2"};
    QTest::newRow("first by name") << two << "HDMI-1" << qint64(0);
    QTest::newRow("second by name") << two << "DP-2" << qint64(1);
    QTest::newRow("first by number") << two << "0" << qint64(0);
    QTest::newRow("second by number") << two << "1" << qint64(1);
    QTest::newRow("number past the last") << two << "2" << qint64(-1);
    // Leading zeros are allowed in a number, so "01" means place 1, while a sign or a space makes
    // the text no number at all.
    QTest::newRow("leading zero") << two << "01" << qint64(1);
    QTest::newRow("negative") << two << "-1" << qint64(-1);
    QTest::newRow("sign") << two << "+1" << qint64(-1);
    QTest::newRow("space") << two << " 1" << qint64(-1);
    // Twenty nines do not fit in 64 bits. The overflow must end as no screen, not wrap round to
    // some valid place.
    QTest::newRow("huge") << two << "99999999999999999999" << qint64(-1);
    QTest::newRow("name in another case") << two << "hdmi-1" << qint64(-1);
    QTest::newRow("unknown name") << two << "VGA-1" << qint64(-1);
    QTest::newRow("no screens") << QStringList{} << "0" << qint64(-1);
    // "0" is both the number of the first screen and the name of the third. The name is tried
    // first, so the place is 2.
    QTest::newRow("a name that is a number wins") << QStringList{"A", "B", "0"} << "0" << qint64(2);
}

void TestStartOptions::choosesScreens()
{
    QFETCH(QStringList, names);
    QFETCH(QString, choice);
    QFETCH(qint64, place);
    // The result is a place in the list passed in. chosenScreenOrComplain() uses it as an index
    // without checking again, so a place past the end must never come back.
    const std::optional<qsizetype> chosen = chosenScreen(names, choice);
    QCOMPARE(chosen ? qint64(*chosen) : qint64(-1), place);
}

// --wallpaper and --idle SECONDS choose the Wayland screen modes; the seconds are whole, from
// one to a day; the other start options still apply.
void TestStartOptions::readsTheWaylandScreenModes_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("status"); // -1: the program goes on
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seconds");
    const int none = int(LayerModeChoice::Kind::None);
    const int wallpaper = int(LayerModeChoice::Kind::Wallpaper);
    const int idle = int(LayerModeChoice::Kind::Idle);
    QTest::newRow("window") << "--full-screen" << -1 << none << 0;
    QTest::newRow("wallpaper") << "--wallpaper --speed 05" << -1 << wallpaper << 0;
    QTest::newRow("wallpaper on one screen") << "-wallpaper --screen DP-1" << -1 << wallpaper << 0;
    QTest::newRow("idle") << "--idle 300" << -1 << idle << 300;
    QTest::newRow("idle, with =") << "--idle=1" << -1 << idle << 1;
    // A day is 24 * 60 * 60 = 86400 seconds, the highest value taken; the next row is one second
    // above it.
    QTest::newRow("idle a day") << "--idle 86400" << -1 << idle << 86400;
    // Rows with status 2 fill the kind and seconds columns only because the table needs them; the
    // test returns before it compares those.
    QTest::newRow("idle longer than a day") << "--idle 86401" << 2 << none << 0;
    QTest::newRow("idle zero") << "--idle 0" << 2 << none << 0;
    QTest::newRow("idle negative") << "--idle -5" << 2 << none << 0;
    QTest::newRow("idle in minutes") << "--idle 5m" << 2 << none << 0;
    QTest::newRow("idle fraction") << "--idle 1.5" << 2 << none << 0;
    QTest::newRow("idle with a sign") << "--idle +30" << 2 << none << 0;
    // This is more than an int can hold (2147483647), so the conversion itself must not overflow
    // into a value that looks valid.
    QTest::newRow("idle beyond int") << "--idle 99999999999" << 2 << none << 0;
    QTest::newRow("idle, zeros before") << "--idle 0000000001" << -1 << idle << 1;
    // Eighteen digits, but the value is 86400: a limit on length may count only the digits after
    // the leading zeros.
    QTest::newRow("idle, many zeros before a day")
        << "--idle 000000000000086400" << -1 << idle << 86400;
    QTest::newRow("idle, zeros alone") << "--idle 0000000000" << 2 << none << 0;
    // Without its zeros this is 1234567890, which fits in an int but is far longer than a day, so
    // the range check has to refuse it.
    QTest::newRow("idle, zeros before too many digits") << "--idle 0001234567890" << 2 << none << 0;
}

void TestStartOptions::readsTheWaylandScreenModes()
{
    QFETCH(QString, arguments);
    QFETCH(int, status);
    QFETCH(int, kind);
    QFETCH(int, seconds);
    const CommandLine line = parseCommandLine(words(arguments));
    QCOMPARE(line.exitStatus.value_or(-1), status);
    // A refused line has no mode worth checking, so only the status counts for it.
    if (status != -1)
        return;
    QCOMPARE(int(line.layer.kind), kind);
    QCOMPARE(line.layer.idleSeconds, seconds);
    QVERIFY(!line.hosted.requested);
}

// Whole frames a second from 1 to 1000, with any leading zeros; anything else is a usage
// error (status 2).
void TestStartOptions::readsTheFrameRate_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("rate"); // 0: not given; -1: refused
    QTest::newRow("not given") << "--wallpaper" << 0;
    QTest::newRow("thirty") << "--frame-rate 30" << 30;
    QTest::newRow("with =, leading zeros") << "--frame-rate=0015 --wallpaper" << 15;
    // Both limits are accepted, and where the option is repeated the last one counts, so the
    // result is 1000. Were 1 refused, the line would end with a status instead.
    QTest::newRow("the least and the most") << "--frame-rate 1 --frame-rate 1000" << 1000;
    // Zero cannot be typed, although setFrameRateLimit() takes 0 for the display's rate: leaving
    // the option out is the way to ask for that.
    QTest::newRow("zero") << "--frame-rate 0" << -1;
    QTest::newRow("above the most") << "--frame-rate 1001" << -1;
    QTest::newRow("a fraction") << "--frame-rate 29.97" << -1;
    QTest::newRow("negative") << "--frame-rate=-5" << -1;
    QTest::newRow("no value") << "--frame-rate" << -1;
}

void TestStartOptions::readsTheFrameRate()
{
    QFETCH(QString, arguments);
    QFETCH(int, rate);
    const CommandLine line = parseCommandLine(words(arguments));
    if (rate < 0) {
        QCOMPARE(line.exitStatus, std::optional<int>(2));
        return;
    }
    QVERIFY(!line.exitStatus);
    // An absent rate reads as 0, just as runWindowMode() passes it on. No given rate can be 0, so
    // the two cannot be confused.
    QCOMPARE(line.options.frameRate.value_or(0), rate);
}

// --on-battery: pace unless told, then any of its three values in any case; any other value,
// or none, ends the program with status 2.
void TestStartOptions::readsOnBattery_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("status"); // -1: the program goes on
    QTest::addColumn<int>("onBattery");
    const int pace = int(OnBattery::Pace);
    QTest::newRow("not given") << "--wallpaper" << -1 << pace;
    QTest::newRow("pace") << "--wallpaper --on-battery pace" << -1 << pace;
    QTest::newRow("pause, with =") << "--idle 60 --on-battery=pause" << -1 << int(OnBattery::Pause);
    // A single dash and capitals are accepted here as for the other options, also next to the
    // screensaver's -root.
    QTest::newRow("same, upper case") << "-root -on-battery SAME" << -1 << int(OnBattery::Same);
    QTest::newRow("a window takes it too") << "--on-battery pause" << -1 << int(OnBattery::Pause);
    // In this row and the two after it, pace is only a filler, since the setting is compared only
    // when the program goes on.
    QTest::newRow("another word") << "--wallpaper --on-battery slow" << 2 << pace;
    QTest::newRow("empty") << "--wallpaper --on-battery=" << 2 << pace;
    QTest::newRow("missing value") << "--wallpaper --on-battery" << 2 << pace;
}

void TestStartOptions::readsOnBattery()
{
    QFETCH(QString, arguments);
    QFETCH(int, status);
    QFETCH(int, onBattery);
    const CommandLine line = parseCommandLine(words(arguments));
    QCOMPARE(line.exitStatus.value_or(-1), status);
    if (status == -1)
        QCOMPARE(int(line.options.onBattery), onBattery);
}

// Supplies main(), which runs the slots of the class. The moc output is included after it because
// a class with Q_OBJECT in a source file has no header for moc to read.
QTEST_MAIN(TestStartOptions)
#include "test_startoptions.moc"
