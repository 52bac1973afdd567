// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "layerview.h"
#include "startoptions.h"
#include "waylandclient.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace prismora {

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
// outputs as they come, change and go. An output whose picture cannot be had is left out with
// one line; when none is left, the event loop ends with status 1.
class LayerScreens : public QObject
{
public:
    LayerScreens(WaylandClient &client, LayerView::Layer layer, OutputChoice choice,
                 const StartOptions &options);

    bool shown() const { return m_shown; }
    // Every activation starts new pictures.
    void show();
    void hide();
    // The system saves power, or no longer does: each view, and each made from now on, goes as
    // the start options' onBattery asks.
    void setSavingPower(bool saving);

private:
    void add(const WaylandOutput &output);
    void drop(std::uint32_t key, LayerView *view);

    WaylandClient &m_client;
    LayerView::Layer m_layer;
    OutputChoice m_choice;
    StartOptions m_options;
    bool m_shown = false;
    bool m_savingPower = false;
    // By the output's global name.
    std::map<std::uint32_t, std::unique_ptr<LayerView>> m_views;
    std::vector<std::unique_ptr<LayerView>> m_dropped;
};

} // namespace prismora
