// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Long random sequences of everything a user or the clock can do to the window: menu entries,
// keys, timer ticks, resizes, window states and dialog answers. After every step the real
// window is compared with CommandModel. A failure names the seed that replays its sequence,
// given to the test in PRISMORA_MODEL_SEED, and the step to stop at, in PRISMORA_MODEL_STEPS.
#include "animation.h"
#include "commandmodel.h"
#include "commands.h"
#include "mainwindow.h"
#include "menucommands.h"
#include "picture.h"
#include "scriptedenvironment.h"
#include "scriptedrandom.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImageReader>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <deque>
#include <random>

using namespace prismora;

// Checks that the model lists the same entries as the menus, then plays seeded random sequences on
// real windows. Each Run drives one window and one model: a step queues the dialog answers, acts
// on the window, tells the model the same, lets waiting events finish and compares the two. Timer
// ticks go another way: the test emits the timer's signal, and onTick() passes it to the model,
// even while a dialog is open. The choices of a run come from one generator, so a seed replays its
// sequence only while the order of the draws stays the same.
class CommandSequencesTest : public QObject
{
    Q_OBJECT
private slots:
    void modelKnowsEveryMenuEntry();
    void randomSequences();
};

namespace {

using TimerId = CommandModel::TimerId;

// The runs use the seeds from FirstSeed to FirstSeed + Runs - 1, so a test without a replay seed
// plays the same sequences each time.
constexpr quint64 FirstSeed = 20261212;
constexpr int Runs = 8;
constexpr int StepsPerRun = 1200;
// With one device pixel per unit this is 33,177,600 pixels, about 132.7 MB at four bytes each.
constexpr QSize HugeSize(7680, 4320);

// The file types of the save dialog's filter, in its order: the extensions each may carry.
const QList<QStringList> SaveExtensions = {
    {"bmp"}, {"gif"}, {"jpeg", "jpg", "jpe", "jfif"}, {"tiff", "tif"}, {"png"}};

// Mixes keys that run a menu entry, the arrows, and keys without a command. F10, the letters and
// the lone modifiers reach the model's default case, which only pauses the step timer.
const QList<int> Keys = {
    Qt::Key_Left,    Qt::Key_Up,  Qt::Key_Right, Qt::Key_Down,  Qt::Key_F1,  Qt::Key_F2,
    Qt::Key_F3,      Qt::Key_F4,  Qt::Key_F5,    Qt::Key_F6,    Qt::Key_F7,  Qt::Key_F8,
    Qt::Key_F9,      Qt::Key_F11, Qt::Key_A,     Qt::Key_Z,     Qt::Key_0,   Qt::Key_7,
    Qt::Key_Escape,  Qt::Key_F10, Qt::Key_F12,   Qt::Key_Space, Qt::Key_Tab, Qt::Key_Shift,
    Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta,
};

// Runs what is waiting in the event loop: window-system events, posted events and paints, but
// no timers, so that only the ticks a step asks for happen.
void settle()
{
    // Handling one event may queue others, and work left over here would show up in the comparison
    // of a later step.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
}

// Whether the file's type keeps every pixel as it was.
bool isLossless(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    // For the other types, jpeg and gif, compareDesktop() checks only the size of the saved
    // picture.
    return QStringList{"bmp", "png", "tif", "tiff"}.contains(suffix);
}

QString describe(const CommandModel::Timer &timer)
{
    return QStringLiteral("%1 %2 ms").arg(timer.enabled ? "on" : "off").arg(timer.interval);
}

// A submenu has an action of its own, which is passed over here, so the result is an entry that
// can be triggered. Null means the menus hold no such entry.
QAction *menuAction(MainWindow &window, const QString &objectName)
{
    for (QAction *candidate : window.menuBar()->findChildren<QAction *>(objectName))
        if (!candidate->menu())
            return candidate;
    return nullptr;
}

// One window driven through one random sequence.
class Run
{
public:
    Run(quint64 seed, int steps, const QString &folder);

    // Plays the sequence; returns a report of the first step that differs from the model, or
    // nothing when all matched.
    QString play();
    int stepsRun() const { return m_stepsRun; }

private:
    // The totals at the start of a step. beginStep() fills them by position, so the order of the
    // fields must match its list.
    struct Counts
    {
        qsizetype saveDialogs, colourDialogs, messages, urls, starts;
        int reseeds;
    };
    struct ExpectedFile
    {
        QString path;
        // The picture when the command was given.
        QImage picture;
    };

    // n must be above zero. Each call uses up one number and so shifts the choices after it; an
    // extra call anywhere changes the sequence that a seed stands for.
    int below(int n) { return int(m_rng() % quint64(n)); }
    Animation &animation() { return m_window->animation(); }

    QString step(int index);
    QString tick();
    void tickRandomly();
    QString menuEntry();
    QString key();
    QString accessLetter();
    QString resize(QSize size);
    QString windowState();
    QString exitEntry();
    std::optional<Colour> prepareDialogs(bool save, bool colour);

    void onTick(TimerId id);
    void beginStep();
    QStringList compare();
    void compareTimers(QStringList &out);
    void compareFigure(QStringList &out);
    void compareWindow(QStringList &out);
    void compareDesktop(QStringList &out);
    void compareChecks(QStringList &out);
    QString failure(int index, const QString &what, const QStringList &mismatches) const;

    quint64 m_seed;
    int m_steps;
    QString m_folder;
    std::mt19937_64 m_rng;
    // These three pointers are borrowed: the constructor hands the objects over to the window and
    // its commands, so they must not be used once m_window is gone.
    ScriptedRandom *m_random = nullptr;
    ScriptedEnvironment *m_environment = nullptr;
    MenuCommands *m_commands = nullptr;
    std::unique_ptr<MainWindow> m_window;
    CommandModel m_model;

    Counts m_before{};
    // The real spoke length, and the slightly longer mark that takes its place in the figure
    // during a step.
    double m_radius = 0;
    double m_radiusMark = 0;
    Colour m_colourDialogStart = Black;
    // Set only when a scripted save is accepted; after a cancelled one it is empty, and
    // compareDesktop() looks for no file.
    std::optional<ExpectedFile> m_savedFile;
    int m_saveNumber = 0;
    bool m_ended = false;
    // Faults seen during a step, before the comparison.
    QStringList m_stepErrors;
    // The latest steps for the failure report. Ticks during a dialog have lines of their own and
    // stand before the line of the step that opened it, because that line is added when the step
    // is over.
    std::deque<QString> m_recent;
    int m_stepsRun = 0;
    // -1 means never: steps count from 1, and the way back at m_hugeAt + 1 would be 0, which is no
    // step either.
    int m_hugeAt = -1;
    QSize m_sizeBeforeHuge;
    // Measured once after the start; from then on the view's size is compared with it to set
    // atMaximisedSize.
    QSize m_maximisedView;
};

// The seed feeds both the choices of the run and the random source of the window, so a replay
// repeats the drawing as well as the steps.
Run::Run(quint64 seed, int steps, const QString &folder)
    : m_seed(seed), m_steps(steps), m_folder(folder), m_rng(seed)
{
    auto random = std::make_unique<ScriptedRandom>(std::vector<float>{}, seed);
    m_random = random.get();
    m_window = std::make_unique<MainWindow>(std::move(random));
    auto environment = std::make_unique<ScriptedEnvironment>();
    m_environment = environment.get();
    m_commands = &installCommands(*m_window, std::move(environment));
    // Only notes the request, so that the test lives on and can compare it with the model.
    m_commands->setEndProgram([this] { m_ended = true; });
    const QString manual = QDir(folder).filePath("index.html");
    m_commands->setManualLocation(QUrl::fromLocalFile(manual), QString());
    // Clock ticks while a dialog or message box is open.
    m_environment->whileOpen = [this] {
        // Tries up to two ticks per dialog. They happen while the command is still running in the
        // window, so the model takes them before it is given the command.
        for (int n = below(3); n > 0; --n)
            tickRandomly();
    };
    QObject::connect(&animation().stepTimer(), &IntervalTimer::tick, m_window.get(),
                     [this] { onTick(TimerId::Step); });
    QObject::connect(&animation().clearTimer(), &IntervalTimer::tick, m_window.get(),
                     [this] { onTick(TimerId::Clear); });
    QObject::connect(&animation().restartTimer(), &IntervalTimer::tick, m_window.get(),
                     [this] { onTick(TimerId::Restart); });
    // The largest picture comes late in a run and only in half of them: from then on every new
    // figure clears 130 MB. Its place does not depend on the number of steps, so that a shorter
    // replay is the start of the same sequence.
    if (below(2) == 0)
        m_hugeAt = StepsPerRun - 2 - below(StepsPerRun / 20);
}

QString Run::play()
{
    // Taking the counts before Load() lets the first figure and batch be checked in the same way
    // as those of a later step.
    beginStep();
    m_window->Load();
    const QDeadlineTimer deadline(10000);
    while (m_window->startPending() && !deadline.hasExpired()) {
        settle();
        QThread::msleep(1);
    }
    // atMaximisedSize is still false here, so load() leaves its restart waiting, and
    // windowSettled() then draws the one batch expected of the start.
    m_model.load();
    settle();
    m_model.windowSettled();
    m_maximisedView = m_window->view().size();
    m_model.atMaximisedSize = true;
    QStringList mismatches = compare();
    // The wait above also ends at its deadline of ten seconds; this tells a window that never got
    // going from one that differs.
    if (m_window->startPending())
        mismatches << "the window never showed its first figure";
    if (!mismatches.isEmpty())
        return failure(0, "start", mismatches);

    // The end is read before beginStep() clears the effects, so the step that ends the program is
    // still compared and no other follows it.
    for (int index = 1; index <= m_steps && !m_model.effects.ended; ++index) {
        beginStep();
        const QString what = step(index);
        settle();
        m_model.windowSettled();
        // Read after windowSettled(), for use in the next step: a restart in this step was decided
        // by the size the picture had before it.
        m_model.atMaximisedSize = m_window->view().size() == m_maximisedView;
        ++m_stepsRun;
        m_recent.push_back(QStringLiteral("%1: %2").arg(index).arg(what));
        if (m_recent.size() > 25)
            m_recent.pop_front();
        mismatches = compare();
        if (!mismatches.isEmpty())
            return failure(index, what, mismatches);
    }
    return {};
}

QString Run::step(int index)
{
    // m_hugeAt lies between 1139 and 1198 (1200 - 2 - 0 to 59), so the step that returns to the
    // old size still falls within a full run.
    if (index == m_hugeAt) {
        m_sizeBeforeHuge = m_window->size();
        return resize(HugeSize);
    }
    if (index == m_hugeAt + 1)
        return resize(m_sizeBeforeHuge);
    // Options > Exit ends the sequence, so it comes rarely.
    const int roll = below(4000);
    // Of the 4000 values, 1 exits, 1359 tick a timer, 1120 pick a menu entry, 960 press a key, 280
    // resize and 280 change the window state.
    if (roll == 0)
        return exitEntry();
    if (roll < 1360)
        return tick();
    if (roll < 2480)
        return menuEntry();
    // A minimised window is sent no key; windowState() restores it instead.
    if (roll < 3440)
        return m_model.minimised ? windowState() : key();
    if (roll < 3720) {
        // About one resize in six goes down to a single pixel, the case of a window too small to
        // show the view, which compareWindow() allows for.
        if (below(6) == 0)
            return resize(QSize(1, 1));
        return resize(QSize(1 + below(1400), 1 + below(1000)));
    }
    return windowState();
}

QString Run::tick()
{
    QList<TimerId> counting;
    // The step timer stands here twice, so with all three counting it is picked two times in four
    // and each of the others once.
    for (const TimerId id : {TimerId::Step, TimerId::Step, TimerId::Clear, TimerId::Restart})
        if (m_model.timer(id).counting())
            counting.append(id);
    // After a command such as Freeze nothing may be counting; a menu entry keeps the step from
    // being empty.
    if (counting.isEmpty())
        return menuEntry();
    const TimerId id = counting[below(int(counting.size()))];
    switch (id) {
    case TimerId::Step:
        // Emitted by hand, because settle() keeps real timers out. A tick from the clock would
        // depend on the machine's speed and could not be replayed.
        emit animation().stepTimer().tick();
        return "tick of the step timer";
    case TimerId::Clear:
        emit animation().clearTimer().tick();
        return "tick of the clear timer";
    case TimerId::Restart:
        break;
    }
    emit animation().restartTimer().tick();
    return "tick of the restart timer";
}

// A tick of any counting timer, or none, while a dialog is open.
void Run::tickRandomly()
{
    // Drawn before the check below, so one number is used up whether or not the chosen timer
    // ticks.
    const TimerId id = TimerId(below(3));
    IntervalTimer &timer = id == TimerId::Step    ? animation().stepTimer()
                           : id == TimerId::Clear ? animation().clearTimer()
                                                  : animation().restartTimer();
    // A timer the command stopped before its dialog opened (Display's message) stays still.
    if (!m_model.timer(id).counting() || !timer.isCounting())
        return;
    emit timer.tick();
    m_recent.push_back(QStringLiteral("   tick %1 while a dialog is open").arg(int(id) + 1));
}

QString Run::menuEntry()
{
    const auto &entries = CommandModel::entries();
    const CommandModel::Entry *entry = &entries[below(int(entries.size()))];
    if (entry->kind == CommandModel::Kind::Exit)
        entry = CommandModel::entry("o8"); // Exit has its own, rarer step
    QAction *action = menuAction(*m_window, entry->objectName);
    if (!action)
        return QStringLiteral("menu entry %1 is missing").arg(entry->objectName);
    // The answers must be queued before the command opens its dialog. The picture expected of a
    // save is also taken in this call, before ticks during the dialog can draw on it.
    const auto colour = prepareDialogs(entry->kind == CommandModel::Kind::Save,
                                       entry->kind == CommandModel::Kind::ChosenColour);
    action->trigger();
    // Runs after the window's own command, when ticks from an open dialog have already reached the
    // model through onTick().
    m_model.run(*entry, colour);
    return QStringLiteral("menu entry %1").arg(entry->objectName);
}

QString Run::key()
{
    if (below(12) == 0)
        return accessLetter();
    const int key = Keys[below(int(Keys.size()))];
    // Left and F4 both save, and F11 asks for a colour. Another key that opens a dialog would have
    // to be named here too, or its dialog would find no scripted answer.
    const auto colour =
        prepareDialogs(key == Qt::Key_Left || key == Qt::Key_F4, key == Qt::Key_F11);
    QTest::keyClick(m_window.get(), Qt::Key(key));
    m_model.key(key, colour);
    return QStringLiteral("key %1").arg(QKeySequence(key).toString());
}

// Alt and a menu's letter open that menu and nothing else; the menu is closed again.
QString Run::accessLetter()
{
    const QList<std::pair<Qt::Key, const char *>> menus = {{Qt::Key_O, "mnuinstellingen"},
                                                           {Qt::Key_S, "s0"},
                                                           {Qt::Key_C, "c0"},
                                                           {Qt::Key_I, "i0"},
                                                           {Qt::Key_B, "cl0"},
                                                           {Qt::Key_R, "ar0"},
                                                           {Qt::Key_H, "h0"}};
    const auto &[letter, menu] = menus[below(int(menus.size()))];
    // The model is not told of this key, so a timer, figure or window state that changes with it
    // fails the comparison.
    QTest::keyClick(m_window.get(), letter, Qt::AltModifier);
    settle();
    QWidget *popup = QApplication::activePopupWidget();
    const QString opened = popup ? popup->objectName() : QStringLiteral("no menu");
    if (popup)
        popup->close();
    // Noted at once, because the menu is already closed by the time compare() runs.
    if (opened != QLatin1String(menu))
        m_stepErrors << QStringLiteral("Alt+%1 opened %2").arg(QChar(letter), opened);
    return QStringLiteral("key Alt+%1").arg(QChar(letter));
}

// Scripts the answer of the dialog the step may open; returns the colour answer.
std::optional<Colour> Run::prepareDialogs(bool save, bool colour)
{
    // Kept from before the command, because run() moves the model's colour on when the dialog is
    // accepted.
    m_colourDialogStart = m_model.colourDialogStart;
    if (save) {
        if (below(10) < 3) {
            m_environment->saveAnswers.push_back(std::nullopt);
        } else {
            const int filter = below(int(SaveExtensions.size()));
            // Chosen apart from the filter, so the two may disagree. With filter 0, a name given
            // as "picture 7.tif" is expected to keep its ending, while a bare "picture 7" takes
            // the filter's first ending and becomes "picture 7.bmp".
            const QStringList &extensions = SaveExtensions[below(int(SaveExtensions.size()))];
            const QString name =
                QDir(m_folder).filePath(QStringLiteral("picture %1").arg(++m_saveNumber));
            const bool bare = below(3) == 0;
            const QString given =
                bare ? name : name + '.' + extensions[below(int(extensions.size()))];
            m_environment->saveAnswers.push_back(SaveChoice{given, filter});
            m_savedFile = ExpectedFile{bare ? name + '.' + SaveExtensions[filter].first() : given,
                                       m_window->picture().snapshot()};
        }
    }
    if (!colour)
        return std::nullopt;
    std::optional<Colour> answer;
    // Three answers in ten are a cancelled dialog; the others are a colour of 24 random bits.
    if (below(10) >= 3)
        answer = Colour(m_rng() & 0xffffff);
    m_environment->colourAnswers.push_back(answer);
    return answer;
}

QString Run::resize(QSize size)
{
    // The model takes a resize to end both the maximised and the minimised state, so the window
    // has to leave them as well.
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(size);
    m_model.resized();
    return QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height());
}

QString Run::windowState()
{
    const Qt::WindowStates state = m_window->windowState();
    if (m_model.minimised) {
        // Clears only the minimised bit. A window that was maximised before comes back maximised,
        // as in the model, where minimise() and restore() leave that flag alone.
        m_window->setWindowState(state & ~Qt::WindowMinimized);
        m_window->activateWindow();
        m_model.restore();
        return "restore";
    }
    if (below(3) > 0) {
        m_window->setWindowState(state | Qt::WindowMinimized);
        m_model.minimise();
        return "minimise";
    }
    if (m_model.maximised) {
        m_window->setWindowState(Qt::WindowNoState);
        // Serves here without a new size, because the flags end up the same: neither maximised nor
        // minimised.
        m_model.resized();
        return "unmaximise";
    }
    m_window->setWindowState(Qt::WindowMaximized);
    // Maximising starts no figure and draws no batch; play() picks up the new size after the step.
    m_model.maximised = true;
    return "maximise";
}

QString Run::exitEntry()
{
    menuAction(*m_window, "mnuend")->trigger();
    m_model.run(*CommandModel::entry("mnuend"));
    return "menu entry mnuend";
}

void Run::onTick(TimerId id)
{
    // Connected to the real timers, so it also notices ticks that no step asked for. The fault is
    // noted, and the model still follows the tick.
    if (!m_model.timer(id).counting())
        m_stepErrors << QStringLiteral("timer %1 ticked while it does not count").arg(int(id) + 1);
    m_model.tick(id);
}

void Run::beginStep()
{
    m_model.startStep();
    m_before = {m_environment->saveFilters.size(), m_environment->colourInitials.size(),
                m_environment->messages.size(),    m_environment->openedUrls.size(),
                m_environment->starts.size(),      m_random->reseeds()};
    m_savedFile.reset();
    m_ended = false;
    m_stepErrors.clear();
    // A new figure picks its spoke length afresh; one a hair longer than the current one marks
    // the figure going on.
    FigureState &figure = animation().figure();
    m_radius = figure.Radius;
    m_radiusMark = std::nextafter(m_radius, 1e300);
    // nextafter() gives the smallest possible increase, so the mark differs from the real length
    // in an exact comparison but hardly changes what is drawn.
    figure.Radius = m_radiusMark;
}

QStringList Run::compare()
{
    // Starts with the faults noted during the step and collects each further difference, so that
    // one report shows them together.
    QStringList out = m_stepErrors;
    compareTimers(out);
    compareFigure(out);
    compareWindow(out);
    compareDesktop(out);
    compareChecks(out);
    return out;
}

void Run::compareTimers(QStringList &out)
{
    const CommandModel &model = m_model;
    const auto timer = [&out](const char *name, const IntervalTimer &real,
                              const CommandModel::Timer &expected) {
        const CommandModel::Timer actual{real.isEnabled(), real.interval()};
        if (actual.enabled != expected.enabled || actual.interval != expected.interval)
            out << QStringLiteral("%1 is %2, expected %3")
                       .arg(name, describe(actual), describe(expected));
        // Checked apart from the two values, because enabled does not mean counting: the restart
        // timer starts enabled with interval 0 and has to stay still.
        if (real.isCounting() != expected.counting())
            out << QStringLiteral("%1 %2 counting").arg(name, real.isCounting() ? "is" : "is not");
    };
    timer("Timer1", animation().stepTimer(), model.step);
    timer("Timer2", animation().clearTimer(), model.clear);
    timer("Timer3", animation().restartTimer(), model.restart);
}

void Run::compareFigure(QStringList &out)
{
    const auto &effects = m_model.effects;
    FigureState &figure = animation().figure();
    const bool started = figure.Radius != m_radiusMark;
    // Puts the real length back. Otherwise the next beginStep() would take the mark for the
    // length, and the radius would creep up from step to step.
    if (!started)
        figure.Radius = m_radius;
    // The mark shows only whether a figure started. Ticks during a dialog can start more than one
    // in a step, so the model's count is just tested for being above zero.
    if (started != (effects.figuresStarted > 0))
        out << QStringLiteral("a new figure %1").arg(started ? "started" : "did not start");
    if (figure.NewFigure != m_model.newFigure)
        out << QStringLiteral("NewFigure is %1").arg(figure.NewFigure);
    // The values let through are 6, 8, 10, 12 and 14. The first condition catches a fraction,
    // which the conversion to int would cut off.
    const int segments = int(figure.Segments);
    if (segments != figure.Segments || segments < 6 || segments > 14 || segments % 2 != 0)
        out << QStringLiteral("Segments is %1").arg(figure.Segments);
    // Takes one reseed of the random source as one batch, so a rise from 40 to 42 counts as two.
    const int batches = m_random->reseeds() - m_before.reseeds;
    if (batches != effects.batches)
        out << QStringLiteral("%1 batches drawn, expected %2").arg(batches).arg(effects.batches);
}

void Run::compareWindow(QStringList &out)
{
    const CommandModel &model = m_model;
    MainWindow &window = *m_window;
    if (!window.isVisible())
        out << "the window is hidden";
    if (window.isMinimized() != model.minimised)
        out << QStringLiteral("the window is %1minimised").arg(window.isMinimized() ? "" : "not ");
    if (window.isMaximized() != model.maximised)
        out << QStringLiteral("the window is %1maximised").arg(window.isMaximized() ? "" : "not ");

    // The view fills the window below the menu bar. A window too small to show any of it
    // leaves the view as it was.
    const QSize view = window.view().size();
    const QSize area(window.width(), window.height() - window.menuBar()->height());
    if (!area.isEmpty() && view != area)
        out << QStringLiteral("the view is %1x%2 in a window of %3x%4")
                   .arg(view.width())
                   .arg(view.height())
                   .arg(window.width())
                   .arg(window.height());
    // The picture covers the view, at least one pixel, in device pixels.
    const double ratio = window.view().devicePixelRatioF();
    const QSize picture = window.picture().visibleSize();
    // Allows for rounding either way: 333 units at ratio 1.5 make 499.5, so 499 and 500 pass and
    // 501 does not. For a length of 0 only a single pixel passes.
    const auto fits = [ratio](int pixels, int logical) {
        return std::abs(pixels - qMax(1.0, logical * ratio)) < 1.0;
    };
    if (!fits(picture.width(), view.width()) || !fits(picture.height(), view.height()))
        out << QStringLiteral("the picture is %1x%2 for a view of %3x%4 at ratio %5")
                   .arg(picture.width())
                   .arg(picture.height())
                   .arg(view.width())
                   .arg(view.height())
                   .arg(ratio);
    if (window.picture().backColour() != model.back)
        out << QStringLiteral("the background is %1, expected %2")
                   .arg(window.picture().backColour(), 6, 16, QChar('0'))
                   .arg(model.back, 6, 16, QChar('0'));
}

void Run::compareDesktop(QStringList &out)
{
    const auto &effects = m_model.effects;
    const ScriptedEnvironment &environment = *m_environment;
    const auto count = [&out](const char *what, qsizetype actual, int expected) {
        if (actual != expected)
            out << QStringLiteral("%1 %2, expected %3").arg(actual).arg(what).arg(expected);
    };
    count("save dialogs", environment.saveFilters.size() - m_before.saveDialogs,
          effects.saveDialogs);
    count("colour dialogs", environment.colourInitials.size() - m_before.colourDialogs,
          effects.colourDialogs);
    count("messages", environment.messages.size() - m_before.messages, effects.messages);
    count("opened pages", environment.openedUrls.size() - m_before.urls, effects.pagesOpened);
    // No command in the model starts another program, so the expected number is fixed at 0.
    count("program starts", environment.starts.size() - m_before.starts, 0);
    if (effects.colourDialogs > 0 && environment.colourInitials.last() != m_colourDialogStart)
        out << QStringLiteral("the colour dialog opened on %1")
                   .arg(environment.colourInitials.last(), 6, 16, QChar('0'));
    if (m_ended != effects.ended)
        out << QStringLiteral("the program %1").arg(m_ended ? "ended" : "did not end");
    // An answer left in the queue was never asked for, and a later dialog would take it in place
    // of its own.
    if (!environment.saveAnswers.empty() || !environment.colourAnswers.empty())
        out << "a scripted dialog was not opened";

    if (m_savedFile && effects.saveDialogs > 0) {
        const QDeadlineTimer deadline(10000);
        // The file may appear only after the command has returned, so events are run while
        // waiting. If it never comes, the reader gives an empty image, which is reported below as
        // a wrong size together with the reader's error.
        while (!QFileInfo::exists(m_savedFile->path) && !deadline.hasExpired()) {
            settle();
            QThread::msleep(1);
        }
        QImageReader reader(m_savedFile->path);
        const QImage saved = reader.read();
        const QImage &expected = m_savedFile->picture;
        if (saved.size() != expected.size())
            out << QStringLiteral("%1 holds a %2x%3 picture (%4), expected %5x%6")
                       .arg(m_savedFile->path)
                       .arg(saved.width())
                       .arg(saved.height())
                       .arg(reader.errorString())
                       .arg(expected.width())
                       .arg(expected.height());
        else if (isLossless(m_savedFile->path) &&
                 saved.convertToFormat(QImage::Format_RGB32) != expected)
            out << QStringLiteral("%1 is not the picture of the moment it was saved")
                       .arg(m_savedFile->path);
        // Each run numbers its pictures from 1 in the same folder. A file left behind would end
        // the wait of a later run at once and be compared in place of the new one.
        QFile::remove(m_savedFile->path);
    }
}

void Run::compareChecks(QStringList &out)
{
    QStringList checked;
    // Actions that open a submenu are left out, because the model lists only the entries
    // themselves. Both lists are sorted, so the order of the menus does not matter.
    for (const QAction *action : m_window->menuBar()->findChildren<QAction *>())
        if (!action->menu() && action->isChecked())
            checked << action->objectName();
    checked.sort();
    const QStringList expected = m_model.checkedEntries();
    if (checked != expected)
        out << QStringLiteral("the checked entries are %1, expected %2")
                   .arg(checked.join(' '), expected.join(' '));
}

QString Run::failure(int index, const QString &what, const QStringList &mismatches) const
{
    // The last arg() fills in both texts at once, so a percent sign with a number inside the first
    // is not taken for a place to fill.
    QString report = QStringLiteral("seed %1, step %2 (%3):\n  %4\nrecent steps:\n")
                         .arg(m_seed)
                         .arg(index)
                         .arg(what, mismatches.join("\n  "));
    for (const QString &line : m_recent)
        report += "  " + line + '\n';
    // Picture sizes are compared in device pixels, so a replay needs the same scale factor as the
    // failed run.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    // The failing step is given as the number of steps, so the replay ends with it. A failure at
    // the start gives 0, which plays no step and checks the start alone.
    report += QStringLiteral("replay with QT_QPA_PLATFORM=offscreen %1PRISMORA_MODEL_SEED=%2 "
                             "PRISMORA_MODEL_STEPS=%3 test_commandsequences")
                  .arg(scale.isEmpty() ? QString() : "QT_SCALE_FACTOR=" + scale + ' ')
                  .arg(m_seed)
                  .arg(index);
    return report;
}

// The headless platform warns at every restart that it cannot raise the window.
QtMessageHandler previousHandler = nullptr;

// A message handler is a plain function that can carry no state, so the earlier handler is kept in
// a global variable. Messages with another beginning are passed on to it.
void withoutRaiseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith("This plugin does not support"))
        previousHandler(type, context, text);
}

} // namespace

void CommandSequencesTest::modelKnowsEveryMenuEntry()
{
    MainWindow window(std::make_unique<ScriptedRandom>(std::vector<float>{}));
    installCommands(window, std::make_unique<ScriptedEnvironment>());
    QStringList inMenus;
    for (const QAction *action : window.menuBar()->findChildren<QAction *>())
        if (!action->menu() && !action->isSeparator() && !action->objectName().isEmpty())
            inMenus << action->objectName();
    QStringList inModel;
    for (const CommandModel::Entry &entry : CommandModel::entries())
        inModel << entry.objectName;
    inMenus.sort();
    inModel.sort();
    // Comparing sorted lists rather than sets also catches an entry that one side holds twice,
    // besides those missing on either side.
    QCOMPARE(inMenus, inModel);
}

void CommandSequencesTest::randomSequences()
{
    previousHandler = qInstallMessageHandler(withoutRaiseWarnings);
    // QVERIFY and QFAIL return from the function early; the guard puts the earlier handler back on
    // those ways out too.
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
    QList<quint64> seeds;
    const QString replay = qEnvironmentVariable("PRISMORA_MODEL_SEED");
    if (!replay.isEmpty()) {
        bool ok = false;
        seeds << replay.toULongLong(&ok);
        QVERIFY2(ok, "PRISMORA_MODEL_SEED is not a number");
    } else {
        for (int run = 0; run < Runs; ++run)
            seeds << FirstSeed + quint64(run);
    }
    const int steps = qEnvironmentVariableIsSet("PRISMORA_MODEL_STEPS")
                          ? qEnvironmentVariableIntValue("PRISMORA_MODEL_STEPS")
                          : StepsPerRun;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Run's constructor gives this path to setManualLocation(), so the file name has to be the
    // same in both places.
    QFile manual(QDir(folder.path()).filePath("index.html"));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.write("<html></html>");
    manual.close();

    int total = 0;
    for (const quint64 seed : seeds) {
        // Each seed gets a new window and a new model, so a failure can be replayed from its own
        // seed without the runs before it.
        Run run(seed, steps, folder.path());
        const QString failure = run.play();
        total += run.stepsRun();
        // QFAIL leaves the function, so the first seed that fails ends the test and those after it
        // are not played.
        if (!failure.isEmpty())
            QFAIL(qPrintable(failure));
    }
    qInfo("%d steps in %lld runs matched the model", total, qsizetype(seeds.size()));
}

QTEST_MAIN(CommandSequencesTest)
#include "test_commandsequences.moc"
