// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandsfixture.h"
#include "menutable.h"
#include "picture.h"
#include "prismoraconfig.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace prismora;

// Triggers menu entries on a CommandsFixture and checks their effect on the three animation
// timers, the picture and the scripted environment, which records messages, program starts and
// opened addresses. A test first sets the start state and the scripted answers, since the command
// uses them while it runs, then triggers the entry by object name and compares the records. Tests
// with a _data function do this once per row, and display() and mixer() share runToolEntry() for
// it. The last test restarts the animation directly, with a dialog open.
class MenuCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void timerEffects_data();
    void timerEffects();
    void restartEntryWaitsOnePeriodThenRestarts();
    void background_data();
    void background();
    void colourDialogStartsBlackThenLastChoice();
    void cancelledColourChangesNothing();
    void notices();
    void display_data();
    void display();
    void mixer_data();
    void mixer();
    void website_data();
    void website();
    void websiteFailureSaysWhatToInstall_data();
    void websiteFailureSaysWhatToInstall();
    void exitEndsTheProgram();
    void restartLeavesAnOpenDialogOnTopWithFocus();
};

namespace {

using Start = CommandsFixture::Start;

// Compares pixel by pixel and stops at the first difference. An image without pixels counts as
// filled, so the tests give the picture a size before they rely on this.
bool isFilledWith(const QImage &image, Colour colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (fromRgb(image.pixel(x, y)) != colour)
                return false;
    return true;
}

// Checks that exactly one warning was shown when `fragments` is not empty, none otherwise, and
// that its text holds every fragment, or lacks it when it starts with "!".
void checkMessage(const QList<ScriptedEnvironment::Message> &messages, const QStringList &fragments)
{
    // A wrong count leaves this function at once, so messages[0] is never read from an empty list.
    // It does not leave the calling test, which goes on with its own checks.
    QCOMPARE(messages.size(), fragments.isEmpty() ? 0 : 1);
    if (fragments.isEmpty())
        return;
    QCOMPARE(messages[0].title, QString(PRISMORA_CAPTION));
    QCOMPARE(messages[0].icon, MessageIcon::Warning);
    for (const QString &fragment : fragments) {
        // For "!Debian package" the first character is cut off and the check passes only if the
        // text does not contain "Debian package". For a plain fragment it passes only if the text
        // contains it.
        const bool absent = fragment.startsWith('!');
        QVERIFY2(messages[0].text.contains(absent ? fragment.mid(1) : fragment) != absent,
                 qPrintable(QString("\"%1\" %2 \"%3\"")
                                .arg(messages[0].text, absent ? "holds" : "lacks", fragment)));
    }
}

// Lists the found programs for the scripted search path.
QHash<QString, QString> installed(const QStringList &names)
{
    // "arandr" becomes "/opt/tools/bin/arandr", the form in which the rows spell out the expected
    // program. A program that is not named gets no item at all.
    QHash<QString, QString> programs;
    for (const QString &name : names)
        programs.insert(name, "/opt/tools/bin/" + name);
    return programs;
}

// Triggers the tool entry `entry` on a running window whose desktop is as the current row of a
// tool test says (desktops, programs installed, whether starts succeed), and checks the program
// started (expected) and the message shown (message) against the row.
void runToolEntry(CommandsFixture &fixture, const char *entry)
{
    // QFETCH looks the columns up by variable name in the row that is running, so a test that
    // calls this function needs all five columns in its table, with these names and types.
    QFETCH(QStringList, desktops);
    QFETCH(QStringList, programs);
    QFETCH(bool, startsSucceed);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, message);
    fixture.setRunning();
    fixture.environment->desktopNames = desktops;
    fixture.environment->installedPrograms = installed(programs);
    fixture.environment->startsSucceed = startsSucceed;

    fixture.action(entry)->trigger();

    const auto &starts = fixture.environment->starts;
    // A start that fails is recorded too: the "failed start" rows expect one program here and a
    // message as well.
    QCOMPARE(starts.size(), expected.isEmpty() ? 0 : 1);
    // Program and arguments are joined into one list so that a row can hold them as one value,
    // such as "/opt/tools/bin/systemsettings" followed by "kcm_kscreen".
    if (!expected.isEmpty())
        QCOMPARE(QStringList{starts[0].program} + starts[0].arguments, expected);
    checkMessage(fixture.environment->messages, message);
}

} // namespace

// Lets a Start be stored in a test data column. The macro specialises a Qt template, so it must
// stand outside any namespace and before the first use in addColumn().
Q_DECLARE_METATYPE(Start)

void MenuCommandsTest::timerEffects_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QList<int>>("timer1"); // enabled, interval
    QTest::addColumn<QList<int>>("timer2");
    QTest::addColumn<QList<int>>("timer3");
    // How many times pictureChanged is emitted after the entry is triggered. Batches drawn while
    // the start state is set up are not counted.
    QTest::addColumn<int>("batches");
    // Whether the entry replaces the figure, seen by its Radius leaving the marker value -1.
    QTest::addColumn<bool>("newFigure");
    using L = QList<int>;
    // Names a row like "o1 from running". timerEffects() takes the text before the first space as
    // the entry, so the object name must come first and must not contain a space.
    const auto row = [](const char *entry, const char *from) -> QTestData & {
        return QTest::addRow("%s from %s", entry, from);
    };

    // Options
    row("o1", "running") << Start::Running << L{1, 1} << L{0, 30000} << L{1, 0} << 1 << false;
    // The restart timer is off here and on in the row above: o1 leaves that timer as it found it,
    // while it turns the step timer on and the clear timer off in both cases.
    row("o1", "frozen") << Start::Frozen << L{1, 1} << L{0, 30000} << L{0, 0} << 1 << false;
    // From running, all three timers go off but keep their intervals, so the intervals are still
    // compared.
    row("o2", "running") << Start::Running << L{0, 1} << L{0, 30000} << L{0, 0} << 0 << false;
    row("o2", "paused") << Start::Paused << L{0, 1} << L{0, 30000} << L{0, 0} << 0 << false;
    row("o4", "running") << Start::Running << L{0, 1} << L{0, 30000} << L{0, 0} << 0 << false;
    // Unlike o1, this entry also turns the restart timer off and picks a new figure.
    row("o5", "running") << Start::Running << L{1, 1} << L{0, 30000} << L{0, 0} << 1 << true;
    row("o5", "frozen") << Start::Frozen << L{1, 1} << L{0, 30000} << L{0, 0} << 1 << true;
    row("o7", "running") << Start::Running << L{0, 1} << L{0, 30000} << L{0, 0} << 0 << false;
    // All three timers stay as they are in the running state: o8 does not stop the animation,
    // whereas o7 in the row above does.
    row("o8", "running") << Start::Running << L{1, 1} << L{1, 30000} << L{1, 0} << 0 << false;
    row("i11", "running") << Start::Running << L{1, 1} << L{0, 30000} << L{0, 0} << 1 << false;
    row("ar10", "paused") << Start::Paused << L{1, 1} << L{0, 30000} << L{0, 0} << 1 << false;

    // Speed sets the step interval only, running or not; Complex sets the clear interval only;
    // Interval and Rapid give the restart timer a period and turn it on. Each entry's interval
    // is the one its check mark stands for in the menu table.
    for (const Menu &menu : menuTable()) {
        // Taking the interval from the table keeps these rows in step with it. An entry of kind
        // StepInterval with ms 200 expects {1, 200} for the step timer and the unchanged running
        // values {1, 30000} and {1, 0} for the other two.
        for (const MenuEntry &item : menu.entries) {
            const QByteArray entry = item.objectName.toLatin1();
            const int ms = item.mark.ms;
            switch (item.mark.kind) {
            case EntryMark::Kind::StepInterval:
                row(entry.constData(), "running")
                    << Start::Running << L{1, ms} << L{1, 30000} << L{1, 0} << 0 << false;
                break;
            case EntryMark::Kind::ClearInterval:
                row(entry.constData(), "running")
                    << Start::Running << L{1, 1} << L{1, ms} << L{1, 0} << 0 << false;
                break;
            case EntryMark::Kind::RestartPeriod:
                row(entry.constData(), "running")
                    << Start::Running << L{1, 1} << L{1, 30000} << L{1, ms} << 0 << false;
                break;
            // Entries with any other kind of mark get no row from this loop. Those that affect the
            // timers have rows written out by hand.
            default:
                break;
            }
        }
    }
    // From frozen and from paused the new interval is stored, but the step timer stays off:
    // choosing a speed must not set a stopped animation going.
    row("s6", "frozen") << Start::Frozen << L{0, 200} << L{0, 30000} << L{0, 0} << 0 << false;
    row("s6", "paused") << Start::Paused << L{0, 200} << L{1, 30000} << L{1, 0} << 0 << false;

    // After Enable nothing turns the clear timer on.
    row("c4", "enable") << Start::AfterEnable << L{1, 1} << L{0, 200} << L{1, 0} << 0 << false;
    // The clear interval changes to 20 while all three timers stay off.
    row("c9", "frozen") << Start::Frozen << L{0, 1} << L{0, 20} << L{0, 0} << 0 << false;

    // The restart timer is turned on even from frozen, but the step timer stays off and no batch
    // is drawn, since the first restart comes only after a whole period.
    row("i1", "frozen") << Start::Frozen << L{0, 1} << L{0, 30000} << L{1, 3000} << 0 << false;
    row("ar1", "frozen") << Start::Frozen << L{0, 1} << L{0, 30000} << L{1, 100} << 0 << false;
}

void MenuCommandsTest::timerEffects()
{
    QFETCH(Start, start);
    QFETCH(QList<int>, timer1);
    QFETCH(QList<int>, timer2);
    QFETCH(QList<int>, timer3);
    QFETCH(int, batches);
    QFETCH(bool, newFigure);

    CommandsFixture fixture;
    fixture.setState(start);
    Animation &animation = fixture.animation();
    // Both figure values are set after setState(), so that whatever the set-up did to the figure
    // cannot be taken for the work of the entry.
    animation.figure().NewFigure = false;
    animation.figure().Radius = -1; // a new figure picks a real spoke length
    // Created after setState() because reaching the running state draws a batch of its own, which
    // would add one to the count.
    QSignalSpy drawn(&animation, &Animation::pictureChanged);

    // "o1 from running" gives "o1".
    const QString entry = QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0);
    QAction *action = fixture.action(entry);
    QVERIFY(action);
    action->trigger();
    // A restart draws its batch once the window is on screen at its maximised size.
    if (fixture.window.startPending())
        QVERIFY(drawn.wait());

    // Puts a timer into the same form as the rows, {enabled, interval}, so a single comparison
    // also covers the interval of a timer that is off.
    const auto state = [](IntervalTimer &timer) {
        return QList<int>{timer.isEnabled() ? 1 : 0, timer.interval()};
    };
    QCOMPARE(state(animation.stepTimer()), timer1);
    QCOMPARE(state(animation.clearTimer()), timer2);
    QCOMPARE(state(animation.restartTimer()), timer3);
    QCOMPARE(drawn.count(), batches);
    // The marker -1 survives if no new figure was picked. Any radius from 0 up means that one was.
    QCOMPARE(animation.figure().Radius >= 0, newFigure);
    // Display and Mixer find no tool here and say so (see display() and mixer()).
    const bool toolEntry = entry == "o7" || entry == "o8";
    QCOMPARE(fixture.environment->messages.size(), toolEntry ? 1 : 0);
}

void MenuCommandsTest::restartEntryWaitsOnePeriodThenRestarts()
{
    CommandsFixture fixture;
    fixture.setFrozen();
    Animation &animation = fixture.animation();
    animation.figure().Radius = -1;
    fixture.action("ar1")->trigger(); // 100 ms
    // Checked straight after the trigger, before events are processed: the timer has started, and
    // the untouched Radius below shows that the restart has not happened yet.
    QVERIFY(animation.restartTimer().isCounting());
    QCOMPARE(animation.figure().Radius, -1.0);
    // The retry loop processes events, without which the timer could not fire. The limit of 3000
    // ms is thirty periods, which leaves room on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(animation.figure().Radius >= 0, 3000);
    // The restart draws at once and leaves the step timer counting.
    QVERIFY(animation.stepTimer().isEnabled());
}

void MenuCommandsTest::background_data()
{
    QTest::addColumn<QString>("entry"); // the menu entry's object name
    QTest::addColumn<Colour>("backBefore");
    QTest::addColumn<Colour>("backAfter");
    // Every entry erases the picture, even when the colour does not change.
    QTest::newRow("o6 on red") << "o6" << Colour(0x0000ff) << White;
    QTest::newRow("cl4 on black") << "cl4" << Black << White;
    QTest::newRow("cl1 on white") << "cl1" << White << White;
    QTest::newRow("cl1 on black") << "cl1" << Black << White;
    QTest::newRow("cl2 on white") << "cl2" << White << Black;
    QTest::newRow("cl2 on black") << "cl2" << Black << Black;
}

void MenuCommandsTest::background()
{
    QFETCH(QString, entry);
    QFETCH(Colour, backBefore);
    QFETCH(Colour, backAfter);
    CommandsFixture fixture;
    // The size and the colour are set before setRunning(), so that its batch is drawn on this
    // surface and in view of the colour check that follows.
    fixture.picture().resize(QSize(120, 90));
    fixture.picture().setBackColour(backBefore);
    fixture.setRunning();
    // Without marks on the picture, the rows that keep the colour, such as "cl1 on white", would
    // pass even if the entry erased nothing.
    QVERIFY(!isFilledWith(fixture.picture().snapshot(), backBefore)); // the batch left marks

    QAction *action = fixture.action(entry);
    QVERIFY(action);
    action->trigger();

    QCOMPARE(fixture.picture().backColour(), backAfter);
    QVERIFY(isFilledWith(fixture.picture().snapshot(), backAfter));
    // The dirty region must cover the whole visible area, or parts of the window would go on
    // showing the old picture after the erase.
    QVERIFY(
        fixture.picture().dirty().contains(QRect(QPoint(0, 0), fixture.picture().visibleSize())));
    // The animation goes on.
    QVERIFY(fixture.animation().stepTimer().isEnabled());
    QVERIFY(fixture.animation().clearTimer().isEnabled());
}

void MenuCommandsTest::colourDialogStartsBlackThenLastChoice()
{
    CommandsFixture fixture;
    fixture.picture().resize(QSize(40, 30));
    // One answer is used for each dialog, in this order: the first trigger gets 0x336699, the
    // second 0x00ff00.
    fixture.environment->colourAnswers = {Colour(0x336699), Colour(0x00ff00)};
    fixture.action("cl3")->trigger();
    QCOMPARE(fixture.picture().backColour(), Colour(0x336699));
    QVERIFY(isFilledWith(fixture.picture().snapshot(), 0x336699));
    fixture.action("cl3")->trigger();
    QCOMPARE(fixture.picture().backColour(), Colour(0x00ff00));
    // Holds the colour each dialog opened with. The second one opens on 0x336699, the answer given
    // to the first.
    QCOMPARE(fixture.environment->colourInitials, (QList<Colour>{Black, 0x336699}));
}

void MenuCommandsTest::cancelledColourChangesNothing()
{
    CommandsFixture fixture;
    fixture.picture().resize(QSize(120, 90));
    // An empty optional stands for a cancelled dialog. The real choice comes first so that the
    // last choice differs from the initial black, and the final check can tell the two apart.
    fixture.environment->colourAnswers = {Colour(0x445566), std::nullopt, std::nullopt};
    fixture.action("cl3")->trigger();
    // Started after the colour is chosen, so that the batch is drawn on the new background and the
    // snapshot holds marks that an erase would remove.
    fixture.setRunning();
    const QImage before = fixture.picture().snapshot();

    fixture.action("cl3")->trigger(); // cancelled
    QCOMPARE(fixture.picture().backColour(), Colour(0x445566));
    // Comparing the whole image also catches an erase in the same colour, which the background
    // colour alone would not show.
    QCOMPARE(fixture.picture().snapshot(), before);
    fixture.action("cl3")->trigger(); // cancelled again: still opens on the last choice
    QCOMPARE(fixture.environment->colourInitials, (QList<Colour>{Black, 0x445566, 0x445566}));
}

void MenuCommandsTest::notices()
{
    CommandsFixture fixture;
    fixture.setRunning();
    fixture.action("h3")->trigger();
    fixture.action("h1")->trigger();
    const auto &messages = fixture.environment->messages;
    // Two entries were triggered, h3 then h1, so messages[0] belongs to h3 and messages[1] to h1.
    // The count is checked before either is read.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].title, QString("Prismorra Ver. 2.2"));
    QCOMPARE(messages[0].text, QString("A Midi Version with 128 Sound Instruments"));
    QCOMPARE(messages[0].icon, MessageIcon::None);
    QCOMPARE(messages[1].title, QString("Prismorra Ver. 2.2"));
    QVERIFY(messages[1].text.contains("prismora 2.2"));
    QVERIFY(messages[1].text.contains("GNU GPL, version 3 or later"));
    // The notice must stay on a single line.
    QVERIFY(!messages[1].text.contains('\n'));
    QCOMPARE(messages[1].icon, MessageIcon::None);
    // Notices leave the animation alone.
    QVERIFY(fixture.animation().stepTimer().isEnabled());
    QVERIFY(fixture.animation().clearTimer().isEnabled());
}

void MenuCommandsTest::display_data()
{
    QTest::addColumn<QStringList>("desktops");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<bool>("startsSucceed");
    QTest::addColumn<QStringList>("expected"); // program then arguments; empty: nothing starts
    QTest::addColumn<QStringList>("message");  // what the message says; empty: no message
    using L = QStringList;
    const QString notFound = "The display settings could not be opened: none of these programs";
    // The literals join into one fragment that has to appear in the message unbroken, so this
    // checks the order of the programs as well as their names.
    const QString searched = "gnome-control-center, systemsettings, xfce4-display-settings, "
                             "lxqt-config-monitor, cinnamon-settings, mate-display-properties, "
                             "arandr";

    QTest::newRow("nothing installed")
        << L{} << L{} << true << L{} << L{notFound, searched, "Debian package arandr."};
    // The suggested package depends on the desktop: kscreen for KDE, arandr when no desktop is
    // named.
    QTest::newRow("nothing installed, KDE")
        << L{"KDE"} << L{} << true << L{} << L{notFound, "Debian package kscreen."};
    // Both programs are found. xfce4-display-settings is third in the search order and arandr
    // last, so the order of the names in this row does not matter.
    QTest::newRow("first in list order") << L{} << L{"arandr", "xfce4-display-settings"} << true
                                         << L{"/opt/tools/bin/xfce4-display-settings"} << L{};
    // gnome-control-center comes before systemsettings in the general order, but on KDE the
    // desktop's own program is tried first.
    QTest::newRow("desktop in use first")
        << L{"KDE"} << L{"gnome-control-center", "systemsettings", "arandr"} << true
        << L{"/opt/tools/bin/systemsettings", "kcm_kscreen"} << L{};
    // The name "ubuntu" selects no program, and the search still has to reach "GNOME" in second
    // place. Otherwise the start would lack the argument "display".
    QTest::newRow("desktop list with a vendor name")
        << L{"ubuntu", "GNOME"} << L{"arandr", "gnome-control-center"} << true
        << L{"/opt/tools/bin/gnome-control-center", "display"} << L{};
    QTest::newRow("failed start")
        << L{} << L{"arandr"} << false << L{"/opt/tools/bin/arandr"}
        << L{"The display settings could not be opened: this program could not be started:\n\n"
             "/opt/tools/bin/arandr\n",
             "Debian package arandr again"};
    // The message has to show the arguments after the program, so that the whole command can be
    // read from it.
    QTest::newRow("failed start with arguments")
        << L{"GNOME"} << L{"gnome-control-center"} << false
        << L{"/opt/tools/bin/gnome-control-center", "display"}
        << L{"/opt/tools/bin/gnome-control-center display\n", "package gnome-control-center again"};
}

void MenuCommandsTest::display()
{
#ifdef Q_OS_WIN
    QSKIP("Windows starts the system's own display settings");
#endif
    CommandsFixture fixture;
    // The message box opens after the animation has stopped.
    bool stoppedBeforeMessage = false;
    // Runs while the message box is open and notes the step timer's state at that moment. A check
    // after the trigger could not tell whether the timer stopped before the message or after it.
    fixture.environment->whileOpen = [&] {
        stoppedBeforeMessage = !fixture.animation().stepTimer().isEnabled();
    };

    runToolEntry(fixture, "o7");

    // Fetched again because the copy in runToolEntry() is local to that function.
    QFETCH(QStringList, message);
    // Without a message whileOpen is not called and the flag keeps its initial false, so one
    // comparison serves both kinds of row.
    QCOMPARE(stoppedBeforeMessage, !message.isEmpty());
    for (const auto &start : fixture.environment->starts)
        QCOMPARE(start.hint, WindowHint::NormalWithFocus);
    QVERIFY(!fixture.animation().stepTimer().isEnabled());
    QVERIFY(!fixture.animation().clearTimer().isEnabled());
    QVERIFY(!fixture.animation().restartTimer().isEnabled());
}

void MenuCommandsTest::mixer_data()
{
    QTest::addColumn<QStringList>("desktops");
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<bool>("startsSucceed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("message"); // what the message says; empty: no message
    using L = QStringList;
    const QString notFound = "The sound mixer could not be opened: none of these programs";
    QTest::newRow("nothing installed")
        << L{} << L{} << true << L{}
        << L{notFound,
             "pavucontrol, pwvucontrol, gnome-control-center, systemsettings, pavucontrol-qt, "
             "xfce4-mixer",
             "Debian package pavucontrol."};
    // On LXQt the suggestion changes from pavucontrol to pavucontrol-qt.
    QTest::newRow("nothing installed, LXQt")
        << L{"LXQt"} << L{} << true << L{} << L{notFound, "Debian package pavucontrol-qt."};
    // Debian has no package of the XFCE mixer: the dedicated mixer is suggested.
    QTest::newRow("nothing installed, XFCE")
        << L{"XFCE"} << L{} << true << L{} << L{notFound, "Debian package pavucontrol."};
    // All three are in the search order, with pavucontrol first, so it wins although the row names
    // it last.
    QTest::newRow("dedicated mixer first")
        << L{} << L{"gnome-control-center", "pwvucontrol", "pavucontrol"} << true
        << L{"/opt/tools/bin/pavucontrol"} << L{};
    // The same two programs would give pavucontrol without a desktop name. GNOME moves its own
    // settings to the front, opened at "sound".
    QTest::newRow("desktop's own settings first")
        << L{"GNOME"} << L{"pavucontrol", "gnome-control-center"} << true
        << L{"/opt/tools/bin/gnome-control-center", "sound"} << L{};
    // XFCE's own mixer is not installed, so the search goes on to the settings of another desktop
    // and still passes the argument that belongs to them.
    QTest::newRow("other desktop's settings only")
        << L{"XFCE"} << L{"systemsettings"} << true
        << L{"/opt/tools/bin/systemsettings", "kcm_pulseaudio"} << L{};
    QTest::newRow("failed start")
        << L{"KDE"} << L{"systemsettings"} << false
        << L{"/opt/tools/bin/systemsettings", "kcm_pulseaudio"}
        << L{"could not be started:\n\n/opt/tools/bin/systemsettings kcm_pulseaudio\n",
             "Debian package plasma-pa again"};
    // When no package is known for the program, the message must not suggest one. The leading "!"
    // makes checkMessage() test for absence.
    QTest::newRow("failed start, no package known")
        << L{} << L{"pwvucontrol"} << false << L{"/opt/tools/bin/pwvucontrol"}
        << L{"could not be started:\n\n/opt/tools/bin/pwvucontrol", "!Debian package"};
}

void MenuCommandsTest::mixer()
{
#ifdef Q_OS_WIN
    QSKIP("Windows starts the system's own mixer");
#endif
    CommandsFixture fixture;
    runToolEntry(fixture, "o8");
    // Holds for every row, with or without a message: in contrast to display(), opening the mixer
    // leaves the animation going.
    QVERIFY(fixture.animation().stepTimer().isEnabled());
    QVERIFY(fixture.animation().clearTimer().isEnabled());
}

void MenuCommandsTest::website_data()
{
    QTest::addColumn<QString>("configured"); // "@" stands for the sandbox folder
    QTest::addColumn<bool>("installedExists");
    QTest::addColumn<bool>("fallbackExists");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("expectedUrl"); // empty: a message instead

    QTest::newRow("installed manual") << "file://@/installed/index.html" << true << true << true
                                      << "file://@/installed/index.html";
    // With the installed file missing, the copy in the source folder is opened instead and no
    // message is shown.
    QTest::newRow("missing, source copy")
        << "file://@/installed/index.html" << false << true << true << "file://@/source/index.html";
    QTest::newRow("neither") << "file://@/installed/index.html" << false << false << true << "";
    // Neither file exists here, yet the address is opened: a web address does not depend on a
    // local file.
    QTest::newRow("web address") << "https://example.org/prismora/" << false << false << true
                                 << "https://example.org/prismora/";
    // The address counts as opened although the browser fails, so this row expects both the
    // address and a message.
    QTest::newRow("browser fails") << "file://@/installed/index.html" << true << false << false
                                   << "file://@/installed/index.html";
}

void MenuCommandsTest::website()
{
    QFETCH(QString, configured);
    QFETCH(bool, installedExists);
    QFETCH(bool, fallbackExists);
    QFETCH(bool, opens);
    QFETCH(QString, expectedUrl);
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    // Takes its argument by value because QString::replace() changes the string in place, and the
    // fetched row values are still needed as they are.
    const auto place = [&sandbox](QString text) { return text.replace('@', sandbox.path()); };
    const auto touch = [&sandbox](const QString &relative) {
        // Opening a file for writing does not create missing folders, so the folder has to be made
        // first.
        QDir(sandbox.path()).mkpath(QFileInfo(relative).path());
        QFile file(sandbox.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    };
    if (installedExists)
        touch("installed/index.html");
    if (fallbackExists)
        touch("source/index.html");

    CommandsFixture fixture;
    // Has to come before the trigger, so that h2 looks in the sandbox for the manual.
    fixture.commands->setManualLocation(QUrl(place(configured)),
                                        sandbox.filePath("source/index.html"));
    fixture.environment->urlsOpen = opens;
    fixture.action("h2")->trigger();

    const auto &opened = fixture.environment->openedUrls;
    const auto &messages = fixture.environment->messages;
    if (!expectedUrl.isEmpty()) {
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0], QUrl(place(expectedUrl)));
    } else {
        QVERIFY(opened.isEmpty());
    }
    // Two cases need a message: nothing could be opened, or the opening itself failed. "neither"
    // is the first case, "browser fails" the second.
    const bool failed = expectedUrl.isEmpty() || !opens;
    QCOMPARE(messages.size(), failed ? 1 : 0);
    if (failed) {
        QVERIFY(messages[0].text.contains("could not be opened"));
        QVERIFY(messages[0].text.contains("index.html"));
    }
}

void MenuCommandsTest::websiteFailureSaysWhatToInstall_data()
{
    QTest::addColumn<bool>("manualExists");
    QTest::addColumn<QStringList>("installedPrograms");
    QTest::addColumn<QStringList>("message"); // "@" stands for the manual's path
    using L = QStringList;
    // xdg-open is installed in this row, so the missing manual is the only thing left to report.
    QTest::newRow("no manual") << false << L{"xdg-open"}
                               << L{"The manual could not be opened: there is no manual at\n\n@\n",
                                    "Debian package prismora"};
    // The manual exists but no opener is found, so the advice names the package of the opener and
    // not that of the manual.
    QTest::newRow("no opener") << true << L{}
                               << L{"no program for opening it (xdg-open) was found", "\n\n@\n",
                                    "Install the Debian package xdg-utils and a web browser."};
    // Manual and opener are both present, so the message blames the opener by its full path and
    // suggests installing its package again.
    QTest::newRow("opener fails")
        << true << L{"xdg-open"}
        << L{"The manual could not be opened: /opt/tools/bin/xdg-open could not be started",
             "\n\n@\n", "Debian package xdg-utils again"};
}

void MenuCommandsTest::websiteFailureSaysWhatToInstall()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    QSKIP("the desktop's own opener is looked for on Unix desktops only");
#endif
    QFETCH(bool, manualExists);
    QFETCH(QStringList, installedPrograms);
    QFETCH(QStringList, message);
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    const QString manual = sandbox.filePath("manual/index.html");
    if (manualExists) {
        QVERIFY(QDir(sandbox.path()).mkpath("manual"));
        // Opening for writing creates the file. It can stay empty, as the scripted environment
        // never shows it.
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CommandsFixture fixture;
    fixture.setRunning();
    fixture.commands->setManualLocation(QUrl::fromLocalFile(manual), QString());
    // Opening fails in every row. Which message follows depends on whether the manual exists and
    // whether xdg-open is among the installed programs.
    fixture.environment->urlsOpen = false;
    fixture.environment->installedPrograms = installed(installedPrograms);

    fixture.action("h2")->trigger();

    // The path is known only now that the sandbox exists, so "@" is filled in here, with the
    // separators of the platform.
    for (QString &fragment : message)
        fragment.replace('@', QDir::toNativeSeparators(manual));
    checkMessage(fixture.environment->messages, message);
    QVERIFY(fixture.animation().stepTimer().isEnabled()); // the animation goes on
}

void MenuCommandsTest::exitEndsTheProgram()
{
    CommandsFixture fixture;
    int ends = 0;
    // A counter takes the place of ending the program, so the test can go on and see that the
    // entry asked for the end exactly once.
    fixture.commands->setEndProgram([&ends] { ++ends; });
    fixture.action("mnuend")->trigger();
    QCOMPARE(ends, 1);
}

void MenuCommandsTest::restartLeavesAnOpenDialogOnTopWithFocus()
{
    CommandsFixture fixture;
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    // Declared after the fixture so that it is destroyed first. The window is its parent, and a
    // parent destroyed earlier would try to delete this object, which lives on the stack.
    QMessageBox notice(QMessageBox::NoIcon, "notice", "text", QMessageBox::Ok, &fixture.window);
    notice.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, where exec() would hold the test here until the dialog was closed.
    notice.show();
    QVERIFY(QTest::qWaitForWindowActive(&notice));

    // Called directly, since a modal dialog keeps the user away from the menu while it is open.
    fixture.animation().RestartFigures();
    // Showing the window again is what could take the focus from the dialog, so the active window
    // is checked only once the pending start is over.
    QTRY_VERIFY(!fixture.window.startPending());
    QCOMPARE(QApplication::activeWindow(), &notice);
    QVERIFY(fixture.animation().stepTimer().isEnabled()); // the restart itself went ahead
}

QTEST_MAIN(MenuCommandsTest)
#include "test_menucommands.moc"
