// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "animation.h"
#include "picture.h"
#include "pictureview.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QPushButton;

namespace prismora {

// The program's one window: the picture below the menu bar, the three animation timers and the
// hidden "einde" button that ends the program (also by Enter).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Makes the surface the figures are drawn on, for a given picture.
    using SurfaceFactory = std::function<std::unique_ptr<Surface>(Picture &)>;

    // Where the batches are drawn: on a thread of their own, so that the window's thread goes
    // on with the next one at once, or on the window's thread.
    enum class Drawing { OwnThread, WindowThread };

    // The random source defaults to one seeded from the system's entropy and the clock, the
    // surface to the program's own rasteriser.
    explicit MainWindow(std::unique_ptr<RandomSource> random = {}, QWidget *parent = nullptr,
                        const SurfaceFactory &makeSurface = {},
                        Drawing drawing = Drawing::OwnThread);
    ~MainWindow() override;

    // Starts the program: turns key preview on and restarts the figures, which maximises and
    // shows the window and draws the first batch once the window is on screen.
    void Load();
    // Whether a restart, the first one included, is still waiting for the window to be on screen
    // at its maximised size before it draws.
    bool startPending() const { return m_animation->restartPending(); }

    Animation &animation() { return *m_animation; }
    // The picture after every batch so far (see Animation::picture()).
    Picture &picture() { return m_animation->picture(); }
    PictureView &view() { return *m_view; }
    QPushButton &Command2() { return *m_command2; }

    // When on, the window sees every key before the widget that has the focus.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Ends the program at once: every window closes and the event loop stops.
    static void endProgram();

    // Sizes the window, when not maximised, so that the area below the menu bar is
    // 8880 x 8310 twips.
    void resizeToDesignSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMaximisedAndActive();
    bool showForRestart();
    void onViewResized();
    void sizeArrived();
    void placeCommand2();

    Picture m_picture;
    std::unique_ptr<Surface> m_surface;
    std::unique_ptr<DrawingThread> m_drawing;
    std::unique_ptr<Animation> m_animation;
    PictureView *m_view;
    QPushButton *m_command2;
    bool m_keyPreview = false;
    // A restart waits for the window system to show the window maximised; this bounds the wait.
    QTimer m_sizeWait;
    bool m_waitingForSize = false;
    QSize m_sizeBeforeWait;
    bool m_exposedBeforeWait = false;
    // The picture's size the last time a restart found the window maximised.
    QSize m_maximisedSize;
};

} // namespace prismora
