// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layermode.h"

#include "directapplication.h"
#include "idlewatch.h"
#include "layerscreens.h"
#include "powerwatch.h"
#include "processsetup.h"
#include "seatinput.h"
#include "startdeadline.h"
#include "waylandclient.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace prismora {

namespace {

void say(const QString &line)
{
    std::fprintf(stderr, "prismora: %s\n", qPrintable(line));
}

// How long the compositor has to answer at the start before the program gives up on it.
constexpr int AnswerSeconds = 5;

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
        m_power.reset();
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
        followPower();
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

    // On battery or with the power-saver profile the animations slow or rest, as asked.
    void followPower()
    {
        if (m_options.onBattery == OnBattery::Same)
            return;
        m_power = std::make_unique<PowerWatch>();
        connect(m_power.get(), &PowerWatch::savingPower, m_screens.get(),
                [screens = m_screens.get()](bool saving) { screens->setSavingPower(saving); });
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
    std::unique_ptr<PowerWatch> m_power;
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
