// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "animatedpicture.h"
#include "pictureview.h"
#include "pointerhider.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QPushButton;
class QScreen;
class QShortcut;

namespace prismora {

class ScreenAwake;

// The program's one window (object name frmmain): the picture below the menu bar and the small
// "einde" button on it that ends the program (also by Enter). It shows the animated picture it
// holds, whose animation holds the timers.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    using SurfaceFactory = AnimatedPicture::SurfaceFactory;
    using Drawing = AnimatedPicture::Drawing;

    // The random source defaults to one seeded from the system's entropy and the clock, the
    // surface to the program's own rasteriser; the batches are drawn on a thread of their own
    // unless asked to be drawn on the window's.
    explicit MainWindow(std::unique_ptr<RandomSource> random = {}, QWidget *parent = nullptr,
                        const SurfaceFactory &makeSurface = {},
                        Drawing drawing = Drawing::OwnThread);
    ~MainWindow() override;

    // Starts the program: turns key preview on and restarts the figures, which maximises and
    // shows the window and draws the first batch once the window is on screen.
    void Load();
    // Whether a restart, the first one included, is still waiting for the window to be on screen
    // at its maximised size before it draws.
    bool startPending() const { return m_engine->animation().restartPending(); }

    AnimatedPicture &engine() { return *m_engine; }
    Animation &animation() { return m_engine->animation(); }
    // The picture after every batch so far (see Animation::picture()).
    Picture &picture() { return m_engine->picture(); }
    PictureView &view() { return *m_view; }
    PointerHider &pointerHider() { return *m_pointer; }
    // The button that ends the program (object name Command2).
    QPushButton &endButton() { return *m_endButton; }

    // When on, the window sees every key before the widget that has the focus.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Ends the program at once: every window closes and the event loop stops.
    static void endProgram();

    // Sizes the window, when not maximised, so that the area below the menu bar is
    // 8880 x 8310 twips.
    void resizeToDesignSize();

    // Full screen: the window covers its whole screen, without frame or menu bar; the pointer
    // hides while it stands still, Escape turns full screen off, and restarts bring the window
    // back full screen instead of maximised. Turning it off brings back the maximised window
    // with its menu bar. Before the window is first shown it only sets how Load shows it.
    void setFullScreenMode(bool on);
    bool fullScreenMode() const { return m_fullScreen; }
    // Whether the window is on screen full screen: the mode is on, the window shown and not
    // minimised. While it is and the animation runs, the screen is kept awake.
    bool showsFullScreen() const;

    // Before the window is first shown: puts it on `screen`, so that maximising and full screen
    // happen on that monitor; restarts then keep it there.
    void placeOnScreen(QScreen &screen);

signals:
    // showsFullScreen() may have changed.
    void fullScreenShownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showMaximisedAndActive();
    void showMenuBarUnlessFullScreen();
    void keepScreenAwakeWhileWatched();
    bool showForRestart();
    void onViewResized();
    void sizeArrived();
    // Whether the window has the size its shape gives it, where that is known: full screen,
    // its screen's size.
    bool hasItsShapesSize() const;
    void placeEndButton();

    std::unique_ptr<AnimatedPicture> m_engine;
    PictureView *m_view;
    QPushButton *m_endButton;
    bool m_keyPreview = false;
    // A restart waits for the window system to show the window maximised; this bounds the wait.
    QTimer m_sizeWait;
    bool m_waitingForSize = false;
    QSize m_sizeBeforeWait;
    bool m_exposedBeforeWait = false;
    // The picture's size the last time a restart found the window maximised (full screen in
    // full-screen mode).
    QSize m_maximisedSize;
    // Set when the mode changed since the last restart: until the next one, the size the
    // window takes in its new shape is the one a restart expects.
    bool m_followSize = false;
    bool m_fullScreen = false;
    QShortcut *m_leaveFullScreen;
    PointerHider *m_pointer;
    ScreenAwake *m_awake;
    // Looks whether the screen is to be kept awake shortly after the step timer was switched,
    // rather than at each of its switches, which come with every batch.
    QTimer m_awakeCheck;
};

} // namespace prismora
