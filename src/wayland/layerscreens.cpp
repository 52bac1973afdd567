// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layerscreens.h"

#include "waylandclient.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace prismora {

// Keeps one view per chosen output while shown, in a map keyed by the output's global name. show()
// fills the map and hide() empties it; in between, the client's signals add, update or erase
// entries. A view that closes or fails leaves through drop(), which puts off its destruction.
LayerScreens::LayerScreens(WaylandClient &client, LayerView::Layer layer, OutputChoice choice,
                           const StartOptions &options)
    : m_client(client), m_layer(layer), m_choice(std::move(choice)), m_options(options)
{
    connect(&client, &WaylandClient::outputAdded, this, [this](WaylandOutput *output) {
        // An output that comes while hidden needs no note here, since show() goes through the
        // client's whole list.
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

void LayerScreens::show()
{
    m_shown = true;
    for (WaylandOutput *output : m_client.outputs())
        add(*output);
}

void LayerScreens::hide()
{
    m_shown = false;
    m_views.clear();
    m_dropped.clear();
    m_client.flush();
}

void LayerScreens::setSavingPower(bool saving)
{
    // Kept for add(), so that views made later start with the same setting.
    m_savingPower = saving;
    for (const auto &[key, view] : m_views)
        applyPowerSaving(view->animation(), m_options.onBattery, saving);
}

void LayerScreens::add(const WaylandOutput &output)
{
    if (!m_choice.takes(output))
        return;
    auto view = std::make_unique<LayerView>(m_client, output, m_layer, m_options);
    LayerView *added = view.get();
    // The view starts its animation only at the compositor's first configure, so this is in place
    // before anything moves.
    applyPowerSaving(added->animation(), m_options.onBattery, m_savingPower);
    const std::uint32_t key = output.globalName;
    // A surface the compositor took off goes; a new output brings a new one.
    connect(added, &LayerView::closed, this, [this, key, added] { drop(key, added); });
    // Copied, as the failure may come long after this call, when the output reference may no
    // longer hold.
    const QString name = output.name;
    connect(added, &LayerView::failed, this, [this, key, added, name](const QString &why) {
        std::fprintf(stderr, "prismora: %s is left without a picture: %s\n",
                     qPrintable(name.isEmpty() ? QStringLiteral("an output") : name),
                     qPrintable(why));
        // Dropped before the count: with two views, the first failure leaves one and the program
        // runs on, the second leaves none and ends it.
        drop(key, added);
        if (m_views.empty())
            QCoreApplication::exit(1);
    });
    m_views[key] = std::move(view);
}

// Goes once the compositor's event that brought it here has been handled, and in any case
// before the connection goes.
void LayerScreens::drop(std::uint32_t key, LayerView *view)
{
    const auto found = m_views.find(key);
    // After a hide and a new show, the key may belong to a newer view, which must stay; the
    // pointer is only compared.
    if (found == m_views.end() || found->second.get() != view)
        return;
    // The view is still inside its own signal here, so it is moved aside rather than destroyed.
    m_dropped.push_back(std::move(found->second));
    m_views.erase(found);
    // One run clears every view dropped so far; a later run, or one after hide(), finds the list
    // empty.
    QTimer::singleShot(0, this, [this] {
        m_dropped.clear();
        m_client.flush();
    });
}

} // namespace prismora
