// The connection dialog and the settings pages driven against the instrument simulator.
#include "CNumericSpin.h"
#include "CRemoteConnDlg.h"
#include "CRemoteLink.h"
#include "CRemotePages.h"
#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "LoopbackInstrument.h"
#include "OtdrIds.h"
#include "ProgramFolder.h"
#include "RemoteIds.h"
#include "RemoteUi.h"
#include "resources/ResourceIds.h"
#include "Settings.h"
#include "TestApplication.h"
#include "TextKeys.h"
#include "Texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTimeEdit>

#include <cstdlib>
#include <functional>

using namespace remote;
using namespace std::chrono_literals;

namespace {

// Processes events until the condition holds; bounded in time.
template <typename F>
bool waitUntil(F condition, int ms = 4000)
{
    // The condition is tested before each round, so one that already holds returns at once without
    // running events. Each round runs events for at most 20 ms and then sleeps 5 ms. The helper
    // gives false once more than ms milliseconds have passed.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Presses Connect and lets the event loop run until the attempt has ended.
bool clickConnect(CRemoteConnDlg* dialog)
{
    // The click returns at once; the wait ends when the attempt is over, whether it succeeded or
    // failed. So true means only that the attempt ended within 8 s.
    otdrFindChild<QPushButton>(dialog, ids::kConnect)->click();
    return waitUntil([&] { return !dialog->isConnecting(); }, 8000);
}

// One record per call of the warn hook, in call order.
struct Warning {
    QString text;
    QString caption;
    QString detail;
};

// sim, startSimulator and the other simulator helpers come from SimulatorFixture.
class RemoteUiTest : public ::testing::Test, protected SimulatorFixture {
protected:
    void SetUp() override
    {
        // The application object must exist before any widget is made below.
        testApplication();
        ASSERT_TRUE(program.valid());
        setLanguage(kLanguageEnglish);
        // Resets the shared settings so that no test sees values left by an earlier one.
        instrumentSettings() = InstrumentSettings{};
        // The hooks are replaced before the dialog and sheet exist, so every warning and clock
        // request they make is recorded here.
        remoteUiHooks().warn = [this](QWidget*, const QString& text, const QString& caption,
                                      const QString& detail) { warnings.push_back({text, caption, detail}); };
        // Never touch the machine's clock from a test.
        remoteUiHooks().setClock = [this](const QDateTime& when) {
            clockSetTo.push_back(when);
            // Returning false reports the clock change as refused; the system-page test checks
            // that DateTime is stored all the same.
            return false;
        };
        ASSERT_TRUE(startSimulator());
        // The dialog's status callback writes into status, which the tests compare with the
        // expected texts.
        dialog = std::make_unique<CRemoteConnDlg>(nullptr, [this](const QString& s) { status = s; });
        sheet = std::make_unique<CRemotePageSheet>(dialog.get());
    }

    // Tears down in reverse order of SetUp, so the sheet, which was given the dialog, is gone
    // before the dialog. The hooks are restored only after both are destroyed.
    void TearDown() override
    {
        sheet.reset();
        dialog.reset();
        resetRemoteUiHooks();
    }

    static QString text(const char* key) { return QString::fromStdString(loadText(key)); }

    // A missing control is recorded as a non-fatal failure naming its id.
    template <typename T = QPushButton>
    T* control(QWidget* parent, int id)
    {
        T* w = otdrFindChild<T>(parent, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    bool checked(QWidget* page, int radio) { return control<QRadioButton>(page, radio)->isChecked(); }

    void connectToSim()
    {
        dialog->setAddress(QStringLiteral("127.0.0.1"));
        dialog->setPort(sim.port());
        dialog->showCentered();
        ASSERT_TRUE(clickConnect(dialog.get()));
        ASSERT_TRUE(dialog->isConnected());
        // Being connected on the dialog's side is not enough; the simulator must also have seen
        // the client.
        ASSERT_TRUE(sim.waitForClient(3s));
    }

    ProgramFolder program;
    std::unique_ptr<CRemoteConnDlg> dialog;
    std::unique_ptr<CRemotePageSheet> sheet;
    QString status;
    std::vector<Warning> warnings;
    std::vector<QDateTime> clockSetTo;
};

TEST_F(RemoteUiTest, ConnectReadAndSendTheTestSettings)
{
    connectToSim();
    // A successful connect hides the dialog and stores the address and port in the configuration.
    EXPECT_EQ(status, text(tk::IDS_REMOTE_CONNECT));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(readConfig(cfg::kRemoteSetting, cfg::kIp), "127.0.0.1");
    EXPECT_EQ(readConfig(cfg::kRemoteSetting, cfg::kPort), std::to_string(sim.port()));

    sim.setSetting("TestWave", "2000");
    sim.setSetting("TestRange", "160000");
    sim.setSetting("PluseWidth", "1000");
    sim.setSetting("TestTime", "45");
    sim.setSetting("TestUnit", "mi");
    sim.setSetting("Resolution", "1");
    sim.setSetting("AutoSave", "0");
    sheet->show();
    sheet->tabs()->setCurrentIndex(1);
    QWidget* page = sheet->testPage();
    control(page, ids::kOtdrToPc)->click();
    ASSERT_TRUE(sim.waitForLines(1, 3s));
    // The read sends exactly one request line, group 2 with its line end.
    EXPECT_EQ(sim.receivedBytes(), "get2\n");
    // The reply arrives asynchronously, so the first radio is awaited and the rest are checked
    // once it shows.
    ASSERT_TRUE(waitUntil([&] { return checked(page, ids::kRange160km); }));
    EXPECT_TRUE(checked(page, ids::kWaveDual));
    EXPECT_TRUE(checked(page, ids::kPulse1000));
    EXPECT_TRUE(checked(page, ids::kUnitMiles));
    EXPECT_TRUE(checked(page, ids::kResolutionHigh));
    EXPECT_TRUE(checked(page, ids::kAutoSaveNo));
    EXPECT_EQ(control<QLineEdit>(page, ids::kTestTimeEdit)->text(), QStringLiteral("45"));

    // Change the page and send it back: the dead-zone radio goes out as TestRange=100.
    control<QRadioButton>(page, ids::kRangeDeadZone)->click();
    control<QRadioButton>(page, ids::kWave1310)->click();
    control<QRadioButton>(page, ids::kPulseAuto)->click();
    control<QRadioButton>(page, ids::kModeAuto)->click();
    control<QLineEdit>(page, ids::kTestTimeEdit)->setText(QStringLiteral("12"));
    control(page, ids::kPcToOtdr)->click();
    ASSERT_TRUE(sim.waitForLines(2, 3s));
    // Pulse auto goes out as 50000, mode auto as 1, and the dead zone as 100. The fields not
    // touched keep the values read from the simulator.
    EXPECT_EQ(sim.receivedLines().back(), "2TestWave=1310,TestTime=12,TestMode=1,TestRange=100,"
                                          "TestUnit=mi,PluseWidth=50000,Resolution=1,AutoSave=0,");
    EXPECT_EQ(sim.setting("TestRange"), "100");
    // A send also stores the page's values under the instrument section of the configuration.
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kStrTestRange), "100");
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kTestWave), "1310");
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kTestTime), "12");
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kPluseWidth), "50000");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RemoteUiTest, SystemPageReadsAndSendsWithTheChosenMoment)
{
    connectToSim();
    sim.setSetting("Language", "0");
    sim.setSetting("AutoPowerOff", "3");
    sim.setSetting("LightLevel", "40");
    sim.setSetting("TouchSreeenStatus", "1");
    sheet->show();
    QWidget* page = sheet->systemPage();
    control(page, ids::kOtdrToPc)->click();
    // Brightness 40 shows as slider 75; touch "1" shows Off.
    ASSERT_TRUE(waitUntil([&] { return checked(page, ids::kPowerOff3); }));
    EXPECT_TRUE(checked(page, ids::kLangChinese));
    EXPECT_TRUE(checked(page, ids::kTouchOff));
    EXPECT_EQ(control<QSlider>(page, ids::kBrightnessSlider)->value(), 75);

    control<QRadioButton>(page, ids::kLangEnglish)->click();
    control<QRadioButton>(page, ids::kPowerOffNever)->click();
    control<QSlider>(page, ids::kBrightnessSlider)->setValue(65);
    control<QDateEdit>(page, ids::kDatePicker)->setDate(QDate(2025, 6, 7));
    control<QTimeEdit>(page, ids::kTimePicker)->setTime(QTime(8, 9, 10));
    control(page, ids::kPcToOtdr)->click();
    // Two lines are awaited because the read's "get1" came first.
    ASSERT_TRUE(sim.waitForLines(2, 3s));
    // Slider 65 goes out as LightLevel=50, and the date and time pickers are joined into one
    // DateTime value.
    EXPECT_EQ(sim.receivedLines().back(), "1Language=1,AutoPowerOff=Never,LightLevel=50,"
                                          "DateTime=2025-06-07 08:09:10,TouchSreeenStatus=1,");
    // The clock hook is asked exactly once, with the moment chosen in the pickers.
    ASSERT_EQ(clockSetTo.size(), 1u);
    EXPECT_EQ(clockSetTo[0], QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10)));
    EXPECT_EQ(instrumentSettings().DateTime, "2025-06-07 08:09:10") << "a refused clock is ignored";
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kOtdrLanguage), "1");
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kLightLevel), "50");
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kAutoPowerOff), "Never");
}

TEST_F(RemoteUiTest, SplitAndCoalescedRepliesRefreshBothPages)
{
    connectToSim();
    // The reply is delivered in three pieces, with both groups' lines joined into one reply. The
    // last pair of each line is set to a value that differs from its default, so it shows whether
    // a pair split across pieces is kept.
    sim.setSplitReplies(3);
    sim.setCoalesceReplies(true);
    sim.setSetting("AutoSave", "1");    // last pair of the test line
    sim.setSetting("TouchSreeenStatus", "1"); // last pair of the system line
    sim.setSetting("TestRange", "500");
    sheet->show();
    control(sheet->testPage(), ids::kOtdrToPc)->click();
    // One read from the test page refreshes both pages because the joined reply carries both
    // groups.
    ASSERT_TRUE(waitUntil([&] {
        return checked(sheet->testPage(), ids::kRange500m) && checked(sheet->systemPage(), ids::kTouchOff);
    }));
    EXPECT_TRUE(checked(sheet->testPage(), ids::kAutoSaveYes));
    EXPECT_EQ(instrumentSettings().AutoSave, "1");
    EXPECT_EQ(instrumentSettings().Language, "1");
}

TEST_F(RemoteUiTest, WithoutConnectionThePagesWarnButKeepTheValues)
{
    // With no connection, each read or send press warns once and sends nothing.
    sheet->show();
    QWidget* test = sheet->testPage();
    control(test, ids::kOtdrToPc)->click();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, text(tk::IDS_NET_CONNECT));
    EXPECT_EQ(warnings[0].caption, QStringLiteral("VOVA Vuvaru"));

    control<QRadioButton>(test, ids::kRangeAuto)->click();
    control(test, ids::kPcToOtdr)->click();
    EXPECT_EQ(warnings.size(), 2u);
    // The send still takes the page into the settings and the configuration: auto becomes 500000.
    EXPECT_EQ(instrumentSettings().TestRange, "500000");
    EXPECT_EQ(readConfig(cfg::kOtdr, cfg::kStrTestRange), "500000");

    control(sheet->systemPage(), ids::kPcToOtdr)->click();
    EXPECT_EQ(warnings.size(), 3u);
    // The system send still asks for the clock change and stores a DateTime, even without a link.
    EXPECT_EQ(clockSetTo.size(), 1u);
    EXPECT_FALSE(instrumentSettings().DateTime.empty());
    EXPECT_EQ(sim.connections(), 0);
}

TEST_F(RemoteUiTest, FailedConnectReportsAndCloses)
{
    const std::string storedIp = readConfig(cfg::kRemoteSetting, cfg::kIp);
    dialog->setAddress(QStringLiteral("127.0.0.1"));
    // A port with nothing listening gives the refused failure. The dialog closes, Connect is
    // enabled again, and the stored address stays as it was.
    dialog->setPort(closedLoopbackPort());
    dialog->showCentered();
    ASSERT_TRUE(clickConnect(dialog.get()));
    EXPECT_FALSE(dialog->isConnected());
    EXPECT_EQ(dialog->socket().state(), CCESocket::Closed);
    EXPECT_EQ(status, text(tk::IDS_REMOTE_DISCONNECT));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, text(tk::IDS_REMOTE_DISCONNECT_CHECK));
    EXPECT_EQ(warnings[0].caption, text(tk::IDS_REMOTE_NOTICE));
    EXPECT_EQ(warnings[0].detail, text(texts::IDS_REMOTE_FAIL_REFUSED));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(control(dialog.get(), ids::kConnect)->isEnabled());
    EXPECT_EQ(readConfig(cfg::kRemoteSetting, cfg::kIp), storedIp) << "only a working address is kept";

    // A port out of range fails the same way.
    dialog->setPort(70000);
    ASSERT_TRUE(clickConnect(dialog.get()));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1].text, text(tk::IDS_REMOTE_DISCONNECT_CHECK));
    EXPECT_EQ(warnings[1].detail, text(texts::IDS_REMOTE_FAIL_ADDRESS));
}

TEST_F(RemoteUiTest, UnansweredConnectGivesUpWithTheFailureMessage)
{
    UnansweredListener silent;
    // Shortens the connect bound so this test ends in about 0.3 s instead of the default 4 s.
    dialog->socket().setConnectTimeout(300ms);
    dialog->setAddress(QStringLiteral("127.0.0.1"));
    dialog->setPort(silent.port);
    ASSERT_TRUE(clickConnect(dialog.get()));
    EXPECT_FALSE(dialog->isConnected());
    EXPECT_EQ(status, text(tk::IDS_REMOTE_DISCONNECT));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, text(tk::IDS_REMOTE_DISCONNECT_CHECK));
    EXPECT_EQ(warnings[0].detail, text(texts::IDS_REMOTE_FAIL_TIMEOUT));
}

TEST_F(RemoteUiTest, ConnectingKeepsTheInterfaceRunningAndCanBeCancelled)
{
    UnansweredListener silent;
    // The ticker fires every 10 ms; the tick count shows that events keep running while the
    // connect is pending.
    ASSERT_EQ(dialog->socket().connectTimeout(), 4s) << "the bound of a connect";
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    dialog->setAddress(QStringLiteral("127.0.0.1"));
    dialog->setPort(silent.port);
    dialog->showCentered();
    auto* progress = dialog->findChild<QLabel*>(QStringLiteral("connectProgress"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("connectCancel"));
    ASSERT_TRUE(progress && cancel);
    EXPECT_FALSE(cancel->isVisible());

    // The connect is asynchronous: the dialog shows progress and a cancel button and locks the
    // address and Connect controls until the attempt ends.
    control(dialog.get(), ids::kConnect)->click(); // returns at once
    EXPECT_TRUE(dialog->isConnecting());
    const QString connecting = text(texts::IDS_REMOTE_CONNECTING) + QStringLiteral(" 127.0.0.1:%1").arg(silent.port);
    EXPECT_EQ(status, connecting);
    EXPECT_EQ(progress->text(), connecting);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(control(dialog.get(), ids::kConnect)->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(dialog.get(), ids::kIpAddress)->isEnabled());
    // The event loop runs on while the instrument does not answer.
    EXPECT_TRUE(waitUntil([&] { return ticks >= 20; }, 3000));
    EXPECT_TRUE(dialog->isConnecting());
    // Screenshots are taken only when OTDR_SCREENSHOT_DIR is set.
    if (const char* shot = std::getenv("OTDR_SCREENSHOT_DIR"))
        dialog->grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("/remote-connecting.png"));

    // Cancelling keeps the dialog open and restores the controls.
    cancel->click();
    EXPECT_FALSE(dialog->isConnecting());
    EXPECT_FALSE(dialog->isConnected());
    EXPECT_TRUE(dialog->isVisible()) << "the address can be corrected at once";
    EXPECT_EQ(status, text(texts::IDS_REMOTE_CONNECT_CANCELLED));
    EXPECT_EQ(progress->text(), text(texts::IDS_REMOTE_CONNECT_CANCELLED));
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(control(dialog.get(), ids::kConnect)->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(dialog.get(), ids::kIpAddress)->isEnabled());
    if (const char* shot = std::getenv("OTDR_SCREENSHOT_DIR"))
        dialog->grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("/remote-cancelled.png"));

    // Closing the dialog while connecting cancels as well.
    control(dialog.get(), ids::kConnect)->click();
    ASSERT_TRUE(dialog->isConnecting());
    // Rejecting the dialog while it connects cancels the attempt and hides it.
    dialog->reject();
    EXPECT_FALSE(dialog->isConnecting());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(status, text(texts::IDS_REMOTE_CONNECT_CANCELLED));

    // Nothing of the cancelled attempts comes back later, and the next connect works.
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.empty());
    connectToSim();
    EXPECT_EQ(status, text(tk::IDS_REMOTE_CONNECT));
}

TEST_F(RemoteUiTest, LinkFaultsEndInAStatusAndAMessage)
{
    using Sim = instrumentsim::InstrumentSimulator;
    struct Case {
        const char* what;
        std::function<void(Sim&)> bend;
        const char* statusKey;
        const char* messageKey; // nullptr: no message
        bool refreshed;
        bool staysConnected;
    };
    const std::string megabyte(1024 * 1024, 'x');
    // Each case sets one fault on the simulator and states the status and message it must end in,
    // whether the page is refreshed, and whether the link stays up. A case with a null messageKey
    // must raise no warning.
    const std::vector<Case> cases{
        {"a reply trickled byte by byte", [](Sim& s) { s.setTrickle(1ms); }, tk::IDS_REMOTE_CONNECT, nullptr,
         true, true},
        {"a reply cut in the middle, then the connection closed", [](Sim& s) { s.setCutReply(true); },
         tk::IDS_REMOTE_DISCONNECT, texts::IDS_REMOTE_CLOSED_BEFORE_REPLY, false, false},
        {"garbage: non-ASCII, zero bytes, no line end",
         [](Sim& s) { s.setReplyOverride(Sim::garbageReply()); }, texts::IDS_REMOTE_BAD_REPLY,
         texts::IDS_REMOTE_BAD_REPLY_CHECK, false, true},
        {"a line of a megabyte", [&](Sim& s) { s.setReplyOverride(megabyte + "\n"); }, texts::IDS_REMOTE_BAD_REPLY,
         texts::IDS_REMOTE_BAD_REPLY_CHECK, false, true},
        {"accepted, never answered", [](Sim& s) { s.setSilent(true); }, texts::IDS_REMOTE_NO_REPLY,
         texts::IDS_REMOTE_NO_REPLY_CHECK, false, true},
    };
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // A short reply bound keeps the unanswered case brief.
    dialog->setReplyTimeout(500ms);
    sheet->show();
    QWidget* page = sheet->testPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears every fault left by the previous case, then reconnects if that case dropped the
        // link.
        sim.setTrickle(0ms);
        sim.setCutReply(false);
        sim.setReplyOverride("");
        sim.setSilent(false);
        if (!dialog->isConnected())
            connectToSim();
        warnings.clear();
        // The page first shows 2000 while the simulator holds 160000, so the 160000 radio appears
        // only if the reply was taken.
        instrumentSettings().TestRange = "2000";
        sheet->testPage()->fill();
        sim.setSetting("TestRange", "160000");
        c.bend(sim);
        const int ticksBefore = ticks;

        control(page, ids::kOtdrToPc)->click();
        // The wait ends on either outcome, a warning or a refreshed page.
        ASSERT_TRUE(waitUntil([&] { return !warnings.empty() || checked(page, ids::kRange160km); }, 8000));
        EXPECT_GT(ticks, ticksBefore) << "the interface ran on meanwhile";
        EXPECT_EQ(status, text(c.statusKey));
        if (c.messageKey) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].text, text(c.messageKey));
            EXPECT_EQ(warnings[0].caption, text(tk::IDS_REMOTE_NOTICE));
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        EXPECT_EQ(checked(page, ids::kRange160km), c.refreshed);
        // A failed read leaves the stored range at 2000.
        EXPECT_EQ(instrumentSettings().TestRange, c.refreshed ? "160000" : "2000");
        EXPECT_EQ(dialog->isConnected(), c.staysConnected);
    }
}

TEST_F(RemoteUiTest, ASendThatCannotGoOutWholeClosesTheLinkAndSaysSo)
{
    connectToSim();
    bool closed = false;
    QObject::connect(dialog.get(), &CRemoteConnDlg::connectionChanged, [&](bool up) { closed = !up; });
    // A unit value with a line end (a hand-edited configuration, say) that no radio shows.
    instrumentSettings().TestUnit = "m\r";
    sheet->show();
    sheet->tabs()->setCurrentIndex(1);
    control(sheet->testPage(), ids::kPcToOtdr)->click();
    EXPECT_FALSE(dialog->isConnected());
    EXPECT_TRUE(closed);
    EXPECT_EQ(status, text(tk::IDS_REMOTE_DISCONNECT));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, text(texts::IDS_REMOTE_SEND_FAILED));
    ASSERT_TRUE(sim.waitForNoClient(3s));
    // Nothing of the line may reach the simulator, not even a part of it.
    EXPECT_TRUE(sim.receivedLines().empty()) << "nothing of the line went out";
}

TEST_F(RemoteUiTest, LinkTextsExistInEveryLanguage)
{
    // Every link text must resolve to a non-empty text other than its own key in each of the three
    // languages.
    for (int language : {kLanguageChinese, kLanguageEnglish, kLanguagePortuguese}) {
        setLanguage(language);
        for (const char* key : texts::linkTextKeys()) {
            const std::string shown = loadText(key);
            EXPECT_FALSE(shown.empty()) << language << ": " << key;
            EXPECT_NE(shown, key) << language << ": " << key;
        }
    }
    // The connecting and no-reply texts must not coincide.
    EXPECT_NE(loadText(texts::IDS_REMOTE_CONNECTING), loadText(texts::IDS_REMOTE_NO_REPLY));
}

TEST_F(RemoteUiTest, ConnectWhileConnectedClosesAndStaysOpen)
{
    connectToSim();
    dialog->showCentered();
    // Pressing Connect while connected closes the link and keeps the dialog open.
    ASSERT_TRUE(clickConnect(dialog.get()));
    EXPECT_FALSE(dialog->isConnected());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(status, text(tk::IDS_REMOTE_DISCONNECT));
    EXPECT_TRUE(sim.waitForNoClient(3s));

    // Disconnect when asked; the reader ends quietly.
    connectToSim();
    // An asked-for disconnect raises no warning.
    control(dialog.get(), ids::kDisconnect)->click();
    EXPECT_FALSE(dialog->isConnected());
    EXPECT_EQ(status, text(tk::IDS_REMOTE_DISCONNECT));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RemoteUiTest, InstrumentClosingShowsDisconnected)
{
    connectToSim();
    ASSERT_EQ(status, text(tk::IDS_REMOTE_CONNECT));
    sim.closeClient();
    // Closing from the instrument's side is noticed with no request pending.
    ASSERT_TRUE(waitUntil([&] { return status == text(tk::IDS_REMOTE_DISCONNECT); }));
    EXPECT_FALSE(dialog->isConnected());
    // After the drop, a read warns because there is no connection.
    control(sheet->testPage(), ids::kOtdrToPc)->click();
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(RemoteUiTest, StoredAddressIsShownAsDottedBytes)
{
    // The stored IP and port are read when the dialog is built.
    writeConfig(cfg::kRemoteSetting, cfg::kIp, "192.168.1.20");
    writeConfig(cfg::kRemoteSetting, cfg::kPort, "5000");
    CRemoteConnDlg stored;
    EXPECT_EQ(stored.address(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(stored.port(), 5000u);
    // An address that is not dotted bytes shows as 255.255.255.255.
    writeConfig(cfg::kRemoteSetting, cfg::kIp, "instrument");
    CRemoteConnDlg invalid;
    EXPECT_EQ(invalid.address(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(otdrFindChild<QLineEdit>(&invalid, ids::kIpAddress)->text(), QStringLiteral("255.255.255.255"));
}

TEST_F(RemoteUiTest, FrameEntryPointRunsTheCommandsAndFollowsTheLanguage)
{
    QWidget frame;
    QString frameStatus;
    // The link is given the frame and its own status callback; it is deleted explicitly below,
    // while the simulator can still see the close.
    auto* link = new CRemoteLink(&frame, [&](const QString& s) { frameStatus = s; });
    ASSERT_NE(link->dialog(), nullptr);
    EXPECT_FALSE(link->dialog()->isVisible());
    link->onRemoteConnect();
    EXPECT_TRUE(link->dialog()->isVisible());
    EXPECT_EQ(link->dialog()->windowTitle(), text(tk::IDS_REMOTE_SETTING_TITLE));

    link->dialog()->setAddress(QStringLiteral("127.0.0.1"));
    link->dialog()->setPort(sim.port());
    ASSERT_TRUE(clickConnect(link->dialog()));
    EXPECT_EQ(frameStatus, text(tk::IDS_REMOTE_CONNECT));

    // The sheet runs modally; a reply arriving meanwhile refreshes its page.
    sim.setSetting("TestRange", "80000");
    bool refreshed = false;
    // onRemoteSetting runs the sheet modally, so this zero-delay timer acts inside that loop. It
    // reads, waits for the refresh, then presses Cancel, which makes the call return Rejected.
    QTimer::singleShot(0, [&] {
        CRemotePageSheet* sheet = link->sheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), text(tk::IDS_REMOTE_SETTING_SYSTEM_SETTING));
        otdrFindChild<QPushButton>(sheet->testPage(), ids::kOtdrToPc)->click();
        refreshed = waitUntil([&] { return checked(sheet->testPage(), ids::kRange80km); });
        otdrFindChild<QPushButton>(sheet, otdr::ids::kSheetCancel)->click();
    });
    EXPECT_EQ(link->onRemoteSetting(), QDialog::Rejected);
    EXPECT_TRUE(refreshed);

    setLanguage(kLanguageChinese);
    // applyLanguage retitles the dialog and the sheet's tabs from the current language.
    link->applyLanguage();
    EXPECT_EQ(link->dialog()->windowTitle(), text(tk::IDS_REMOTE_SETTING_TITLE));
    EXPECT_EQ(link->sheet()->tabs()->tabText(1), text(tk::IDS_REMOTE_SETTING_TEST_TITLE));
    EXPECT_NE(text(tk::IDS_REMOTE_SETTING_TITLE), QStringLiteral("Remote Connection"));
    // Deleting the link closes its connection, which the simulator sees.
    delete link;
    EXPECT_TRUE(sim.waitForNoClient(3s));
}

} // namespace
