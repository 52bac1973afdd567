// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QWidget;

namespace prismora {

// Asks the desktop, over the session bus, not to blank or lock the screen for idleness while
// wanted: through the desktop portal's Inhibit (idle) where a portal grants it, otherwise through
// the screensaver service's Inhibit; where neither does, it does nothing and says nothing, until
// one of them appears on the bus. Nothing here waits for the bus: a service that has not answered
// within PatienceMs is passed over for the next one (its grant, should it still come, is given
// back at once unless nothing else is held). A grant is given back only to the connection that
// gave it, when no longer wanted and at the latest when this object ends; a service that leaves
// the bus takes its grant with it, and one that comes (again) is asked while wanted. If the
// program dies, the bus drops every grant with the program's connection.
class ScreenAwake : public QObject
{
    Q_OBJECT
public:
    static constexpr int PatienceMs = 1000;

    explicit ScreenAwake(QObject *parent = nullptr);
    // Gives back a grant in force, without waiting for the answer.
    ~ScreenAwake() override;

    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    // Whether a grant is in force now.
    bool isHeld() const { return m_held.has_value(); }

private:
    enum class Service { Portal, ScreenSaver };
    // What a service granted, and the unique bus name of the instance that granted it.
    struct Grant
    {
        Service service;
        QString issuer;
        QDBusObjectPath handle; // the portal's request
        uint cookie = 0;        // the screensaver service's
    };

    void ask(Service service);
    void onAnswer(Service service, QDBusPendingCallWatcher *call);
    // The service asked now has not answered in time, or refused: the next one is asked.
    void passOver();
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    // Compares what is wanted with what is held, and asks or gives back accordingly.
    void settle();
    std::optional<Grant> grantIn(Service service, const QDBusMessage &answer) const;
    // Learns which instance owns a service's name now; owner changes keep it up to date.
    void learnOwner(const QString &name);
    static void giveBack(const Grant &grant);

    bool m_wanted = false;
    // The call now waited for, and the service it went to; other calls still out are late.
    QDBusPendingCallWatcher *m_asking = nullptr;
    Service m_askingService = Service::Portal;
    QTimer m_patience;
    // Set once no service granted; cleared when no longer wanted or when a service comes.
    bool m_unanswered = false;
    std::optional<Grant> m_held;
    QDBusServiceWatcher *m_services = nullptr;
    // The unique bus name that owns each service's name, as last heard: where a reply does not
    // say who sent it, the grant came from the owner of the name it was asked of.
    QHash<QString, QString> m_owners;
};

// Tells when a widget's window comes on screen or leaves it: mapped and exposed, or unmapped
// (minimised, on another virtual desktop, hidden).
class ExposureWatch : public QObject
{
    Q_OBJECT
public:
    explicit ExposureWatch(QWidget &widget);
    bool isExposed() const;

signals:
    void exposureChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_widget;
};

} // namespace prismora
