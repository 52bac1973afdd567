// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The manual's menu tables against the program's real menu bar: every menu and entry the program
// has is documented with its caption, access letter and shortcut, and the manual lists no entry
// the program lacks.

#include "commands.h"
#include "mainwindow.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <map>
#include <tuple>

using namespace prismora;

namespace {

// One menu entry as a user sees it.
struct Entry
{
    QString caption;    // without the access-letter marker
    QChar accessLetter; // null when there is none
    QString shortcut;   // portable text such as "F1", empty when there is none

    auto key() const { return std::tie(caption, accessLetter, shortcut); }
    bool operator==(const Entry &o) const { return key() == o.key(); }
    bool operator<(const Entry &o) const { return key() < o.key(); }
};

QString describe(const std::vector<Entry> &entries)
{
    QStringList parts;
    for (const Entry &e : entries)
        parts << QString("%1 (access %2, shortcut %3)")
                     .arg(e.caption, e.accessLetter.isNull() ? "-" : QString(e.accessLetter),
                          e.shortcut.isEmpty() ? "-" : e.shortcut);
    return parts.join(", ");
}

Entry entryFromCaption(const QString &text, const QString &shortcut = {})
{
    const qsizetype amp = text.indexOf('&');
    Entry e{text, QChar(), shortcut};
    if (amp >= 0 && amp + 1 < text.size()) {
        e.accessLetter = text.at(amp + 1);
        e.caption = QString(text).remove(amp, 1);
    }
    return e;
}

// Menu title -> its entries, from the program's menu bar, each list sorted.
struct Menus
{
    std::map<QString, QChar> titleLetters;
    std::map<QString, std::vector<Entry>> entries;
};

Menus menusOfProgram(QMenuBar *bar)
{
    Menus menus;
    for (QAction *title : bar->actions()) {
        if (!title->menu())
            continue;
        const Entry t = entryFromCaption(title->text());
        menus.titleLetters[t.caption] = t.accessLetter;
        auto &list = menus.entries[t.caption];
        for (QAction *a : title->menu()->actions()) {
            if (a->isSeparator())
                continue;
            list.push_back(
                entryFromCaption(a->text(), a->shortcut().toString(QKeySequence::PortableText)));
        }
        std::sort(list.begin(), list.end());
    }
    return menus;
}

// Reads the "Menus" part of the manual: each <h3> names a menu ("<u>O</u>ptions (Alt+O)"); in its
// tables a cell of class "caption" is an entry, and a following cell holding nothing but one
// <kbd> is the entry's shortcut.
class ManualReader
{
public:
    explicit ManualReader(QIODevice *device) : m_xml(device) {}

    Menus read()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == u"h2") {
                m_inMenus = readText().text == u"Menus";
                m_menu.clear();
            } else if (m_inMenus && m_xml.isStartElement() && m_xml.name() == u"h3")
                startMenu();
            else if (!m_menu.isEmpty() && m_xml.isStartElement() && m_xml.name() == u"tr")
                readRow();
        }
        if (m_xml.hasError())
            QTest::qFail(qPrintable("manual: " + m_xml.errorString()), __FILE__, __LINE__);
        for (auto &[title, list] : m_menus.entries)
            std::sort(list.begin(), list.end());
        return m_menus;
    }

private:
    struct Text
    {
        QString text;
        QString underlined;
        QStringList kbds;
    };

    // The text of the current element up to its end, with what its <u> and <kbd> children hold.
    Text readText()
    {
        Text t;
        int depth = 1;
        QString inside;
        while (depth > 0 && !m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                ++depth;
                inside = m_xml.name().toString();
            } else if (m_xml.isEndElement()) {
                --depth;
                inside.clear();
            } else if (m_xml.isCharacters()) {
                const QString s = m_xml.text().toString();
                t.text += s;
                if (inside == u"u")
                    t.underlined += s;
                else if (inside == u"kbd")
                    t.kbds << s;
            }
        }
        t.text = t.text.simplified();
        return t;
    }

    void startMenu()
    {
        const Text t = readText();
        m_menu = t.text.section(" (", 0, 0);
        m_menus.titleLetters[m_menu] = t.underlined.size() == 1 ? t.underlined.at(0) : QChar();
        m_menus.entries[m_menu];
    }

    void readRow()
    {
        std::vector<std::pair<bool, Text>> cells; // (is a caption cell, contents)
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isEndElement() && m_xml.name() == u"tr")
                break;
            if (m_xml.isStartElement() && (m_xml.name() == u"td" || m_xml.name() == u"th")) {
                const bool caption = m_xml.attributes().value("class") == u"caption";
                cells.emplace_back(caption, readText());
            }
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            if (!cells[i].first)
                continue;
            const Text &c = cells[i].second;
            Entry e{c.text, c.underlined.size() == 1 ? c.underlined.at(0) : QChar(), {}};
            if (i + 1 < cells.size()) {
                const Text &next = cells[i + 1].second;
                if (next.kbds.size() == 1 && next.text == next.kbds.front())
                    e.shortcut = next.kbds.front();
            }
            m_menus.entries[m_menu].push_back(e);
        }
    }

    QXmlStreamReader m_xml;
    Menus m_menus;
    QString m_menu;
    bool m_inMenus = false;
};

} // namespace

class ManualTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(PRISMORA_MANUAL_SOURCE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        m_manual = ManualReader(&file).read();
        QVERIFY2(m_manual.entries.size() == 7, "the manual should describe the seven menus");
    }

    void documentsEveryMenuEntry()
    {
        MainWindow window;
        installCommands(window);
        const Menus program = menusOfProgram(window.menuBar());
        QVERIFY2(!program.entries.empty(), "the program built no menus");

        QCOMPARE(keysOf(m_manual.entries), keysOf(program.entries));
        QString mismatches;
        for (const auto &[title, letter] : program.titleLetters) {
            if (m_manual.titleLetters.at(title) != letter)
                mismatches += QString("\nmenu %1: access letter differs").arg(title);
            const auto &documented = m_manual.entries.at(title);
            const auto &actual = program.entries.at(title);
            if (documented != actual)
                mismatches += QString("\nmenu %1\n  manual:  %2\n  program: %3")
                                  .arg(title, describe(documented), describe(actual));
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
    }

private:
    static QStringList keysOf(const std::map<QString, std::vector<Entry>> &m)
    {
        QStringList keys;
        for (const auto &[key, value] : m)
            keys << key;
        return keys;
    }

    Menus m_manual;
};

QTEST_MAIN(ManualTest)
#include "test_manual.moc"
