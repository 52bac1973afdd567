// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "powerwatch.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace prismora;

namespace {

enum class Bus { System, Session };

// A change the test makes, and whether the system then saves power.
struct Step
{
    Bus bus;
    // "PROPERTY=VALUE" for the stand-in on that bus to set; "leave" ends the stand-in; "arrive"
    // starts one, with the arguments that follow.
    QString change;
    bool saving;
};
using Steps = QList<Step>;

// A process of the test's own, ended with the test.
std::unique_ptr<QProcess> startProcess(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    if (!process->waitForStarted() || !process->waitForReadyRead(10000))
        return nullptr;
    return process;
}

void endProcess(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    process->terminate();
    process->waitForFinished();
    process.reset();
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestPowerWatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheServices_data();
    void followsTheServices();
    void cleanup();

private:
    // Starts a private bus and names it in `variable`, where the toolkit looks for that bus.
    void startBus(std::unique_ptr<QProcess> &bus, const char *variable);
    bool startStandIn(Bus bus, const QStringList &arguments);

    std::unique_ptr<QProcess> m_buses[2];
    std::unique_ptr<QProcess> m_standIns[2];
};

void TestPowerWatch::startBus(std::unique_ptr<QProcess> &bus, const char *variable)
{
    bus = startProcess(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=" PRIVATE_BUS_CONFIG),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(bus, "dbus-daemon did not start (package dbus)");
    const QByteArray address = bus->readLine().trimmed();
    QVERIFY(!address.isEmpty());
    qputenv(variable, address);
}

// Before any bus is used: the toolkit connects to each bus once, where the variables say.
void TestPowerWatch::initTestCase()
{
    startBus(m_buses[int(Bus::System)], "DBUS_SYSTEM_BUS_ADDRESS");
    startBus(m_buses[int(Bus::Session)], "DBUS_SESSION_BUS_ADDRESS");
}

void TestPowerWatch::cleanupTestCase()
{
    for (auto &bus : m_buses)
        endProcess(bus);
}

void TestPowerWatch::cleanup()
{
    for (auto &standIn : m_standIns)
        endProcess(standIn);
}

bool TestPowerWatch::startStandIn(Bus bus, const QStringList &arguments)
{
    std::unique_ptr<QProcess> &standIn = m_standIns[int(bus)];
    endProcess(standIn);
    standIn = startProcess(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(POWER_SERVICES),
                    bus == Bus::System ? QStringLiteral("system") : QStringLiteral("session")} +
            arguments);
    return standIn && standIn->readLine().trimmed() == "ready";
}

void TestPowerWatch::followsTheServices_data()
{
    QTest::addColumn<Steps>("steps");
    const auto sys = Bus::System;
    const auto ses = Bus::Session;
    const QString arrive = QStringLiteral("arrive");
    QTest::newRow("on battery and back on mains") << Steps{{sys, arrive, false},
                                                           {sys, "State=2", true},
                                                           {sys, "State=4", false},
                                                           {sys, "State=5", true},
                                                           {sys, "IsPresent=false", false}};
    QTest::newRow("starts on battery, then the power service leaves")
        << Steps{{sys, arrive + " State=2", true}, {sys, "leave", false}};
    QTest::newRow("a power service that comes after the start")
        << Steps{{sys, arrive + " State=2", true}, {sys, "State=1", false}};
    QTest::newRow("no battery present") << Steps{{sys, arrive + " State=2 IsPresent=false", false},
                                                 {sys, "State=2", false},
                                                 {sys, "IsPresent=true", true}};
    QTest::newRow("power-saver profile under the daemon's first name")
        << Steps{{sys, arrive, false},
                 {sys, "ActiveProfile=power-saver", true},
                 {sys, "ActiveProfile=balanced", false}};
    QTest::newRow("power-saver profile under its newer name")
        << Steps{{sys, arrive + " --profiles upower", false},
                 {sys, "ActiveProfile=power-saver", true},
                 {sys, "ActiveProfile=performance", false}};
    QTest::newRow("the portal's power saver") << Steps{{ses, arrive, false},
                                                       {ses, "power-saver-enabled=true", true},
                                                       {ses, "power-saver-enabled=false", false}};
    QTest::newRow("battery and power-saver together: mains alone is not enough")
        << Steps{{sys, arrive + " State=2", true},
                 {ses, arrive + " power-saver-enabled=true", true},
                 {sys, "State=4", true},
                 {ses, "power-saver-enabled=false", false}};
    QTest::newRow("a silent power service holds nothing up")
        << Steps{{sys, arrive + " --silent State=2", false},
                 {ses, arrive, false},
                 {ses, "power-saver-enabled=true", true},
                 {ses, "power-saver-enabled=false", false}};
}

// The watcher is made before the first step: services that are there answer it, others that
// come later are asked then. After each step it says whether the system saves power; it signals
// each change once, and nothing else.
void TestPowerWatch::followsTheServices()
{
    QFETCH(Steps, steps);
    PowerWatch watch;
    QSignalSpy said(&watch, &PowerWatch::savingPower);
    QList<bool> changes;
    bool saving = false;
    for (const Step &step : steps) {
        std::unique_ptr<QProcess> &standIn = m_standIns[int(step.bus)];
        if (step.change.startsWith(QLatin1String("arrive"))) {
            QVERIFY(startStandIn(step.bus, step.change.split(' ').mid(1)));
            // A service is heard of and asked once it comes; a change it makes in the same
            // instant may be heard only at its next (slow builds showed it): the steps that
            // follow change what it says after it has been asked.
            QTest::qWait(500);
        } else if (step.change == QLatin1String("leave")) {
            endProcess(standIn);
        } else {
            QVERIFY(standIn);
            standIn->write(step.change.toUtf8() + '\n');
        }
        if (step.saving != saving)
            changes << step.saving;
        saving = step.saving;
        if (saving)
            QTRY_VERIFY2(watch.isSavingPower(), qPrintable(step.change));
        else
            QTRY_VERIFY2(said.size() == changes.size(), qPrintable(step.change));
        QCOMPARE(watch.isSavingPower(), saving);
    }
    // A change that should not have been said would come in the meantime.
    QTest::qWait(200);
    QList<bool> signalled;
    for (const QList<QVariant> &arguments : said)
        signalled << arguments.constFirst().toBool();
    QCOMPARE(signalled, changes);
}

QTEST_GUILESS_MAIN(TestPowerWatch)
#include "test_powerwatch.moc"
