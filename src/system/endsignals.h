// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

namespace prismora {

// Turns SIGTERM, SIGINT and SIGHUP (the desktop's logout, Ctrl+C, a closed terminal) into the
// signal endRequested on the event loop, so that the program ends as Options > Exit ends it and
// saves in progress are written in full. The handler only writes the signal's number into a pipe
// that the event loop watches. A signal the program was started ignoring (nohup) stays ignored.
// One instance at a time; the previous handlers come back when it goes.
class EndSignals : public QObject
{
    Q_OBJECT
public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

    // Catches the signals from now on, before any application object exists: one that comes
    // meanwhile ends the program as soon as an EndSignals and the event loop run. Called
    // first thing at start, so that a signal that comes at once ends the program as a later
    // one does (status 0). The EndSignals made later takes the signals over.
    static void catchFromNow();
    // The descriptor that becomes readable once an ending signal has been caught and not yet
    // read by the event loop; -1 where the signals are not caught.
    static int caughtDescriptor();

signals:
    void endRequested(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace prismora
