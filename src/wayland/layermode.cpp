// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layermode.h"

#include "directapplication.h"
#include "idlewatch.h"
#include "layerview.h"
#include "processsetup.h"
#include "waylandclient.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>

namespace prismora {

namespace {

// The pictures on the outputs: one view on each output (or on the one chosen by name) while
// shown, following the outputs as they come and go.
class LayerScreens : public QObject
{
public:
    LayerScreens(WaylandClient &client, LayerView::Layer layer, QString onlyOutput,
                 const StartOptions &options)
        : m_client(client), m_layer(layer), m_onlyOutput(std::move(onlyOutput)), m_options(options)
    {
        connect(&client, &WaylandClient::outputAdded, this, [this](WaylandOutput *output) {
            if (m_shown)
                add(output);
        });
        connect(&client, &WaylandClient::outputChanged, this, [this](WaylandOutput *output) {
            if (const auto found = m_views.find(output); found != m_views.end())
                found->second->outputChanged();
        });
        connect(&client, &WaylandClient::outputRemoved, this,
                [this](WaylandOutput *output) { m_views.erase(output); });
    }

    // Every activation starts new pictures.
    void show()
    {
        m_shown = true;
        for (WaylandOutput *output : m_client.outputs())
            add(output);
    }
    void hide()
    {
        m_shown = false;
        m_views.clear();
        m_client.flush();
    }

private:
    void add(WaylandOutput *output)
    {
        if (!m_onlyOutput.isEmpty() && output->name != m_onlyOutput)
            return;
        auto view = std::make_unique<LayerView>(m_client, *output, m_layer, m_options);
        // A surface the compositor took off goes; a new output brings a new one.
        connect(view.get(), &LayerView::closed, this, [this, output] {
            if (const auto found = m_views.find(output); found != m_views.end()) {
                found->second.release()->deleteLater();
                m_views.erase(found);
            }
        });
        connect(view.get(), &LayerView::failed, this, [](const QString &why) {
            std::fprintf(stderr, "prismora: %s\n", qPrintable(why));
            QCoreApplication::exit(1);
        });
        m_views[output] = std::move(view);
    }

    WaylandClient &m_client;
    LayerView::Layer m_layer;
    QString m_onlyOutput;
    StartOptions m_options;
    bool m_shown = false;
    std::map<WaylandOutput *, std::unique_ptr<LayerView>> m_views;
};

// The output --screen names; else, under a lock screen that runs one wallpaper program per
// output, the one it names; else every output (empty).
std::optional<QString> chosenOutput(const WaylandClient &client, const QString &screen,
                                    QString *error)
{
    const QString choice =
        !screen.isEmpty() ? screen : qEnvironmentVariable("SWAYLOCK_PLUGIN_OUTPUT_NAME");
    if (choice.isEmpty())
        return QString();
    const QStringList names = client.outputNames();
    if (const std::optional<qsizetype> place = chosenScreen(names, choice))
        return names.at(*place);
    *error = unknownScreenMessage(names, choice);
    return std::nullopt;
}

} // namespace

int runLayerMode(const LayerModeChoice &choice, const StartOptions &options,
                 const QStringList &toolkitArguments)
{
    DirectApplication direct(toolkitArguments);
    QCoreApplication &app = direct.app();
    QString error;
    const std::unique_ptr<WaylandClient> client = WaylandClient::connect(&error);
    if (!client)
        return cannotStart(error);
    if (!client->layerShell())
        return cannotStart(QStringLiteral("the Wayland compositor offers no layer-shell "
                                          "(zwlr_layer_shell_v1), which %1 needs; "
                                          "--full-screen works on every desktop")
                               .arg(choice.kind == LayerModeChoice::Kind::Idle
                                        ? QStringLiteral("--idle")
                                        : QStringLiteral("--wallpaper")));
    if (!client->compositor() || !client->shm())
        return cannotStart(QStringLiteral("the Wayland compositor lacks wl_compositor version 4 or "
                                          "wl_shm, which the buffers need"));
    const std::optional<QString> output = chosenOutput(*client, options.screen, &error);
    if (!output)
        return cannotStart(error);
    // The compositor went away: nothing is left to show on.
    QObject::connect(client.get(), &WaylandClient::gone, &app, &QCoreApplication::quit);
    prepareProcess();

    const bool idle = choice.kind == LayerModeChoice::Kind::Idle;
    LayerScreens screens(*client, idle ? LayerView::Layer::Overlay : LayerView::Layer::Background,
                         *output, options);
    std::unique_ptr<IdleWatch> watch;
    if (idle) {
        // Nothing is drawn until the seat has been idle; the first input hides it again.
        watch = IdleWatch::create(*client, choice.idleSeconds, &error);
        if (!watch)
            return cannotStart(error);
        QObject::connect(watch.get(), &IdleWatch::idled, &screens, [&screens] { screens.show(); });
        QObject::connect(watch.get(), &IdleWatch::resumed, &screens,
                         [&screens] { screens.hide(); });
    } else {
        screens.show();
    }
    const int status = app.exec();
    screens.hide();
    return status;
}

} // namespace prismora
