// The English interface: the choice of language, the translation file kept
// complete for the sources, and the real main window walked in English, every
// window and dialog it opens inspected for Russian text that is not data.

#include "app/AppUtils.h"
#include "app/FloatFormat.h"
#include "app/ProgramOptions.h"
#include "app/Settings.h"
#include "app/SettingsForm.h"
#include "app/Translations.h"
#include "conditions/ConditionsTree.h"
#include "conditions/QVConditions.h"
#include "library/QVContainer.h"
#include "library/QuarvelLibrary.h"
#include "model/LedClassApp.h"
#include "model/SplineFormats.h"
#include "support/TempDir.h"
#include "toolkit/ClickLabel.h"
#include "toolkit/SpeedButton.h"
#include "windows/QVMainFormV2.h"
#include "windows/ValueFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Matches any character of the Unicode Cyrillic block, U+0400 to U+04FF; a single such letter is
// enough for a text to count as Russian.
const QRegularExpression Cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

// ---- The choice of language ------------------------------------------------

TEST(InterfaceLanguage, CommandLineOverridesTheSettingWhichOverridesRussian)
{
    // The settings under test belong to a fresh TMyApp held in the global MyApp; the test deletes
    // it and clears the global at the end, so the next test starts with none.
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    TSettings &settings = *MyApp->Settings;
    const QString prog = QStringLiteral("prog");
    // With no --lang option, the result is Russian both with these settings and with no settings
    // object at all.
    EXPECT_EQ(ChosenLanguage({ prog }, &settings), TInterfaceLanguage::Russian);
    EXPECT_EQ(ChosenLanguage({ prog }, nullptr), TInterfaceLanguage::Russian);

    // Once "en" is stored, English replaces the default, while a --lang option, written as a
    // separate word or after '=' and in any letter case, wins over the stored value.
    settings.WriteStrings(LanguageSection, { { LanguageKey, "en" } });
    EXPECT_EQ(ChosenLanguage({ prog }, &settings), TInterfaceLanguage::English);
    EXPECT_EQ(ChosenLanguage({ prog, QStringLiteral("--lang"), QStringLiteral("ru") }, &settings),
        TInterfaceLanguage::Russian);
    EXPECT_EQ(ChosenLanguage({ prog, QStringLiteral("--lang=RU") }, &settings), TInterfaceLanguage::Russian);
    // An option after "--" is no option; a damaged setting is no choice.
    EXPECT_EQ(ChosenLanguage({ prog, QStringLiteral("--"), QStringLiteral("--lang=ru") }, &settings),
        TInterfaceLanguage::English);
    // An unrecognised stored value is not an error: it counts as no choice and falls back to
    // Russian, and a valid option still applies on top of it.
    settings.WriteStrings(LanguageSection, { { LanguageKey, "klingon" } });
    EXPECT_EQ(ChosenLanguage({ prog }, &settings), TInterfaceLanguage::Russian);
    EXPECT_EQ(ChosenLanguage({ prog, QStringLiteral("--lang"), QStringLiteral("en") }, &settings),
        TInterfaceLanguage::English);

    delete MyApp;
    MyApp = nullptr;
}

TEST(InterfaceLanguage, AnInvalidLangOptionEndsTheRunBeforeAnyWindow)
{
    const QString prog = QStringLiteral("prog");
    // An unknown value, no value and an empty value after '=' all give 2; a valid value gives -1,
    // and the help text must name the option.
    EXPECT_EQ(AnswerInfoOptions({ prog, QStringLiteral("--lang"), QStringLiteral("de") }), 2);
    EXPECT_EQ(AnswerInfoOptions({ prog, QStringLiteral("--lang") }), 2);
    EXPECT_EQ(AnswerInfoOptions({ prog, QStringLiteral("--lang=") }), 2);
    EXPECT_EQ(AnswerInfoOptions({ prog, QStringLiteral("--lang"), QStringLiteral("en") }), -1);
    EXPECT_TRUE(ProgramHelpText().contains(QStringLiteral("--lang")));
}

// English brings its translator and its decimal point; Russian takes both back.
TEST(InterfaceLanguage, InstallingTranslatesAndSetsTheDecimalSeparator)
{
    // A German default locale makes the separator a comma, so the switch to '.' under English can
    // be seen; installing Russian afterwards must bring back the source text and the system locale
    // as default.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SystemDecimalSeparator(), QChar(u','));
    ASSERT_TRUE(InstallInterfaceLanguage(TInterfaceLanguage::English));
    EXPECT_EQ(SystemDecimalSeparator(), QChar(u'.'));
    EXPECT_EQ(QCoreApplication::translate("QVMainFormV2", "Сумматор"), QStringLiteral("Summator"));
    ASSERT_TRUE(InstallInterfaceLanguage(TInterfaceLanguage::Russian));
    EXPECT_EQ(QCoreApplication::translate("QVMainFormV2", "Сумматор"), QStringLiteral("Сумматор"));
    EXPECT_EQ(QLocale(), QLocale::system());
}

// The settings window stores the choice as the user makes it, for the next start.
TEST(InterfaceLanguage, SettingsWindowStoresTheChoice)
{
    MyApp = new TMyApp(QStringList { QStringLiteral("prog") });
    {
        // The form writes through MyApp->Settings, so the application object is created before it.
        TSettingsForm form;
        form.show();
        // As the reads below show, index 0 is Russian and index 1 English; one Down key press
        // stores "en" at once, with no confirming button, and fills the language note.
        EXPECT_EQ(form.cbLanguage->currentIndex(), 0);
        form.cbLanguage->setFocus();
        QTest::keyClick(form.cbLanguage, Qt::Key_Down);
        EXPECT_EQ(MyApp->Settings->ReadString(LanguageSection, LanguageKey, {}), QByteArray("en"));
        EXPECT_FALSE(form.lblLanguageNote->text().isEmpty());
    }
    // The first form was destroyed at the end of its block, so this one can learn the choice only
    // from the stored setting: index 1; Up then stores "ru".
    TSettingsForm again;
    EXPECT_EQ(again.cbLanguage->currentIndex(), 1);
    QTest::keyClick(again.cbLanguage, Qt::Key_Up);
    EXPECT_EQ(MyApp->Settings->ReadString(LanguageSection, LanguageKey, {}), QByteArray("ru"));
    delete MyApp;
    MyApp = nullptr;
}

// ---- The translation file --------------------------------------------------

QString ReadText(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty string, which the first caller asserts against.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// lupdate run over the sources finds every text translated and none gone: a
// window that lands with new texts fails here until they are translated.
TEST(TranslationFile, IsCompleteForTheSources)
{
    // The committed translation file is never modified: lupdate updates a copy in a temporary
    // folder, without source locations and with obsolete entries dropped, so the copy differs only
    // by new or vanished messages.
    const QString committed = ReadText(QStringLiteral(QUARVEL_TS_FILE));
    ASSERT_FALSE(committed.isEmpty());
    TempDir dir;
    const QString copy = dir.file(QStringLiteral("quarvel_en.ts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUARVEL_TS_FILE), copy));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(QUARVEL_SOURCE_DIR));
    lupdate.start(QStringLiteral(QUARVEL_LUPDATE),
        { QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
            QStringLiteral("src"), QStringLiteral("tools"), QStringLiteral("-ts"), copy });
    // Waits up to 120000 ms, two minutes; a nonzero exit code prints lupdate's error output with
    // the failure.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const QString updated = ReadText(copy);

    // Any unfinished entry is a source text without a translation; a changed count of messages
    // means texts left the sources, because -no-obsolete removed them from the copy.
    EXPECT_EQ(updated.count(QStringLiteral("type=\"unfinished\"")), 0)
        << "run scripts/update-translations.sh and translate the new entries";
    EXPECT_EQ(updated.count(QStringLiteral("<message>")), committed.count(QStringLiteral("<message>")))
        << "the sources no longer have some texts: run scripts/update-translations.sh";
    // Every translation in the committed file must be non-empty and free of Cyrillic, catching
    // text pasted over untranslated; the pattern matches only bare translation tags, without
    // attributes or nested elements.
    static const QRegularExpression translation(QStringLiteral("<translation>([^<]*)</translation>"));
    for (const auto &match : translation.globalMatch(committed)) {
        EXPECT_FALSE(match.captured(1).isEmpty());
        EXPECT_FALSE(match.captured(1).contains(Cyrillic)) << match.captured(1).toStdString();
    }
}

// ---- The English interface, window by window -------------------------------

// The English translation, or a copy of it that lacks one entry.
class TEnglish : public QTranslator
{
public:
    // The dropped source is compared as raw bytes through the pointer kept in FDropped, so the
    // caller's string must outlive the translator; null drops nothing.
    explicit TEnglish(const char *dropped = nullptr)
        : FDropped(dropped)
    {
        FLoaded = FFull.load(TranslationFile(TInterfaceLanguage::English));
    }
    bool Loaded() const { return FLoaded; }
    // This object loads no file itself, FFull does, so isEmpty is forced false for it to be
    // treated as a translator holding entries.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        // An empty answer makes Qt fall back to the source text, so the dropped text stays Russian
        // in every context, as if its translation were absent.
        if (FDropped && qstrcmp(source, FDropped) == 0)
            return QString();
        return FFull.translate(context, source, disambiguation, n);
    }

private:
    QTranslator FFull;
    const char *FDropped;
    bool FLoaded = false;
};

// Every text a user sees in the windows of the process, less the library's
// own texts (LED names, bins, groups, tags), must hold no Cyrillic letter.
class TTextWalk
{
public:
    // Collects every name the library supplies (LEDs, bins, groups, tags), since these are data
    // that may be Russian in either language; with no library loaded the list stays empty and
    // every Cyrillic text is reported.
    TTextWalk()
    {
        const TQuarvelLibrary *library = GlobalLibrary;
        if (!library)
            return;
        for (const TLedData &led : library->LedLibrary.Leds) {
            FData << led.Names << led.Name << led.FullName << led.InGroupName << led.Units;
            if (led.Bins)
                for (const TBin &bin : led.Bins->Items)
                    FData << bin.Name;
        }
        for (const auto &group : library->GroupLibrary.Groups)
            FData << group->Name;
        for (const TTagGroup &group : library->TagsLibrary.TagGroups)
            FData << group.Name << group.Caption;
        for (const TTag &tag : library->TagsLibrary.Tags)
            FData << tag.Name << tag.Caption;
        // Empty and repeated names are dropped, and the rest sorted longest first so a name is cut
        // out whole before any shorter name inside it: with names "AB" and "A", removing "A" first
        // would leave "B" behind.
        FData.removeAll(QString());
        FData.removeDuplicates();
        std::sort(FData.begin(), FData.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    }

    // Each entry reads "where: text", recorded once however many times the same place is walked.
    QStringList Findings;

    // Strips every library name from a Cyrillic text, ignoring case, and records it only if
    // Cyrillic is left: a label joining a Russian LED name to translated English passes, one with
    // an untranslated word does not.
    void Check(const QString &where, const QString &text)
    {
        if (!text.contains(Cyrillic))
            return;
        QString rest = text;
        for (const QString &data : FData)
            rest.remove(data, Qt::CaseInsensitive);
        if (rest.contains(Cyrillic) && !Findings.contains(where + QStringLiteral(": ") + text))
            Findings << where + QStringLiteral(": ") + text;
    }

    // Checks text, tooltip and status tip of each non-separator action and follows submenus at
    // most four levels down, naming each level after its parent action's text.
    void Actions(const QString &where, const QList<QAction *> &actions, int depth = 0)
    {
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            Check(where + QStringLiteral(" action"), action->text());
            Check(where + QStringLiteral(" action tip"), action->toolTip());
            Check(where + QStringLiteral(" action status"), action->statusTip());
            if (action->menu() && depth < 4)
                Actions(where + QLatin1Char('/') + action->text(), action->menu()->actions(), depth + 1);
        }
    }

    void Model(const QString &where, const QAbstractItemModel *model)
    {
        if (!model)
            return;
        // Headers are read in both display and tooltip roles; cells cover at most 400 top rows
        // and, for trees, up to 100 children of each cell, read in column 0 only.
        for (int column = 0; column < model->columnCount(); ++column)
            for (int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole) })
                Check(where + QStringLiteral(" header"), model->headerData(column, Qt::Horizontal, role).toString());
        // Cells: rows of the first level, and one level below them (trees).
        const int rows = std::min(model->rowCount(), 400);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                Check(where + QStringLiteral(" cell"), index.data(Qt::DisplayRole).toString());
                Check(where + QStringLiteral(" cell tip"), index.data(Qt::ToolTipRole).toString());
                for (int child = 0; child < std::min(model->rowCount(index), 100); ++child)
                    Check(where + QStringLiteral(" cell"), model->index(child, 0, index).data().toString());
            }
    }

    // Names findings after the window's objectName, or its class when unnamed, and visits the
    // window and each descendant visible within it, so pages of unselected tabs are checked only
    // when a later walk finds them shown.
    void Window(QWidget *window)
    {
        const QString where = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                              : window->objectName();
        Check(where + QStringLiteral(" title"), window->windowTitle());
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *widget : widgets) {
            if (widget != window && !widget->isVisibleTo(window))
                continue;
            const QString name = where + QLatin1Char('.') + QString::fromLatin1(widget->metaObject()->className());
            Check(name + QStringLiteral(" tip"), widget->toolTip());
            Check(name + QStringLiteral(" status"), widget->statusTip());
            Check(name + QStringLiteral(" what's this"), widget->whatsThis());
            Actions(name, widget->actions());
            // The casts are separate tests, each reading the text a widget of that kind shows;
            // chart and axis titles are not widgets and are read through the chart below.
            if (auto *label = qobject_cast<QLabel *>(widget))
                Check(name, label->text());
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                Check(name, button->text());
            if (auto *group = qobject_cast<QGroupBox *>(widget))
                Check(name, group->title());
            if (auto *tabs = qobject_cast<QTabBar *>(widget))
                for (int i = 0; i < tabs->count(); ++i) {
                    Check(name, tabs->tabText(i));
                    Check(name + QStringLiteral(" tip"), tabs->tabToolTip(i));
                }
            if (auto *combo = qobject_cast<QComboBox *>(widget))
                for (int i = 0; i < combo->count(); ++i)
                    Check(name + QStringLiteral(" item"), combo->itemText(i));
            if (auto *edit = qobject_cast<QLineEdit *>(widget))
                Check(name + QStringLiteral(" placeholder"), edit->placeholderText());
            if (auto *text = qobject_cast<QTextEdit *>(widget))
                Check(name, text->toPlainText());
            if (auto *view = qobject_cast<QAbstractItemView *>(widget))
                Model(name, view->model());
            if (auto *chartView = qobject_cast<QChartView *>(widget))
                if (QChart *chart = chartView->chart()) {
                    Check(name + QStringLiteral(" chart title"), chart->title());
                    for (QAbstractAxis *axis : chart->axes())
                        Check(name + QStringLiteral(" axis title"), axis->titleText());
                }
        }
    }

private:
    QStringList FData;
};

class EnglishInterface : public testing::Test
{
protected:
    // Runs once before both tests: every proxy variable points at a closed local port so that
    // network requests fail at once, and the container named by QUARVEL_DATA_CONTAINER is opened
    // after global data is reset.
    static void SetUpTestSuite()
    {
        // A window that reaches for the network (the updater) reaches a closed
        // port on this machine and fails at once.
        for (const char *name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
            qputenv(name, "http://127.0.0.1:9");
        // Clearing no_proxy leaves no host exempt from the proxy.
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
        RegisterCurveFormats();
        ResetGlobalDataForTesting();
        ASSERT_TRUE(QFileInfo(QStringLiteral(QUARVEL_DATA_CONTAINER)).isFile());
        OpenDataContainer(QStringLiteral(QUARVEL_DATA_CONTAINER));
    }
    static void TearDownTestSuite() { ResetGlobalDataForTesting(); }

    // Starts the main window with the translator, picks an LED so that every
    // menu item is enabled, opens every window and dialog the main window
    // can open, and returns what is still Russian.
    static QStringList Walk(const char *dropped)
    {
        // The translator lives in this call and is installed before any window is built, so texts
        // translated in constructors already see it; it is removed before returning.
        TEnglish english(dropped);
        EXPECT_TRUE(english.Loaded());
        QCoreApplication::installTranslator(&english);
        // The class captions are kept from registration, as at start-up.
        RegisterConditionClasses();
        RegisterTagConditionClass();

        TTextWalk walk;
        QStringList findings;
        {
            TQuarvelForm form;
            // Questions never block: their title and text are checked, and the answer is always
            // no, so nothing that asks for confirmation goes ahead.
            form.AskYesNo = [&walk](const QString &title, const QString &text) {
                walk.Check(QStringLiteral("question title"), title);
                walk.Check(QStringLiteral("question"), text);
                return false;
            };
            form.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
            // The form is walked before and after an LED is chosen, since choosing fills and
            // enables more of it.
            walk.Window(&form);
            // Takes the library's first LED and its highest known bin, then types the rounded
            // nominal current as working point: a nominal 350.4 would be typed as "350".
            const TLedData *led = &GlobalLibrary->LedLibrary.Leds.front();
            form.SelectLED(led->Name, led->HighestKnownBinName());
            // A working point, so that the charts have something to draw.
            form.frmCurrent->editValue->selectAll();
            QTest::keyClicks(form.frmCurrent->editValue, QString::number(std::round(form.MainLED().NominalCurrent())));
            EXPECT_TRUE(form.InputsReady());
            walk.Window(&form);

            // Modal dialogs, message boxes and pop-ups are looked at and closed
            // while their own event loop runs.
            QSet<QWidget *> inspected;
            // Every 20 ms, even inside the event loop of an open menu or dialog, the timer walks
            // the active popup and the active modal widget and closes them, rejecting dialogs, so
            // the call that opened them returns.
            QTimer closer;
            closer.setInterval(20);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (QWidget *popup = QApplication::activePopupWidget()) {
                    walk.Window(popup);
                    popup->close();
                }
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    walk.Window(modal);
                    if (auto *dialog = qobject_cast<QDialog *>(modal))
                        dialog->reject();
                    else
                        modal->close();
                }
            });
            closer.start();
            // A window seen for the first time also opens its context menus (the
            // tables', the charts', the condition editor's): the user's right
            // click on each view.
            const auto openContextMenus = [&](QWidget *window) {
                // Sends a mouse context-menu event to the centre of each visible view's viewport;
                // whatever menu it opens is walked and closed by the timer during the 30 ms wait.
                // The loop stops if the target was destroyed or the window hidden.
                QList<QWidget *> targets;
                for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
                    targets << view->viewport();
                for (QChartView *view : window->findChildren<QChartView *>())
                    targets << view->viewport();
                for (QWidget *target : targets) {
                    QPointer<QWidget> alive = target;
                    if (!target->isVisible())
                        continue;
                    const QPoint centre = target->rect().center();
                    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, target->mapToGlobal(centre));
                    QApplication::sendEvent(target, &event);
                    QTest::qWait(30);
                    if (!alive || !window->isVisible())
                        break;
                }
            };
            // After 50 ms for windows to appear, walks every visible top-level window other than
            // the main form and menus, again on each call since later actions can change them; a
            // window seen first also has its context menus opened, its combos stepped and its tabs
            // clicked.
            const auto inspectWindows = [&] {
                QTest::qWait(50);
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window != &form && !qobject_cast<QMenu *>(window)) {
                        walk.Window(window);
                        if (!inspected.contains(window)) {
                            inspected.insert(window);
                            openContextMenus(window);
                            // Every choice of its lists (a chart's kind), picked with the keyboard.
                            for (QComboBox *combo : window->findChildren<QComboBox *>()) {
                                // Only visible, enabled, non-editable combos are stepped, with
                                // Down from the current item to the last: current 1 of 4 items
                                // gives two presses, to items 2 and 3; earlier items are not
                                // visited.
                                if (!combo->isVisible() || !combo->isEnabled() || combo->isEditable())
                                    continue;
                                combo->setFocus();
                                for (int i = combo->currentIndex() + 1; i < combo->count(); ++i) {
                                    QTest::keyClick(combo, Qt::Key_Down);
                                    walk.Window(window);
                                }
                            }
                            // Every page of its tabs, as the user clicks them.
                            for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
                                // A click can close or replace the window, so the tab bar's
                                // survival and visibility are checked before each click.
                                QPointer<QTabBar> alive = tabs;
                                for (int i = 0; alive && tabs->isVisible() && i < tabs->count(); ++i) {
                                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                                    walk.Window(window);
                                    openContextMenus(window);
                                }
                            }
                        }
                    }
            };

            // The main window's own openers: the LED name (the selector), the
            // bin (its list), the current from voltage.
            QTest::mouseClick(form.LedFamilyLabel, Qt::LeftButton);
            // Each opener is followed by a walk of the new windows; a modal one was already walked
            // and closed by the timer during the click.
            inspectWindows();
            QTest::mouseClick(form.LedBinLabel, Qt::LeftButton);
            inspectWindows();
            // The current-from-voltage button is pressed only when shown and enabled; the windows
            // are inspected either way.
            if (form.btnCalcIbyU->isVisible() && form.btnCalcIbyU->isEnabled())
                QTest::mouseClick(form.btnCalcIbyU, Qt::LeftButton);
            inspectWindows();

            // Every item of the menu bar, as the user picks it.
            QList<QAction *> items;
            // Gathers the leaf actions of every menu-bar menu, depth first in menu order; actions
            // that only open submenus are not triggered.
            std::function<void(QMenu *)> collect = [&](QMenu *menu) {
                for (QAction *action : menu->actions())
                    if (action->menu())
                        collect(action->menu());
                    else if (!action->isSeparator())
                        items << action;
            };
            for (QAction *top : form.menuBar()->actions())
                if (top->menu())
                    collect(top->menu());
            // More than ten items guards against an unbuilt menu bar letting the walk pass with
            // nothing triggered.
            EXPECT_GT(items.size(), 10);
            for (QAction *item : items) {
                // Disabled items are skipped; any modal dialog a triggered item opens is walked
                // and closed by the timer before inspectWindows runs.
                if (!item->isEnabled())
                    continue;
                item->trigger();
                inspectWindows();
            }
            // The timer stops before the last walk, and the form is destroyed at the block's end,
            // before the translator is removed.
            closer.stop();
            walk.Window(&form);
            form.close();
        }
        findings = walk.Findings;
        QCoreApplication::removeTranslator(&english);
        return findings;
    }
};

TEST_F(EnglishInterface, NoWindowShowsRussianText)
{
    // With the full translation nothing may remain Russian; all findings print on failure.
    const QStringList findings = Walk(nullptr);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

// The walk sees a text whose translation is missing, wherever it stands: a
// menu item, a modal dialog's group, a chart's axis, a table header, the
// check report, a table's context menu, the condition editor's on a hidden tab,
// a chart's title once its kind is chosen.
TEST_F(EnglishInterface, AMissingTranslationIsFound)
{
    // Reruns the whole walk eight times, each with one source text lacking its translation, and
    // expects a finding containing that text, so each place listed above is shown to be reached.
    for (const char *dropped : { "Сумматор", "Язык интерфейса", "Ток, мА", "Тэги", "СИД НАЙДЕН в библиотеке",
             "Копировать таблицу", "Загрузка и сохранение", "Относительный поток" }) {
        const QStringList findings = Walk(dropped);
        const QString text = QString::fromUtf8(dropped);
        EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const QString &f) { return f.contains(text); }))
            << text.toStdString() << " not found among:\n"
            << findings.join(u'\n').toStdString();
    }
}

} // namespace
