// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "recordedbatch.h"

#include <string>

namespace prismora {

// The call as one line of text, for comparing and printing recorded batches.
std::string describe(const SurfaceOp &op);

// A surface of a size the test sets that draws nothing and keeps the list of calls made on it.
class RecordingSurface : public SurfaceRecorder
{
public:
    RecordingSurface(double scaleWidth, double scaleHeight)
        : m_width(scaleWidth), m_height(scaleHeight)
    {
    }

    void resize(double scaleWidth, double scaleHeight)
    {
        m_width = scaleWidth;
        m_height = scaleHeight;
    }

    double scaleWidth() const override { return m_width; }
    double scaleHeight() const override { return m_height; }

    void reset() { ops().clear(); }

private:
    double m_width;
    double m_height;
};

} // namespace prismora
