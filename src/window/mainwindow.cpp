// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include "rastersurface.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <cmath>

namespace prismora {

namespace {

// The client area before maximising, and the hidden button's place, in twips.
constexpr int DesignWidth = 8880;
constexpr int DesignHeight = 8310;
constexpr QRect Command2Twips(0, 9000, 75, 195);
// How long the first figure waits for the window manager to show the maximised window.
constexpr int StartTimeoutMs = 1000;

int twipsToLogical(int twips, const QWidget &widget)
{
    return int(std::lround(twips * widget.logicalDpiX() / 1440.0));
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<RandomSource> random, QWidget *parent,
                       const SurfaceFactory &makeSurface)
    : QMainWindow(parent), m_surface(makeSurface ? makeSurface(m_picture) : nullptr)
{
    if (!m_surface)
        m_surface = std::make_unique<RasterSurface>(m_picture);
    setObjectName("frmmain");
    setWindowTitle(QStringLiteral(PRISMORA_CAPTION));
    QIcon icon(":/icons/prismora-32.png");
    icon.addFile(":/icons/prismora-256.png");
    setWindowIcon(icon);
    if (!random)
        random = std::make_unique<ClockRandom>(ClockRandom::fromEntropy());
    m_animation = std::make_unique<Animation>(m_picture, *m_surface, std::move(random));
    m_animation->setShowWindow([this] { showMaximisedAndActive(); });

    m_view = new PictureView(m_picture, this);
    m_view->setObjectName("picture");
    setCentralWidget(m_view);
    connect(m_animation.get(), &Animation::pictureChanged, m_view, &PictureView::scheduleFrame);

    m_command2 = new QPushButton(QStringLiteral("einde"), m_view);
    m_command2->setObjectName("Command2");
    m_command2->setFocusPolicy(Qt::NoFocus);
    m_command2->setAutoDefault(false);
    m_command2->setDefault(true);
    QPalette face = m_command2->palette();
    face.setColor(QPalette::Button, palette().color(QPalette::Inactive, QPalette::Window));
    m_command2->setPalette(face);
    placeCommand2();
    connect(m_command2, &QPushButton::clicked, this, &MainWindow::endProgram);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, m_command2, &QPushButton::click);
    }

    resizeToDesignSize();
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
    // The window system maximises a new window on its own time. The first figure waits until
    // the window is on screen at that size, so that it is centred and sized on the maximised
    // picture; if no window manager answers, it starts on whatever size there is.
    showMaximisedAndActive();
    m_startPending = true;
    connect(m_view, &PictureView::firstShown, this, &MainWindow::startFigures,
            Qt::QueuedConnection);
    QTimer::singleShot(StartTimeoutMs, this, &MainWindow::startFigures);
}

void MainWindow::startFigures()
{
    if (!std::exchange(m_startPending, false))
        return;
    m_animation->RestartFigures();
}

void MainWindow::endProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void MainWindow::showMaximisedAndActive()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    // An open dialog, message box or menu keeps its place on top and the keyboard focus.
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        raise();
        activateWindow();
    }
    m_view->syncPicture();
}

void MainWindow::placeCommand2()
{
    m_command2->setGeometry(twipsToLogical(Command2Twips.x(), *this),
                            twipsToLogical(Command2Twips.y(), *this),
                            twipsToLogical(Command2Twips.width(), *this),
                            twipsToLogical(Command2Twips.height(), *this));
}

} // namespace prismora
