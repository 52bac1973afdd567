// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include "prismoraconfig.h"
#include "screenawake.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace prismora {

namespace {

// The client area before maximising, and the hidden button's place, in twips.
constexpr int DesignWidth = 8880;
constexpr int DesignHeight = 8310;
constexpr QRect EndButtonTwips(0, 9000, 75, 195);
// How long a restart waits for the window manager to show the maximised window.
constexpr int MaximiseTimeoutMs = 1000;
// How soon after the step timer stops or starts the screen is let go or kept awake.
constexpr int AwakeCheckMs = 200;

int twipsToLogical(int twips, const QWidget &widget)
{
    return int(std::lround(twips * widget.logicalDpiX() / TwipsPerInch));
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<RandomSource> random, QWidget *parent,
                       const SurfaceFactory &makeSurface, Drawing drawing)
    : QMainWindow(parent),
      m_engine(std::make_unique<AnimatedPicture>(
          random ? std::move(random) : std::make_unique<ClockRandom>(ClockRandom::fromEntropy()),
          makeSurface, drawing))
{
    setObjectName("frmmain");
    setWindowTitle(QStringLiteral(PRISMORA_CAPTION));
    QIcon icon(":/icons/prismora-32.png");
    icon.addFile(":/icons/prismora-256.png");
    setWindowIcon(icon);
    animation().setShowWindow([this] { return showForRestart(); });

    m_view = new PictureView(*m_engine, this);
    m_view->setObjectName("picture");
    m_view->setAccessibleName(QStringLiteral("Rosette picture"));
    m_view->setAccessibleDescription(
        QStringLiteral("Rosettes of lines and circles that grow batch by batch and are cleared "
                       "and restarted at the periods chosen in the menus"));
    setCentralWidget(m_view);
    connect(&animation(), &Animation::pictureChanged, m_view, &PictureView::scheduleFrame);
    connect(m_view, &PictureView::resized, this, &MainWindow::onViewResized);
    m_sizeWait.setSingleShot(true);
    m_sizeWait.setInterval(MaximiseTimeoutMs);
    connect(&m_sizeWait, &QTimer::timeout, this, &MainWindow::sizeArrived);

    m_endButton = new QPushButton(QStringLiteral("einde"), m_view);
    m_endButton->setObjectName("Command2");
    m_endButton->setFocusPolicy(Qt::NoFocus);
    m_endButton->setAutoDefault(false);
    m_endButton->setDefault(true);
    QPalette face = m_endButton->palette();
    face.setColor(QPalette::Button, palette().color(QPalette::Inactive, QPalette::Window));
    m_endButton->setPalette(face);
    placeEndButton();
    connect(m_endButton, &QPushButton::clicked, this, &MainWindow::endProgram);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, m_endButton, &QPushButton::click);
    }

    m_leaveFullScreen = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_leaveFullScreen->setEnabled(false);
    connect(m_leaveFullScreen, &QShortcut::activated, this, [this] { setFullScreenMode(false); });
    m_pointer = new PointerHider(*m_view);
    keepScreenAwakeWhileWatched();

    resizeToDesignSize();
}

void MainWindow::keepScreenAwakeWhileWatched()
{
    m_awake = new ScreenAwake(this);
    // Off screen (another virtual desktop unmaps the window) nobody watches.
    auto *exposure = new ExposureWatch(*this);
    m_awakeCheck.setSingleShot(true);
    m_awakeCheck.setInterval(AwakeCheckMs);
    const auto check = [this, exposure] {
        m_awake->setWanted(showsFullScreen() && exposure->isExposed() &&
                           animation().stepTimer().isEnabled());
    };
    connect(&m_awakeCheck, &QTimer::timeout, this, check);
    connect(this, &MainWindow::fullScreenShownChanged, this, check);
    connect(exposure, &ExposureWatch::exposureChanged, this, check);
    connect(&animation().stepTimer(), &IntervalTimer::enabledChanged, this, [this] {
        if (!m_awakeCheck.isActive())
            m_awakeCheck.start();
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::resizeToDesignSize()
{
    const int width = twipsToLogical(DesignWidth, *this);
    const QWidget *menu = menuWidget();
    const int menuHeight = menu ? menu->heightForWidth(width) : 0;
    resize(width, twipsToLogical(DesignHeight, *this) + qMax(0, menuHeight));
}

void MainWindow::Load()
{
    setKeyPreview(true);
    resizeToDesignSize();
    animation().RestartFigures();
}

void MainWindow::endProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void MainWindow::setFullScreenMode(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    m_leaveFullScreen->setEnabled(on);
    m_pointer->setOn(on);
    if (isVisible()) {
        m_followSize = true;
        showMaximisedAndActive();
    }
    emit fullScreenShownChanged();
}

bool MainWindow::showsFullScreen() const
{
    return m_fullScreen && isVisible() && !isMinimized() &&
           windowState().testFlag(Qt::WindowFullScreen);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit fullScreenShownChanged();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    emit fullScreenShownChanged();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    emit fullScreenShownChanged();
}

void MainWindow::placeOnScreen(QScreen &screen)
{
    setScreen(&screen);
    // The window system places a window by its position too; at the screen's free corner the
    // window lies wholly on that screen when it is maximised or made full screen.
    move(screen.availableGeometry().topLeft());
}

// Full screen shows nothing but the picture: no menu bar, and no end button, whose sliver would
// show at the picture's edge and keep the pointer from showing over it. Enter still clicks it.
void MainWindow::showMenuBarUnlessFullScreen()
{
    if (QWidget *menu = menuWidget())
        menu->setVisible(!m_fullScreen);
    m_endButton->setVisible(!m_fullScreen);
}

void MainWindow::showMaximisedAndActive()
{
    constexpr Qt::WindowStates shapes =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    // Without a window manager nobody acts on the full-screen state: the window covers its
    // screen by its own geometry, which a window manager then keeps or replaces.
    if (m_fullScreen && !windowState().testFlag(Qt::WindowFullScreen))
        if (const QScreen *shown = screen())
            setGeometry(shown->geometry());
    setWindowState((windowState() & ~shapes) |
                   (m_fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized));
    showMenuBarUnlessFullScreen();
    show();
    // An open dialog, message box or menu keeps its place on top and the keyboard focus.
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        raise();
        activateWindow();
    }
    m_view->syncPicture();
}

// The window system maximises and shows a window on its own time. Unless the picture already has
// the size the window had when last maximised, the restart's batch waits until the window is on
// screen with its new size: the first resize of a window that is on screen, or the moment a
// hidden or minimised window comes on screen with a new size. If no window manager answers, it
// draws on whatever size there is.
bool MainWindow::showForRestart()
{
    const bool sized = !m_waitingForSize && m_view->size() == m_maximisedSize;
    m_followSize = false;
    if (!sized && !m_waitingForSize) {
        m_waitingForSize = true;
        m_sizeBeforeWait = m_view->size();
        m_exposedBeforeWait = windowHandle() && windowHandle()->isExposed();
        m_sizeWait.start();
    }
    showMaximisedAndActive();
    if (QWindow *window = windowHandle()) {
        window->installEventFilter(this); // once: installing it again only moves it first
        // Some platforms show and size the window at once.
        if (!sized && !m_exposedBeforeWait && window->isExposed())
            QMetaObject::invokeMethod(this, &MainWindow::sizeArrived, Qt::QueuedConnection);
    }
    return sized;
}

void MainWindow::onViewResized()
{
    if (m_followSize && !m_waitingForSize)
        m_maximisedSize = m_view->size();
    if (m_waitingForSize && m_view->size() != m_sizeBeforeWait && windowHandle() &&
        windowHandle()->isExposed())
        QMetaObject::invokeMethod(this, &MainWindow::sizeArrived, Qt::QueuedConnection);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_waitingForSize && event->type() == QEvent::Expose && watched == windowHandle()) {
        // The window comes on screen: it was hidden or minimised when the wait began, or has
        // been since. A window manager may show a minimised window at its old size first and
        // maximise it after; then the resize that follows ends the wait.
        const bool exposed = windowHandle()->isExposed();
        if (exposed && !m_exposedBeforeWait && m_view->size() != m_sizeBeforeWait)
            QMetaObject::invokeMethod(this, &MainWindow::sizeArrived, Qt::QueuedConnection);
        m_exposedBeforeWait = exposed;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Queued behind the events the new size brings, so that the layout below the menu bar has
// settled when the batch is drawn.
void MainWindow::sizeArrived()
{
    // Full screen, the first batch waits for the screen's size itself: a tiling window manager
    // may show the window at another size first. Past the wait's end, it draws on what there is.
    if (m_waitingForSize && m_sizeWait.isActive() && !hasItsShapesSize())
        return;
    if (!std::exchange(m_waitingForSize, false))
        return;
    m_sizeWait.stop();
    m_view->syncPicture();
    m_maximisedSize = m_view->size();
    animation().finishRestart();
}

bool MainWindow::hasItsShapesSize() const
{
    const QScreen *shown = screen();
    return !m_fullScreen || !shown || size() == shown->geometry().size();
}

void MainWindow::placeEndButton()
{
    m_endButton->setGeometry(twipsToLogical(EndButtonTwips.x(), *this),
                             twipsToLogical(EndButtonTwips.y(), *this),
                             twipsToLogical(EndButtonTwips.width(), *this),
                             twipsToLogical(EndButtonTwips.height(), *this));
}

} // namespace prismora
