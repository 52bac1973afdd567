// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layermode.h"

#include "directapplication.h"
#include "idlewatch.h"
#include "layerview.h"
#include "processsetup.h"
#include "seatinput.h"
#include "startdeadline.h"
#include "waylandclient.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <map>
#include <vector>

namespace prismora {

namespace {

// How long the compositor has to answer at the start before the program gives up on it.
constexpr int AnswerSeconds = 5;

void say(const QString &line)
{
    std::fprintf(stderr, "prismora: %s\n", qPrintable(line));
}

// The output or outputs to show on: every one, the one of a name (which may come later), or,
// where the compositor names none, the one chosen by number.
struct OutputChoice
{
    QString name;
    std::optional<std::uint32_t> globalName;

    bool takes(const WaylandOutput &output) const
    {
        if (globalName)
            return output.globalName == *globalName;
        return name.isEmpty() || output.name == name;
    }
};

// The pictures on the outputs: one view on each output chosen while shown, following the
// outputs as they come and go.
class LayerScreens : public QObject
{
public:
    LayerScreens(WaylandClient &client, LayerView::Layer layer, OutputChoice choice,
                 const StartOptions &options)
        : m_client(client), m_layer(layer), m_choice(std::move(choice)), m_options(options)
    {
        connect(&client, &WaylandClient::outputAdded, this, [this](WaylandOutput *output) {
            if (m_shown)
                add(*output);
        });
        connect(&client, &WaylandClient::outputChanged, this, [this](WaylandOutput *output) {
            if (const auto found = m_views.find(output->globalName); found != m_views.end())
                found->second->outputChanged(*output);
        });
        connect(&client, &WaylandClient::outputRemoved, this,
                [this](WaylandOutput *output) { m_views.erase(output->globalName); });
    }

    bool shown() const { return m_shown; }
    // Every activation starts new pictures.
    void show()
    {
        m_shown = true;
        for (WaylandOutput *output : m_client.outputs())
            add(*output);
    }
    void hide()
    {
        m_shown = false;
        m_views.clear();
        m_dropped.clear();
        m_client.flush();
    }

private:
    void add(const WaylandOutput &output)
    {
        if (!m_choice.takes(output))
            return;
        auto view = std::make_unique<LayerView>(m_client, output, m_layer, m_options);
        LayerView *added = view.get();
        const std::uint32_t key = output.globalName;
        // A surface the compositor took off goes; a new output brings a new one.
        connect(added, &LayerView::closed, this, [this, key, added] { drop(key, added); });
        // An output whose picture cannot be had is left out; the others draw on.
        const QString name = output.name;
        connect(added, &LayerView::failed, this, [this, key, added, name](const QString &why) {
            say(QStringLiteral("%1 is left without a picture: %2")
                    .arg(name.isEmpty() ? QStringLiteral("an output") : name, why));
            drop(key, added);
            if (m_views.empty())
                QCoreApplication::exit(1);
        });
        m_views[key] = std::move(view);
    }

    // Goes once the compositor's event that brought it here has been handled, and in any case
    // before the connection goes.
    void drop(std::uint32_t key, LayerView *view)
    {
        const auto found = m_views.find(key);
        if (found == m_views.end() || found->second.get() != view)
            return;
        m_dropped.push_back(std::move(found->second));
        m_views.erase(found);
        QTimer::singleShot(0, this, [this] {
            m_dropped.clear();
            m_client.flush();
        });
    }

    WaylandClient &m_client;
    LayerView::Layer m_layer;
    OutputChoice m_choice;
    StartOptions m_options;
    bool m_shown = false;
    std::map<std::uint32_t, std::unique_ptr<LayerView>> m_views;
    std::vector<std::unique_ptr<LayerView>> m_dropped;
};

// The output --screen names; else, for a wallpaper under a lock screen that runs one program
// per output, the one it names; else every output.
std::optional<OutputChoice> chosenOutput(const WaylandClient &client, const LayerModeChoice &mode,
                                         const QString &screen, QString *error)
{
    const QString lockScreenChoice = mode.kind == LayerModeChoice::Kind::Wallpaper
                                         ? qEnvironmentVariable("SWAYLOCK_PLUGIN_OUTPUT_NAME")
                                         : QString();
    const QString choice = !screen.isEmpty() ? screen : lockScreenChoice;
    if (choice.isEmpty())
        return OutputChoice();
    const QStringList names = client.outputNames();
    if (const std::optional<qsizetype> place = chosenScreen(names, choice)) {
        const WaylandOutput &output = *client.outputs().at(*place);
        if (output.name.isEmpty())
            return OutputChoice{QString(), output.globalName};
        return OutputChoice{output.name, std::nullopt};
    }
    *error = unknownScreenMessage(names, choice);
    if (screen.isEmpty())
        *error += QStringLiteral(" (the name comes from SWAYLOCK_PLUGIN_OUTPUT_NAME)");
    return std::nullopt;
}

// Each output, one a line, as the window's --list-screens prints a monitor: its name, its size
// in the compositor's units and its place there, and its scale.
void printOutputs(const WaylandClient &client)
{
    for (const WaylandOutput *output : client.outputs()) {
        const QSize size = output->logicalSize.isValid()
                               ? output->logicalSize
                               : output->modeSize / std::max(1, output->scale);
        std::printf("%s %dx%d%+d%+d %d\n", qPrintable(output->name), size.width(), size.height(),
                    output->position.x(), output->position.y(), output->scale);
    }
    std::fflush(stdout);
}

// The mode once the compositor has answered: the screens shown at once (the wallpaper) or
// whenever the seat has been idle (the idle screensaver), or the outputs listed.
class LayerMode : public QObject
{
public:
    LayerMode(WaylandClient &client, const LayerModeChoice &choice, const StartOptions &options)
        : m_client(client), m_choice(choice), m_options(options)
    {
        connect(&client, &WaylandClient::startFailed, this, [](const QString &why) {
            say(why);
            QCoreApplication::exit(2);
        });
        connect(&client, &WaylandClient::ready, this, &LayerMode::begin);
        // The compositor gone at the end of its session ends the program quietly; a protocol
        // or connection error is said.
        connect(&client, &WaylandClient::gone, this, [this] {
            if (m_client.failure().isEmpty())
                return QCoreApplication::exit(0);
            say(m_client.failure());
            QCoreApplication::exit(1);
        });
    }
    ~LayerMode() override { end(); }

    // Takes the views off before the connection goes.
    void end()
    {
        if (m_screens)
            m_screens->hide();
        m_input.reset();
        m_watch.reset();
        m_screens.reset();
    }

private:
    void begin()
    {
        QString error;
        if (const std::optional<QString> refusal = missingGlobals())
            return refuse(*refusal);
        if (m_options.listScreens) {
            printOutputs(m_client);
            return QCoreApplication::exit(0);
        }
        const std::optional<OutputChoice> output =
            chosenOutput(m_client, m_choice, m_options.screen, &error);
        if (!output)
            return refuse(error);
        const bool idle = m_choice.kind == LayerModeChoice::Kind::Idle;
        if (idle && !(m_watch = IdleWatch::create(m_client, m_choice.idleSeconds, &error)))
            return refuse(error);
        prepareProcess();
        m_screens = std::make_unique<LayerScreens>(
            m_client, idle ? LayerView::Layer::Overlay : LayerView::Layer::Background, *output,
            m_options);
        if (!idle)
            return m_screens->show();
        // Nothing is drawn until the seat has been idle. The first input hides it again: the
        // compositor's word that the seat is active, or a key, motion, button or touch on the
        // overlay itself (the compositor may keep quiet while something inhibits idleness).
        LayerScreens *screens = m_screens.get();
        connect(m_watch.get(), &IdleWatch::idled, screens, [screens] { screens->show(); });
        connect(m_watch.get(), &IdleWatch::resumed, screens, [screens] { screens->hide(); });
        m_input = std::make_unique<SeatInput>(m_client);
        connect(m_input.get(), &SeatInput::touched, screens, [screens] {
            if (screens->shown())
                screens->hide();
        });
        m_client.flush();
    }

    std::optional<QString> missingGlobals() const
    {
        if (!m_client.layerShell())
            return QStringLiteral("the Wayland compositor offers no layer-shell "
                                  "(zwlr_layer_shell_v1), which %1 needs; "
                                  "--full-screen works on every desktop")
                .arg(m_choice.kind == LayerModeChoice::Kind::Idle ? QStringLiteral("--idle")
                                                                  : QStringLiteral("--wallpaper"));
        if (!m_client.compositor() || !m_client.shm())
            return QStringLiteral("the Wayland compositor lacks wl_compositor version 4 or wl_shm, "
                                  "which the buffers need");
        return std::nullopt;
    }

    static void refuse(const QString &why)
    {
        say(why);
        QCoreApplication::exit(2);
    }

    WaylandClient &m_client;
    LayerModeChoice m_choice;
    StartOptions m_options;
    std::unique_ptr<IdleWatch> m_watch;
    std::unique_ptr<LayerScreens> m_screens;
    std::unique_ptr<SeatInput> m_input;
};

} // namespace

int runLayerMode(const LayerModeChoice &choice, const StartOptions &options,
                 const QStringList &toolkitArguments)
{
    DirectApplication direct(toolkitArguments);
    QString error;
    std::unique_ptr<WaylandClient> client;
    {
        // Connecting can wait on a compositor that is stopped with its queue full.
        const StartDeadline deadline(AnswerSeconds,
                                     QStringLiteral("the Wayland compositor did not answer within "
                                                    "%1 seconds")
                                         .arg(AnswerSeconds));
        client = WaylandClient::connect(&error);
    }
    if (!client)
        return cannotStart(error);
    LayerMode mode(*client, choice, options);
    client->start(AnswerSeconds * 1000);
    const int status = direct.exec();
    mode.end();
    return status;
}

} // namespace prismora
