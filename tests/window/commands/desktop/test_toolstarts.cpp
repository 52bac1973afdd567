// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Display, Mixer and Website through the desktop's own program search and program starts, on a
// hostile search path: empty, holding a program of the right name that cannot run, holding
// none of the programs. Nothing crashes, nothing waits for a started program, no shell reads a
// program's name or its arguments, and when nothing starts a message says so. Only dialogs and
// message boxes are scripted.
#include "animation.h"
#include "commands.h"
#include "mainwindow.h"
#include "menucommands.h"
#include "qtenvironment.h"
#include "scriptedrandom.h"
#include "threadscheduling.h"

#include <QAction>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace prismora;

// Runs menu entries in a real window whose environment records starts, opened addresses and
// messages but passes starts and addresses on to the system. Each row gets a fresh sandbox folder,
// where makeProgram places shell scripts under the names to be searched for. A script that runs
// writes what it received to record, waits for release and adds a byte to done, and the tests
// compare these files with the recorded calls. A test must raise m_running for each script that
// runs, because cleanup waits for that many bytes before it deletes the sandbox.
class ToolStartsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostileSearchPath_data();
    void hostileSearchPath();
    void startedProgramGetsItsArgumentsVerbatim();
    void startsWithoutWaiting();
    void startedProgramIsScheduledAsFromAShell_data();
    void startedProgramIsScheduledAsFromAShell();
    void website_data();
    void website();

private:
    // The search path and desktop name from before the first test, put back after each row because
    // the tests overwrite both for the whole process.
    QByteArray m_path;
    QByteArray m_desktop;
    std::unique_ptr<QTemporaryDir> m_sandbox;
    // Started programs that wait for the sandbox's release.
    int m_running = 0;
};

namespace {

// The desktop's own program search and starts; messages are recorded instead of shown, and
// dialogs are cancelled.
class DesktopWithoutDialogs : public QtEnvironment
{
public:
    // One attempt to start a program, with the system's answer, so a program that was found but
    // failed to start can be told from one that was never tried.
    struct Start
    {
        QString program;
        QStringList arguments;
        bool started;
    };

    using QtEnvironment::QtEnvironment;

    std::optional<SaveChoice> chooseSaveFile(const SaveRequest &) override { return std::nullopt; }
    std::optional<Colour> chooseColour(Colour) override { return std::nullopt; }
    void showMessage(const QString &, const QString &text, MessageIcon) override
    {
        messages << text;
    }
    bool startProgram(const QString &program, const QStringList &arguments,
                      WindowHint hint) override
    {
        const bool started = QtEnvironment::startProgram(program, arguments, hint);
        starts.append({program, arguments, started});
        return started;
    }
    // Records the address before trying it, so an entry here means an attempt and not a success.
    bool openUrl(const QUrl &url) override
    {
        openedUrls << url;
        return QtEnvironment::openUrl(url);
    }

    QStringList messages;
    QList<Start> starts;
    QList<QUrl> openedUrls;
};

// Owns the window, while desktop and commands only point at objects handed over on installation
// and must not be used after the window is gone.
struct Window
{
    MainWindow window{std::make_unique<ScriptedRandom>(std::vector<float>{})};
    DesktopWithoutDialogs *desktop = nullptr;
    MenuCommands *commands = nullptr;

    Window()
    {
        auto environment = std::make_unique<DesktopWithoutDialogs>(&window);
        // The pointer is taken before the environment is moved into installCommands, as the
        // unique_ptr is empty afterwards.
        desktop = environment.get();
        commands = &installCommands(window, std::move(environment));
        window.animation().DrawFigures(); // running
    }

    void trigger(const char *objectName)
    {
        // The search goes through all submenus, and an action that merely opens a menu can carry
        // the same name, so those are passed over.
        for (QAction *action : window.menuBar()->findChildren<QAction *>(objectName))
            if (!action->menu())
                action->trigger();
    }
};

// A program that sets its own search path, writes its own name and its arguments, each ended by a
// newline, to `record` and then waits (at most ten seconds) until `release` exists before adding a
// byte to `done`.
const char FakeProgram[] = R"(#!/bin/sh
PATH=/usr/bin:/bin
record="%1"
{ printf '%s\n' "$0"; for argument in "$@"; do printf '%s\n' "$argument"; done; } > "$record.part"
mv "$record.part" "$record"
i=0
while [ ! -e "%2" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
printf x >> "%3"
)";

enum class Kind { Recording, NotExecutable, CannotRun, Folder, DanglingLink };

// A failed QVERIFY leaves only this function, so a caller that must not go on has to ask
// QTest::currentTestFailed() itself.
void makeProgram(const QString &path, Kind kind, const QString &sandbox)
{
    QDir().mkpath(QFileInfo(path).path());
    if (kind == Kind::Folder) {
        QVERIFY(QDir().mkpath(path));
        return;
    }
    if (kind == Kind::DanglingLink) {
        // Nothing creates a file called nowhere, so the link's name exists in the folder but leads
        // to no program.
        QVERIFY(QFile::link(sandbox + "/nowhere", path));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    switch (kind) {
    case Kind::Recording:
        // All three places are filled by one arg() call, so a percent sign in one path cannot be
        // taken for the place of the next. The %s in the script has no digit and stays as it is.
        file.write(QString::fromLatin1(FakeProgram)
                       .arg(sandbox + "/record", sandbox + "/release", sandbox + "/done")
                       .toUtf8());
        break;
    case Kind::NotExecutable:
        // If something ran this text in spite of its permissions, for instance by handing it to a
        // shell, the file ran would appear. hostileSearchPath checks for it at the end.
        file.write("#!/bin/sh\n: > \"" + sandbox.toUtf8() + "/ran\"\n");
        break;
    case Kind::CannotRun:
        // The permissions let the search find it, but the system cannot start it because the
        // interpreter on its first line does not exist.
        file.write("#!/nonexistent/interpreter\n");
        break;
    case Kind::Folder:
    case Kind::DanglingLink:
        break;
    }
    // Closed before anything can start it: this writes out the buffered text, and Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (kind != Kind::NotExecutable)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(file.setPermissions(permissions));
}

// A missing record gives an empty list, which differs from any expected call, so QTRY_COMPARE
// keeps polling. The script renames its finished file into place, so a half-written record is
// never read.
QStringList readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Only the one empty piece after the final newline is dropped, so an empty last argument
    // survives: "a\n\n" splits into a and two empty pieces, and becomes a and one empty argument.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

#ifdef __linux__
// How a process or thread is scheduled, from its /proc/.../sched and timerslack_ns files: its
// timer slack, policy and turn length, each as "name value".
QStringList schedulingIn(const QString &folder)
{
    QFile slack(folder + "/timerslack_ns");
    QFile sched(folder + "/sched");
    // Both files are needed. The empty list returned otherwise is caught where the caller expects
    // three entries.
    if (!slack.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly))
        return {};
    QStringList found{"timerslack " + QString::fromLatin1(slack.readAll()).trimmed()};
    for (const QByteArray &line : sched.readAll().split('\n')) {
        // The kernel pads its columns, so runs of spaces are reduced to one first: "policy      :
        // 0" becomes "policy : 0" and is kept as "policy 0".
        const QString text = QString::fromLatin1(line).simplified();
        if (text.startsWith("policy :") || text.startsWith("se.slice :"))
            found << text.section(" : ", 0, 0) + ' ' + text.section(" : ", 1);
    }
    return found;
}

// Gives the calling thread what a program started from a shell has: a timer slack of 50 µs,
// the system's own turns, and `policy`.
bool scheduleAsFromAShell(int policy)
{
    // Follows the kernel's sched_attr field by field, since the system call reads raw memory: 4 +
    // 4 + 8 + 4 + 4 + 3 × 8 = 48 bytes, the value given in size.
    struct
    {
        std::uint32_t size = 48, policy = 0;
        std::uint64_t flags = 0;
        std::int32_t nice = 0;
        std::uint32_t priority = 0;
        std::uint64_t runtime = 0, deadline = 0, period = 0;
    } attributes;
    attributes.policy = std::uint32_t(policy);
    // The slack is in nanoseconds, so 50,000 is 50 µs. The 0 after the call number means the
    // calling thread, and other threads keep their settings.
    return prctl(PR_SET_TIMERSLACK, 50'000UL) == 0 &&
           syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}
#endif

} // namespace

void ToolStartsTest::initTestCase()
{
#ifdef Q_OS_WIN
    // A skip in initTestCase skips every test of the class, not just this function.
    QSKIP("Windows starts the system's own tools by their fixed command lines");
#endif
    m_path = qgetenv("PATH");
    m_desktop = qgetenv("XDG_CURRENT_DESKTOP");
}

void ToolStartsTest::init()
{
    m_sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sandbox->isValid());
    // The developer's own desktop would otherwise influence which settings programs are looked
    // for. Rows that need a desktop set it later.
    qputenv("XDG_CURRENT_DESKTOP", "");
}

// The order matters: the scripts are released and waited for while their folder still exists,
// because they look for release and write done there.
void ToolStartsTest::cleanup()
{
    qputenv("PATH", m_path);
    qputenv("XDG_CURRENT_DESKTOP", m_desktop);
    if (m_sandbox) {
        // Lets a started program that still waits end now.
        QFile(m_sandbox->filePath("release")).open(QIODevice::WriteOnly);
        // Each script adds one byte, so two started programs give a size of 2. A missing file has
        // size 0, which lets tests that started nothing pass at once.
        QTRY_COMPARE(QFileInfo(m_sandbox->filePath("done")).size(), qint64(m_running));
    }
    m_sandbox.reset();
    m_running = 0;
}

void ToolStartsTest::hostileSearchPath_data()
{
    // "@" stands for the sandbox, which is also the working folder. Some folder names hold
    // characters a shell would act on.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("programs"); // folder|name|kind
    QTest::addColumn<QString>("desktops");
    QTest::addColumn<QStringList>("display"); // the program started and its arguments
    QTest::addColumn<QStringList>("mixer");
    QTest::addColumn<bool>("runs"); // whether the one started program ran
    using L = QStringList;
    // After expansion this is one path several folders deep, because the sandbox paths inside it
    // contain slashes. A shell given it unquoted would instead run touch and leave pwned or pwned2
    // in the sandbox.
    const QString shelly = "@/b; touch @/pwned $(touch @/pwned2)";
    const QString spaced = "@/tools `touch @/pwned`";

    QTest::newRow("empty") << L{} << L{} << "" << L{} << L{} << false;
    QTest::newRow("empty, programs in the working folder")
        << L{} << L{"@|arandr|run", "@|pavucontrol|run"} << "" << L{} << L{} << false;
    // Joined with colons, the empty entries give a path that begins and ends with a colon, which a
    // shell reads as the working folder. The programs lying there must still not be found.
    QTest::newRow("empty entries, programs in the working folder")
        << L{"", "@/nothing", ""} << L{"@|arandr|run", "@|pavucontrol|run"} << "" << L{} << L{}
        << false;
    // The folder does hold a runnable program, but under a name that neither entry looks for.
    QTest::newRow("none installed")
        << L{"@/bin", "@/nothing here"} << L{"@/bin|ls|run"} << "" << L{} << L{} << false;
    QTest::newRow("not executable")
        << L{"@/bin"} << L{"@/bin|pavucontrol|noexec", "@/bin|arandr|noexec"} << "" << L{} << L{}
        << false;
    QTest::newRow("a folder of the same name")
        << L{"@/bin"} << L{"@/bin|pavucontrol|folder", "@/bin|arandr|folder"} << "" << L{} << L{}
        << false;
    QTest::newRow("dangling links")
        << L{"@/bin"} << L{"@/bin|pavucontrol|link", "@/bin|arandr|link"} << "" << L{} << L{}
        << false;
    // The search must pass over the file it may not execute and go on to the next folder. Display
    // has no candidate here and so shows its message.
    QTest::newRow("not executable first, runnable later")
        << L{"@/a", shelly} << L{"@/a|pavucontrol|noexec", shelly + "|pavucontrol|run"} << "" << L{}
        << L{shelly + "/pavucontrol"} << true;
    QTest::newRow("desktop's settings in a folder with spaces")
        << L{spaced} << L{spaced + "|systemsettings|run"} << "KDE"
        << L{spaced + "/systemsettings", "kcm_kscreen"}
        << L{spaced + "/systemsettings", "kcm_pulseaudio"} << true;
    // The search succeeds and a start is tried, so display and mixer are filled although runs is
    // false. This leads to the message about a failed start, not the one about missing programs.
    QTest::newRow("found but cannot run")
        << L{"@/bin"} << L{"@/bin|arandr|broken", "@/bin|pwvucontrol|broken"} << ""
        << L{"@/bin/arandr"} << L{"@/bin/pwvucontrol"} << false;
}

void ToolStartsTest::hostileSearchPath()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, programs);
    QFETCH(QString, desktops);
    QFETCH(QStringList, display);
    QFETCH(QStringList, mixer);
    QFETCH(bool, runs);
    const QString sandbox = m_sandbox->path();
    // Works on a copy of the list, so the fetched row keeps its "@" signs.
    const auto place = [&sandbox](QStringList list) {
        for (QString &text : list)
            text.replace('@', sandbox);
        return list;
    };

    // An empty path entry or "." would mean the working folder to a shell.
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(sandbox));
    // Leaves the sandbox on each way out, including a failed check, before cleanup deletes the
    // folder.
    const auto back = qScopeGuard([&previousFolder] { QDir::setCurrent(previousFolder); });
    for (const QString &program : place(programs)) {
        const QStringList parts = program.split('|');
        // A kind that matches none of the four words becomes CannotRun, which is how "broken" gets
        // its meaning.
        const Kind kind = parts[2] == "run"      ? Kind::Recording
                          : parts[2] == "noexec" ? Kind::NotExecutable
                          : parts[2] == "folder" ? Kind::Folder
                          : parts[2] == "link"   ? Kind::DanglingLink
                                                 : Kind::CannotRun;
        makeProgram(parts[0] + '/' + parts[1], kind, sandbox);
        if (QTest::currentTestFailed())
            return;
    }
    qputenv("PATH", place(path).join(':').toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", desktops.toUtf8());

    const QList<std::pair<const char *, QStringList>> entries = {{"o7", place(display)},
                                                                 {"o8", place(mixer)}};
    // Each entry gets a new window, so its starts, messages and timers owe nothing to the entry
    // before.
    for (const auto &[entry, expected] : entries) {
        Window window;
        window.trigger(entry);
        const auto &started = window.desktop->starts;
        QCOMPARE(started.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            // The expected list is the full program path followed by the arguments, the same shape
            // as the script's record, so it serves for both comparisons.
            QCOMPARE(QStringList(started[0].program) + started[0].arguments, expected);
            QCOMPARE(started[0].started, runs);
            if (runs) {
                // Counted before the record is compared, so cleanup still waits for the script if
                // that comparison fails.
                ++m_running;
                QTRY_COMPARE(readRecord(sandbox + "/record"), expected);
                // Without this the second entry could be satisfied by the first one's record. In
                // the KDE row both entries run, and m_running ends at 2.
                QFile::remove(sandbox + "/record");
            }
        }
        // Nothing started: a message says what was looked for or tried.
        const QStringList &messages = window.desktop->messages;
        const bool toolRuns = !expected.isEmpty() && runs;
        QCOMPARE(messages.size(), toolRuns ? 0 : 1);
        if (expected.isEmpty())
            QVERIFY2(messages[0].contains("none of these programs is installed"),
                     qPrintable(messages[0]));
        else if (!runs)
            QVERIFY2(messages[0].contains("could not be started:\n\n" + expected.join(' ')),
                     qPrintable(messages[0]));
        // Display stops the animation whatever became of the start; Mixer leaves it alone.
        const bool isDisplay = qstrcmp(entry, "o7") == 0;
        // Both timers run from the window's set-up, so a disabled timer here shows that the menu
        // entry stopped it.
        QCOMPARE(window.window.animation().stepTimer().isEnabled(), !isDisplay);
        QCOMPARE(window.window.animation().clearTimer().isEnabled(), !isDisplay);
    }
    QVERIFY(!QFileInfo::exists(sandbox + "/ran"));
    QVERIFY(!QFileInfo::exists(sandbox + "/pwned"));
    QVERIFY(!QFileInfo::exists(sandbox + "/pwned2"));
}

void ToolStartsTest::startedProgramGetsItsArgumentsVerbatim()
{
    const QString sandbox = m_sandbox->path();
    // The part named pwned lies below the folder "my tools; touch " and not directly in the
    // sandbox, so creating the program does not itself trip the checks at the end.
    const QString program = sandbox + "/my tools; touch " + sandbox + "/pwned/show 'it'";
    makeProgram(program, Kind::Recording, sandbox);
    // A full path needs no search, and the script sets its own path to reach mv and sleep.
    qputenv("PATH", "");
    // Besides commands, the list holds an empty argument, a double space, a lone star and quotes,
    // which a shell would drop, squeeze, expand or strip.
    const QStringList arguments = {"x; touch " + sandbox + "/pwned",
                                   "$(touch " + sandbox + "/pwned2)",
                                   "`touch " + sandbox + "/pwned3`",
                                   "",
                                   "two  words",
                                   "*",
                                   "'\"\\",
                                   "$HOME",
                                   "--flag=a|b>c<d&"};
    QtEnvironment desktop(nullptr);
    QVERIFY(desktop.startProgram(program, arguments, WindowHint::NormalWithFocus));
    ++m_running;
    // Ten lines are expected: the program's path and nine arguments, the empty one included.
    QTRY_COMPARE(readRecord(sandbox + "/record"), QStringList(program) + arguments);
    for (const char *name : {"pwned", "pwned2", "pwned3"})
        QVERIFY2(!QFileInfo::exists(sandbox + '/' + name), name);
}

void ToolStartsTest::startsWithoutWaiting()
{
    const QString sandbox = m_sandbox->path();
    makeProgram(sandbox + "/bin/arandr", Kind::Recording, sandbox);
    qputenv("PATH", (sandbox + "/bin").toUtf8());
    Window window;
    window.trigger("o7");
    QCOMPARE(window.desktop->starts.size(), 1);
    QVERIFY(window.desktop->starts[0].started);
    ++m_running;
    // Display came back while the settings program still runs.
    QTRY_VERIFY(QFileInfo::exists(sandbox + "/record"));
    // The script adds to done only after release appears or its ten seconds are over. Had the menu
    // entry waited for the program to end, done would already exist.
    QVERIFY(!QFileInfo::exists(sandbox + "/done"));
    // Opening for writing creates the file, and the temporary object closes it at once. Its mere
    // existence is the signal.
    QFile(sandbox + "/release").open(QIODevice::WriteOnly);
    QTRY_VERIFY(QFileInfo::exists(sandbox + "/done"));
}

void ToolStartsTest::website_data()
{
    QTest::addColumn<QString>("manual"); // "@" stands for the sandbox
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("openerFolder"); // empty: none on the search path
    QTest::newRow("missing") << "@/share/doc/index.html" << false << "";
    // An opener is on the search path here, so the row shows that a missing manual is not handed
    // to it.
    QTest::newRow("missing, folder with shell characters")
        << "@/a $(touch @/pwned)/index.html" << false << "@/bin";
    QTest::newRow("present, nothing to open it with")
        << "@/doc; touch @/pwned/index.html" << true << "";
    QTest::newRow("present, opener in a folder with spaces and quotes")
        << "@/my doc/index.html" << true << "@/opener 'x' \"y\"; touch @/pwned";
}

void ToolStartsTest::website()
{
    QFETCH(QString, manual);
    QFETCH(bool, exists);
    QFETCH(QString, openerFolder);
    const QString sandbox = m_sandbox->path();
    manual.replace('@', sandbox);
    openerFolder.replace('@', sandbox);
    if (exists) {
        QVERIFY(QDir().mkpath(QFileInfo(manual).path()));
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }
    const QString opener = openerFolder + "/xdg-open";
    if (!openerFolder.isEmpty())
        makeProgram(opener, Kind::Recording, sandbox);
    // The search path holds this one folder or nothing, so an opener installed on the machine
    // cannot be picked up.
    qputenv("PATH", openerFolder.toUtf8());
    Window window;
    window.commands->setManualLocation(QUrl::fromLocalFile(manual), sandbox + "/missing.html");

    window.trigger("h2");

    const auto &desktop = *window.desktop;
    const QUrl url = QUrl::fromLocalFile(manual);
    // An address is passed on only when the manual exists. With no opener, the attempt is still
    // recorded and then fails.
    QCOMPARE(desktop.openedUrls, exists ? QList<QUrl>{url} : QList<QUrl>{});
    const bool opens = exists && !openerFolder.isEmpty();
    if (opens) {
        ++m_running;
        // The opener receives the address in encoded form, so the folder "my doc" arrives as
        // my%20doc in a single argument.
        QTRY_COMPARE(readRecord(sandbox + "/record"),
                     (QStringList{opener, QString::fromLatin1(url.toEncoded())}));
        QVERIFY(desktop.messages.isEmpty());
    } else {
        QCOMPARE(desktop.messages.size(), 1);
        QVERIFY2(desktop.messages[0].contains("could not be opened"),
                 qPrintable(desktop.messages[0]));
        QVERIFY2(desktop.messages[0].contains(QDir::toNativeSeparators(manual)),
                 qPrintable(desktop.messages[0]));
    }
    // Unlike Display, opening the manual leaves the animation running, whether or not it succeeds.
    QVERIFY(window.window.animation().stepTimer().isEnabled());
    QVERIFY(!QFileInfo::exists(sandbox + "/pwned"));
}

void ToolStartsTest::startedProgramIsScheduledAsFromAShell_data()
{
    QTest::addColumn<int>("policy");
#ifdef __linux__
    QTest::newRow("started as usual") << int(SCHED_OTHER);
    // A second policy shows that the thread's earlier one is given back. Resetting each program to
    // the usual policy would pass the first row alone.
    QTest::newRow("started as bulk work") << int(SCHED_BATCH);
#endif
}

void ToolStartsTest::startedProgramIsScheduledAsFromAShell()
{
#ifndef __linux__
    QSKIP("thread scheduling is asked for on Linux only");
#else
    QFETCH(int, policy);
    const QString sandbox = m_sandbox->path();
    const QString program = sandbox + "/report-scheduling";
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Its own files, as the programs it runs see them.
        script.write("#!/bin/sh\nmkdir \"$1.part\"\n"
                     "cat /proc/self/timerslack_ns > \"$1.part/timerslack_ns\"\n"
                     "cat /proc/self/sched > \"$1.part/sched\"\nmv \"$1.part\" \"$1\"\n");
        // The script fills a folder ending in .part and renames it last, so once recorded exists
        // both of its files are complete.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The window's thread, started as from a shell and then scheduled for its timers, starts
    // the program (as Display, Mixer and Website do).
    QStringList fromShell, whileRunning, afterStart;
    bool started = false;
    // Timer slack and policy belong to a thread, so a separate one is changed and the test's own
    // stays as it was. Joining at once makes the captured results ready to read below.
    std::thread([&] {
        // Leaves fromShell empty, which the size check after the join reports from the test's own
        // thread.
        if (!scheduleAsFromAShell(policy))
            return;
        const QString self = "/proc/" + QString::number(syscall(SYS_gettid));
        fromShell = schedulingIn(self);
        scheduleForPromptWakeUps();
        whileRunning = schedulingIn(self);
        QtEnvironment desktop(nullptr);
        started =
            desktop.startProgram(program, {sandbox + "/recorded"}, WindowHint::NormalWithFocus);
        afterStart = schedulingIn(self);
    }).join();
    // Timer slack, policy and turn length must all have been read, as two empty lists would
    // compare equal further down.
    QCOMPARE(fromShell.size(), 3);
    QVERIFY(started);
    // If tuning changed nothing, a program that simply inherited the thread's settings would pass
    // the last comparison as well.
    QVERIFY2(whileRunning != fromShell, qPrintable(whileRunning.join(", "))); // it is tuned
    QCOMPARE(afterStart, whileRunning); // and stays so once the program is started
    QTRY_VERIFY(QFileInfo::exists(sandbox + "/recorded"));
    // The values come from cat, which inherits them from the script. They must equal those from
    // before the tuning, although the thread was tuned when it started the program.
    QCOMPARE(schedulingIn(sandbox + "/recorded"), fromShell);
#endif
}

QTEST_MAIN(ToolStartsTest)
#include "test_toolstarts.moc"
