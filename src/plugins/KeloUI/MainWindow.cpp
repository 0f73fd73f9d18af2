#include "MainWindow.h"

#include "BootScreen.h"
#include "CPCIDB9.h"
#include "CollectSet.h"
#include "DebugConsole.h"
#include "DeviceAbout.h"
#include "Extend518.h"
#include "FramelessHelper.h"
#include "MaskWidget.h"
#include "MessageDialog.h"
#include "ParamConfig.h"
#include "PlaceholderPage.h"
#include "PlayBackSet.h"
#include "ReceiverCNR.h"
#include "ReceiverEphemeris.h"
#include "ReceiverStar.h"
#include "RecordManager.h"
#include "SceneManagerForm.h"
#include "SkyvaneManager.h"
#include "StyleSheetLoader.h"
#include "SystemSet2.h"
#include "UiFonts.h"
#include "WindowPlacement.h"
#include "WindowPresenter.h"
#include "ui_MainWindow.h"

#include <AppPaths.h>
#include <ConfigSetting.h>
#include <LinkWords.h>
#include <ProtocolManager.h>
#include <ReceiverDataTransportManager.h>
#include <RunStatus.h>
#include <RunWords.h>
#include <TcpConnect.h>
#include <UpDownLoadAssist.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QTranslator>

#include <cmath>

namespace {
constexpr int kNoMaximum = 16777215;

bool receiverWindowShown()
{
    return ReceiverCNR::Instance()->isVisible() || ReceiverEphemeris::Instance()->isVisible()
        || ReceiverStar::Instance()->isVisible();
}

int scaled(int v, double factor)
{
    return int(v * factor);
}

QWidget* widgetProperty(QObject* button)
{
    return button ? button->property("widget").value<QWidget*>() : nullptr;
}

struct Skin
{
    const char* text;
    const char* file;
};
// Menu order of the skin button.
const Skin kSkins[] = {
    {QT_TRANSLATE_NOOP("MainWindow", "蓝色"), "blue.css"},
    {QT_TRANSLATE_NOOP("MainWindow", "深蓝"), "darkblue.css"},
    {QT_TRANSLATE_NOOP("MainWindow", "黑色"), "black.css"},
    {QT_TRANSLATE_NOOP("MainWindow", "黑色扁平"), "flatblack.css"},
    {QT_TRANSLATE_NOOP("MainWindow", "深黑"), "darkblack.css"},
    {QT_TRANSLATE_NOOP("MainWindow", "PS黑色"), "psblack.css"},
    {QT_TRANSLATE_NOOP("MainWindow", "银色"), "silvery.css"},
    {QT_TRANSLATE_NOOP("MainWindow", "白色扁平"), "flatwhite.css"},
};
} // namespace

QString MainWindow::selectedStyle()
{
    return QStringLiteral("background-color:qlineargradient(spread:pad,x1:0,y1:0,x2:1,y2:0,stop:0 #DEE5EB,"
                          "stop:0.1 #DEE5EB,stop:1 #F5F5F5);color:black;");
}

QString MainWindow::normalStyle()
{
    return QStringLiteral("background-color:qlineargradient(spread:pad,x1:0,y1:0,x2:1,y2:0,stop:0 #DEE5EB,"
                          "stop:1 #DEE5EB);color:black;");
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    UiFonts::installSubstitutes();
    QApplication::setFont(QFont(QStringLiteral("Source Han Sans SC")));
    ui->setupUi(this);
    qDebug() << "MainWindow::MainWindow(QWidget*)" << QThread::currentThreadId();

    ConfigSetting* config = ConfigSetting::instance();
    loadTranslations();
    DebugConsole::install(config->GetInit(ConfigKey::DebugEnableConsole).toBool());

    BootScreen* boot = BootScreen::instance();
    boot->show();
    // The boot screen outlives this window (the host deletes the window at shut-down), so the
    // connection must end with the window, not with the screen.
    connect(boot, &BootScreen::SkipWaitingConnect, this, &MainWindow::OnSkipWaitingConnect, Qt::DirectConnection);

    ui->tbn_stylesheet->hide();
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    ui->widget_top->show();

    if (config->isTransponder()) {
        setWindowTitle(tr("转发器控制软件"));
        ui->label_main->setText(tr("转发器控制软件"));
    } else {
        // The task bar names the window as its own title bar does.
        setWindowTitle(ui->label_main->text());
    }
    setMouseTracking(true);

    // One manager per process, however many main windows a process builds: the receiver
    // windows it binds to the relay are process-wide as well.
    static SkyvaneManager* receiverManager = new SkyvaneManager;
    ReceiverManager = receiverManager;
    ReceiverDataTransportManager::Instance();

    WindowPlacement::install(this);

    Frame = std::make_unique<FramelessHelper>(this, FramelessHelper::MainWindowFrame);
    Frame->setDragArea(ui->widget_top);
    Frame->setReleaseHandler([this] { storeGeometry(); });

    if (QScreen* screen = QGuiApplication::primaryScreen())
        ScaleFactor = screen->logicalDotsPerInch() / 96.0;

    Init();
    restoreGeometry();

    ui->widget_bottom->setMaximumHeight(scaled(ui->widget_bottom->maximumHeight(), ScaleFactor));
    ui->widget_top->setMaximumHeight(scaled(ui->widget_top->maximumHeight(), ScaleFactor));
    ui->navbar_widget->setMinimumWidth(scaled(ui->navbar_widget->maximumWidth(), ScaleFactor));
    const int navWidth = ui->navbar_widget->minimumWidth();
    for (int i = 0; i < ui->navbar_layout->count(); ++i) {
        QWidget* w = ui->navbar_layout->itemAt(i)->widget();
        if (!w)
            continue;
        w->setMinimumWidth(navWidth);
        QFont f = w->font();
        f.setFamily(QStringLiteral("Source Han Sans SC"));
        w->setFont(f);
        markNavigation(w, widgetProperty(w) && widgetProperty(w) == PageStack->currentWidget());
    }
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::loadTranslations()
{
    if (!ConfigSetting::instance()->isEnglish) {
        loadQtChinese();
        return;
    }
    const QDir dir(AppPaths::applicationDir() + QStringLiteral("/translations/"));
    const QStringList files = dir.entryList({QStringLiteral("english_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        auto* translator = new QTranslator(this);
        if (translator->load(dir.absoluteFilePath(name))) {
            QCoreApplication::installTranslator(translator);
            Translators << translator;
        } else {
            delete translator;
        }
    }
    if (!files.isEmpty())
        ui->retranslateUi(this);
}

void MainWindow::loadQtChinese()
{
    // Qt's own dialogs (file dialog, standard buttons and message boxes) speak the language of
    // the pages. One translator serves the process, however many windows it builds.
    static QTranslator* qtChinese = nullptr;
    if (qtChinese)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QStringList dirs{AppPaths::applicationDir() + QStringLiteral("/translations"),
                           QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    for (const QString& dir : dirs) {
        if (translator->load(QStringLiteral("qt_zh_CN"), dir)) {
            QCoreApplication::installTranslator(translator);
            qtChinese = translator;
            return;
        }
    }
    qDebug() << "Qt的中文翻译未找到" << dirs;
    delete translator;
}

void MainWindow::Init()
{
    InitPages();
    // A clock that stopped with the link is greyed on every skin.
    ui->label_DurationTime->setStyleSheet(QStringLiteral("QLabel:disabled { color: rgb(150, 150, 150); }"));
    InitSkinMenu();
    connect(ReceiverCNR::Instance(), &ReceiverCNR::closed, this, &MainWindow::receiver_close, Qt::QueuedConnection);
    connect(ReceiverEphemeris::Instance(), &ReceiverEphemeris::closed, this, &MainWindow::receiver_close,
            Qt::QueuedConnection);
    connect(ReceiverStar::Instance(), &ReceiverStar::closed, this, &MainWindow::receiver_close, Qt::QueuedConnection);
    ConnectServices();
    // A start without an instrument is offline from the first frame, as after a drop.
    if (!ProtocolManager::instance()->isConnected())
        ShowLinkDown();
    ShowLinkHealth(LinkLifecycle::instance()->health(), ProtocolManager::instance()->isConnected());
    StyleSheetLoader::apply(this, QStringLiteral("silvery.css"));
    ReserveClockSourceWidth();
    connect(this, &MainWindow::PrintSystemLog, FileLogger::instance(), &FileLogger::slot_LogMessage);
    for (int i = 0; i < ui->navbar_layout->count(); ++i) {
        auto* button = qobject_cast<QAbstractButton*>(ui->navbar_layout->itemAt(i)->widget());
        if (button && button != ui->pbn_ParaCalib)
            connect(button, &QAbstractButton::clicked, this, &MainWindow::OnControlButtonClicked);
    }
    FileLogger::LogMessage(FileLogger::Info, QT_TRANSLATE_NOOP("FileLogger", "主界面启动成功"));
}

void MainWindow::InitPages()
{
    PageStack = new QStackedWidget;
    PageStack->setObjectName(QStringLiteral("PageStack"));
    PlaybackPage = new PlayBackSet(PageStack);
    CollectPage = new CollectSet(nullptr);
    RecordManagerPage = new RecordManager(nullptr);
    DeviceAboutPage = new DeviceAbout(nullptr);
    CalibrationWindow = new ParamConfig(nullptr);

    for (QWidget* w : {PlaybackPage, CollectPage, RecordManagerPage, DeviceAboutPage, CalibrationWindow})
        ScaleWidget(w, ScaleFactor);

    MaskDialogNames = QStringList{QStringLiteral("BackupList"), QStringLiteral("TimeSeletor"),
                                  QStringLiteral("MessageDialog"), QStringLiteral("RecordImport")};

    ui->pbn_collectSet->setProperty("widget", QVariant::fromValue<QWidget*>(CollectPage));
    ui->pbn_playbackSet->setProperty("widget", QVariant::fromValue<QWidget*>(PlaybackPage));
    ui->pbn_recordmanager->setProperty("widget", QVariant::fromValue<QWidget*>(RecordManagerPage));
    ui->pbn_systemSet->setProperty("widget", QVariant::fromValue<QWidget*>(DeviceAboutPage));

    // The pages scroll inside the window rather than widen it past the screen, and a page that
    // grows (another tab, a record with more bands) does not resize the window under the mouse.
    PageArea = new QScrollArea;
    PageArea->setObjectName(QStringLiteral("PageArea"));
    PageArea->setFrameShape(QFrame::NoFrame);
    PageArea->setWidgetResizable(true);
    PageArea->setWidget(PageStack);
    PageArea->viewport()->setAutoFillBackground(false);
    PageStack->setAutoFillBackground(false);
    ui->SubLayout->addWidget(PageArea);
    // In the top bar, where it takes none of the pages' height.
    OfflineNotice = ui->label_offline;
    OfflineNotice->hide();
    PageStack->addWidget(CollectPage);
    PageStack->addWidget(PlaybackPage);
    PageStack->addWidget(RecordManagerPage);
    PageStack->addWidget(DeviceAboutPage);
    PageStack->setCurrentWidget(CollectPage);

    applyVariant();

    MaskWidget::instance()->setMainWidget(this);
    MaskWidget::instance()->setDialogNames(MaskDialogNames);

    // The record manager gates its own buttons: its local record list stays open offline.
    for (QWidget* page : {CollectPage, PlaybackPage})
        if (page->isEnabled())
            LinkGatedPages << page;
}

void MainWindow::hideButton(QWidget* button)
{
    button->hide();
    button->setEnabled(false);
}

void MainWindow::applyVariant()
{
    ConfigSetting* config = ConfigSetting::instance();
    if (config->isCpci()) {
        ui->pbn_extend->setText(tr("DB9数据"));
        ExtendPanel = new CPCIDB9(nullptr);
    } else if (config->is518()) {
        ui->pbn_extend->setText(tr("扩展协议"));
        ExtendPanel = new Extend518(nullptr);
        hideButton(ui->pbn_eph);
    } else if (config->isScene()) {
        ui->pbn_extend->setText(tr("场景管理"));
        ExtendPanel = new SceneManagerForm(qobject_cast<CollectSet*>(CollectPage), nullptr);
        hideButton(ui->pbn_eph);
    } else if (config->isPlaybackOnly()) {
        hideButton(ui->pbn_collectSet);
        hideButton(ui->pbn_eph);
        hideButton(ui->pbn_extend);
        CollectPage->setEnabled(false);
        CollectPage->hide();
        PageStack->setCurrentWidget(PlaybackPage);
    } else {
        hideButton(ui->pbn_eph);
        hideButton(ui->pbn_extend);
    }

    const bool transponder = config->isTransponder();
    if (transponder) {
        PlaybackPage->setEnabled(false);
        PlaybackPage->hide();
        RecordManagerPage->setEnabled(false);
        RecordManagerPage->hide();
        ui->pbn_collectSet->setText(tr("转发设置"));
        CollectPage->setWindowTitle(tr("转发设置"));
        hideButton(ui->pbn_recordmanager);
        hideButton(ui->pbn_playbackSet);
    }

    const QString receiver = config->GetInit(ConfigKey::Receiver).toString().toLower();
    const bool hideReceiver = transponder ? receiver != QLatin1String("true") : receiver == QLatin1String("false");
    if (hideReceiver) {
        hideButton(ui->pbn_cn0);
        hideButton(ui->pbn_starSpace);
    }
}

QRect MainWindow::RestoredGeometry(const QSize& stored, const QPoint& position, bool havePosition, const QRect& screen,
                                   double scale)
{
    const int w = stored.isValid() ? stored.width() : kDesignWidth;
    const int h = stored.isValid() ? stored.height() : kDesignHeight;
    // The whole window on the screen it opens on (it has no frame of the window system); on the
    // first start centred.
    const QSize size(int(std::lround(w * scale)), int(std::lround(h * scale)));
    return WindowPlacement::place(size, position, havePosition, screen, screen);
}

void MainWindow::restoreGeometry()
{
    ConfigSetting* config = ConfigSetting::instance();
    const QVariant size = config->GetInit(ConfigKey::WindowSize);
    const QVariant pos = config->GetInit(ConfigKey::WindowPosition);
    const bool havePosition = pos.isValid() && pos.canConvert<QPoint>();
    QScreen* screen = havePosition ? WindowPlacement::screenAt(pos.toPoint()) : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->availableGeometry() : QRect(0, 0, kDesignWidth, kDesignHeight);
    QSize stored = size.toSize();
    if (!stored.isValid()) {
        // First start: large enough for the widest page where the screen allows it.
        const QSize chrome = minimumSizeHint() - PageArea->minimumSizeHint();
        const QSize pages = chrome + PageStack->minimumSizeHint();
        stored = QSize(kDesignWidth, kDesignHeight)
                     .expandedTo(QSize(int(std::ceil(pages.width() / ScaleFactor)),
                                       int(std::ceil(pages.height() / ScaleFactor))));
    }
    const QRect g = RestoredGeometry(stored, pos.toPoint(), havePosition, s, ScaleFactor);
    move(g.topLeft());
    resize(g.size());
}

void MainWindow::keepOnScreen()
{
    QScreen* screen = WindowPlacement::screenAt(geometry().center());
    if (!screen)
        return;
    const QRect s = screen->availableGeometry();
    const QRect g =
        RestoredGeometry(QSize(int(std::lround(width() / ScaleFactor)), int(std::lround(height() / ScaleFactor))),
                         pos(), true, s, ScaleFactor);
    if (g.size() != size())
        resize(g.size());
    if (g.topLeft() != pos())
        move(g.topLeft());
}

void MainWindow::storeGeometry()
{
    ConfigSetting* config = ConfigSetting::instance();
    config->SetInit(ConfigKey::WindowPosition, pos());
    // Stored in 96 dots-per-inch units, so a restore on another screen scales it again.
    const QSize size(int(std::lround(width() / ScaleFactor)), int(std::lround(height() / ScaleFactor)));
    config->SetInit(ConfigKey::WindowSize, size);
}

void MainWindow::ScaleWidget(QWidget* widget, double factor)
{
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QMetaObject* mo = w->metaObject();
        if (mo == &QLabel::staticMetaObject || mo == &QPushButton::staticMetaObject
            || mo == &QWidget::staticMetaObject) {
            if (w->minimumWidth() != 0)
                w->setMinimumWidth(scaled(w->minimumWidth(), factor));
            if (w->minimumHeight() != 0)
                w->setMinimumHeight(scaled(w->minimumHeight(), factor));
            if (w->maximumWidth() < kNoMaximum)
                w->setMaximumWidth(scaled(w->maximumWidth(), factor));
            if (w->maximumHeight() <= kNoMaximum - 1)
                w->setMaximumHeight(scaled(w->maximumHeight(), factor));
        } else if (mo == &QGroupBox::staticMetaObject && w->layout()) {
            QLayout* layout = w->layout();
            QMargins m = layout->contentsMargins();
            if (qobject_cast<QGridLayout*>(layout)) {
                m.setTop(int(std::ceil(m.top() * factor)));
                layout->setContentsMargins(m);
            } else {
                layout->setContentsMargins(int(std::ceil(m.left() * factor)), int(std::ceil(m.top() * factor)),
                                           int(std::ceil(m.right() * factor)), int(std::ceil(m.bottom() * factor)));
            }
        }
    }
}

void MainWindow::styleNavigation(QWidget* selected)
{
    for (int i = 0; i < ui->navbar_layout->count(); ++i) {
        QWidget* w = ui->navbar_layout->itemAt(i)->widget();
        if (w)
            markNavigation(w, w == selected);
    }
}

void MainWindow::markCurrentPage()
{
    for (int i = 0; i < ui->navbar_layout->count(); ++i) {
        QWidget* w = ui->navbar_layout->itemAt(i)->widget();
        if (w)
            markNavigation(w, widgetProperty(w) && widgetProperty(w) == PageStack->currentWidget());
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A window opened from the bar (receiver, extension panel) marks its button while it is in
    // front; once the main window is back in front the mark goes back to the page it shows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        markCurrentPage();
}

void MainWindow::markNavigation(QWidget* button, bool selected)
{
    button->setStyleSheet(selected ? selectedStyle() : normalStyle());
    // The two gradients differ too little to be seen; the themes also mark the selected
    // button by this property.
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void MainWindow::OnControlButtonClicked()
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (QWidget* page = widgetProperty(button))
        PageStack->setCurrentWidget(page);
    styleNavigation(button);
    CalibClickCount = 0;
}

void MainWindow::OnNavBarCurrentitemChanged(int index, QString item)
{
    Q_UNUSED(index)
    QWidget* current = PageStack->currentWidget();
    for (int i = 0; i < PageStack->count(); ++i) {
        QWidget* page = PageStack->widget(i);
        if (page != current && page->windowTitle() == item)
            PageStack->setCurrentWidget(page);
    }
}

void MainWindow::presentBesideNavigation(QWidget* window)
{
    // The first time it opens beside the navigation, never over it, so that the pages stay
    // within reach; later where the person left it.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved) && isVisible()) {
        if (QScreen* screen = WindowPlacement::screenFor(this)) {
            const QRect nav(ui->navbar_widget->mapToGlobal(QPoint(0, 0)), ui->navbar_widget->size());
            const QRect r = WindowPlacement::beside(nav, window->size(), screen->availableGeometry(),
                                                    WindowPlacement::frameOf(window));
            if (r.isValid())
                window->setGeometry(r);
        }
    }
    WindowPresenter::present(window);
}

void MainWindow::restartReceiverOutput()
{
    // 关闭输出 stopped the parsing with the relay: a relay started again without it would
    // deliver the receiver unread, under a button that says the output is on.
    ReceiverManager->dataTransportControl(true);
}

void MainWindow::on_pbn_cn0_clicked()
{
    restartReceiverOutput();
    presentBesideNavigation(ReceiverCNR::Instance());
}

void MainWindow::on_pbn_eph_clicked()
{
    restartReceiverOutput();
    WindowPresenter::present(ReceiverEphemeris::Instance());
}

void MainWindow::on_pbn_starSpace_clicked()
{
    restartReceiverOutput();
    presentBesideNavigation(ReceiverStar::Instance());
}

void MainWindow::receiver_close()
{
    if (receiverWindowShown())
        return;
    ReceiverDataTransportManager::Instance()->StopReceiverDataTrans();
}

void MainWindow::OnSkipWaitingConnect()
{
    ShowOfflineNotice();
    keepOnScreen();
    show();
}

void MainWindow::on_tbn_min_clicked()
{
    showMinimized();
}

void MainWindow::on_tbn_close_clicked()
{
    close();
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    Frame->press(event);
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    Frame->move(event);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    Frame->release(event);
    QMainWindow::mouseReleaseEvent(event);
}

QString MainWindow::TimeText(quint32 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString MainWindow::StateText(SystemState state)
{
    const char* source = RunWords::stateSource(state);
    return source ? QCoreApplication::translate("RunWords", source) : QString();
}

void MainWindow::ConnectServices()
{
    ProtocolManager* protocol = ProtocolManager::instance();
    connect(RunStatus::instance(), &RunStatus::GlobalChangeState, this, &MainWindow::slot_statechange);
    connect(RunStatus::instance(), &RunStatus::RunSecondsChanged, this, [this] {
        if (RunTimeShown)
            ShowRunTime();
    });
    connect(protocol, &ProtocolManager::UpdateDeviceState, this, &MainWindow::slot_SyncDeviceState);
    connect(protocol, &ProtocolManager::NetSuccess, this, &MainWindow::slot_NetworkConnectState);
    // A link closed by hand and connected again retries from then on.
    connect(protocol, &ProtocolManager::ConnectFailed, this, [this] { ShowOfflineNotice(); });
    connect(protocol, &ProtocolManager::HeartBeatMsgEx, this, &MainWindow::slot_HeartBeatMsgEx);
    // The sequence after connecting and the link's health are the lifecycle's: the bar shows them.
    LinkLifecycle* lifecycle = LinkLifecycle::instance();
    connect(lifecycle, &LinkLifecycle::healthChanged, this, [this](LinkLifecycle::Health health) {
        ShowLinkHealth(health, ProtocolManager::instance()->isConnected());
    });
    connect(lifecycle, &LinkLifecycle::stepAsked, this, &MainWindow::ShowStep);
    connect(lifecycle, &LinkLifecycle::identified, this,
            [this](const QString& serial) { ui->label_SN->setText(serial); });
    connect(lifecycle, &LinkLifecycle::heartbeatAccepted, this,
            [this] { ui->label_SystemStatus->setText(tr("设备连接成功")); });
    connect(lifecycle, &LinkLifecycle::registrationRefused, this,
            [this] { ui->label_SystemStatus->setText(tr("设备未接受心跳注册")); });
    connect(lifecycle, &LinkLifecycle::requestsCut, this, &MainWindow::NoteUnconfirmed);
    connect(lifecycle, &LinkLifecycle::changedDuringDrop, this, [](const QString& title, const QString& text) {
        MessageDialog::ShowMessage(title, text, int(MessageDialog::MessageType::Warning));
    });
    connect(protocol, &ProtocolManager::ErrorStopMsg, this, &MainWindow::slot_errorstop);
}

void MainWindow::NoteUnconfirmed(const QStringList& requests, bool hung)
{
    Unconfirmed = requests;
    UnconfirmedByHang = hung;
    // The rest of the deletes the person confirmed never went out: not done either.
    if (const auto* records = qobject_cast<RecordManager*>(RecordManagerPage))
        for (const QString& name : records->unsentDeletes())
            Unconfirmed << LinkWords::unsentDelete(name);
}

void MainWindow::slot_NetworkConnectState(bool isSuccess)
{
    qDebug() << "网络连接状态" << (isSuccess ? "true" : "false");
    if (isSuccess) {
        ShowLinkHealth(LinkLifecycle::instance()->health(), true);
        // The relay went down with the link; a receiver window left open shows live data again
        // without waiting for its button.
        if (receiverWindowShown())
            restartReceiverOutput();
        return;
    }
    RunTimeShown = false;
    ShowLinkDown();
    // A hung instrument's link is tried again and stays named as hung meanwhile.
    if (LinkLifecycle::instance()->health() == LinkLifecycle::Health::NotAnswering)
        ShowLinkHealth(LinkLifecycle::Health::NotAnswering, false);
    // Said once for the drop: each page ended its wait without a word of its own.
    if (!Unconfirmed.isEmpty())
        MessageDialog::ShowMessage(LinkWords::cutTitle(UnconfirmedByHang),
                                   LinkWords::cutText(Unconfirmed, UnconfirmedByHang),
                                   int(MessageDialog::MessageType::Warning));
    Unconfirmed.clear();
    // The relay's server waits for an instrument that is gone; a receiver button restarts it.
    if (!ui->pbn_cn0->isHidden() || !ui->pbn_starSpace->isHidden())
        ReceiverDataTransportManager::Instance()->StopReceiverDataTrans();
}

void MainWindow::ShowLinkDown()
{
    LinkDown = true;
    // Never reached and lost look the same: what ran may have ended since, the state is unknown
    // and the clock stopped.
    ui->label_global_status->setText(tr("未连接"));
    ShowFault(ui->label_global_status, true);
    ui->label_SystemStatus->setText(tr("设备未连接"));
    ShowFault(ui->label_SystemStatus, true);
    ui->label_DurationTime->setEnabled(false);
    // Nothing on these pages can reach the instrument until the link is up.
    for (QWidget* page : LinkGatedPages)
        page->setEnabled(false);
    ShowOfflineNotice();
}

void MainWindow::ShowOfflineNotice()
{
    ProtocolManager* protocol = ProtocolManager::instance();
    if (LinkLifecycle::instance()->health() == LinkLifecycle::Health::NotAnswering) {
        OfflineNotice->setText(LinkWords::notAnsweringNotice());
        OfflineNotice->setVisible(true);
        return;
    }
    const bool up = protocol->isConnected();
    OfflineNotice->setVisible(!up);
    if (up)
        return;
    if (protocol->link()->isRunning())
        OfflineNotice->setText(tr("设备未连接：需要设备的功能已停用，正在自动重连（每 %1 秒一次）")
                                   .arg(TcpConnect::kReconnectIntervalMs / 1000));
    else
        OfflineNotice->setText(tr("设备未连接：需要设备的功能已停用。连接已手动断开，请在“系统设置”中按“连接”"));
}

void MainWindow::ShowLinkHealth(LinkLifecycle::Health health, bool up)
{
    if (health == LinkLifecycle::Health::NotAnswering) {
        // Named, in red; what needs the instrument is off with that reason, link up or not.
        RunTimeShown = false;
        ui->label_global_status->setText(LinkWords::notAnsweringState());
        ShowFault(ui->label_global_status, true);
        ui->label_SystemStatus->setText(LinkWords::notAnswering());
        ShowFault(ui->label_SystemStatus, true);
        for (QWidget* page : LinkGatedPages)
            page->setEnabled(false);
        ShowOfflineNotice();
        return;
    }
    if (!up) {
        // The drop showed the link down already; only what the link does meanwhile changes.
        if (!LinkDown)
            return;
        ShowLinkDown();
        if (health == LinkLifecycle::Health::Connecting) {
            ui->label_SystemStatus->setText(LinkWords::connecting());
            ShowFault(ui->label_SystemStatus, false);
        }
        return;
    }
    LinkDown = false;
    ShowFault(ui->label_global_status, false);
    ShowFault(ui->label_SystemStatus, false);
    if (health != LinkLifecycle::Health::Answering) {
        // Up, and nothing has answered on it yet: not yet connected to the instrument.
        ui->label_global_status->setText(tr("初始化中"));
        ui->label_SystemStatus->setText(LinkWords::awaitingAnswer());
    } else if (!LinkLifecycle::instance()->stateKnown()) {
        ui->label_global_status->setText(tr("初始化中"));
        ui->label_SystemStatus->setText(tr("设备连接成功，初始化中...."));
    } else {
        ui->label_global_status->setText(StateText(RunState));
        ui->label_SystemStatus->setText(tr("设备连接成功"));
    }
    for (QWidget* page : LinkGatedPages)
        page->setEnabled(true);
    ShowOfflineNotice();
}

void MainWindow::ShowStep(LinkLifecycle::Step step)
{
    switch (step) {
    case LinkLifecycle::Step::DeviceInfo:
        ui->label_global_status->setText(tr("获取设备信息"));
        break;
    case LinkLifecycle::Step::Configuration:
        ui->label_global_status->setText(tr("获取配置项"));
        break;
    case LinkLifecycle::Step::RecordList:
        ui->label_global_status->setText(tr("获取记录列表"));
        break;
    case LinkLifecycle::Step::DeviceState:
        ui->label_global_status->setText(tr("同步设备状态"));
        break;
    }
}

void MainWindow::slot_SyncDeviceState(SyncDeviceState value)
{
    RunTimeShown = false;
    ui->label_DurationTime->setEnabled(true);
    const auto state = SystemState(value.State);
    qDebug() << "收到设备状态同步上报";
    ui->label_SystemStatus->setText(tr("同步设备状态成功"));
    // The run's time is RunStatus's, which took this report before: a run that went on across a
    // drop counts on, the drop included; one the PC did not see begin counts from the report's.
    ShowRunTime();
    if (state != SystemState::Error && state != SystemState::Regenerating)
        ui->label_global_status->setText(StateText(state));
}

void MainWindow::ShowRunTime()
{
    ui->label_DurationTime->setText(TimeText(RunStatus::instance()->RunSeconds()));
    const SystemState state = RunStatus::CurrentStatus();
    RunTimeShown = state != SystemState::Idle && state != SystemState::Error;
}

void MainWindow::slot_statechange(SystemState state)
{
    RunTimeShown = false;
    RunState = state;
    // A change the PC made itself while the link is down, or nothing answers, says nothing of
    // the instrument.
    if (LinkDown || LinkLifecycle::instance()->health() == LinkLifecycle::Health::NotAnswering)
        return;
    ShowRunTime();
    ShowFault(ui->label_global_status, false);
    const bool transponder = ConfigSetting::instance()->isTransponder();
    switch (state) {
    case SystemState::Error:
        if (transponder) {
            static_cast<DeviceAbout*>(DeviceAboutPage)->GetSystemSet2()->deviceCheck(true);
            ui->label_global_status->setText(QString());
        } else {
            ShowFault(ui->label_global_status, true);
            ui->label_global_status->setText(StateText(state));
        }
        break;
    default:
        ui->label_global_status->setText(StateText(state));
        break;
    }
}

void MainWindow::ShowFault(QLabel* label, bool fault)
{
    // The label's own sheet outranks the skin's colour for it.
    label->setStyleSheet(fault ? QStringLiteral("color: rgb(230, 20, 20);") : QString());
}

void MainWindow::slot_HeartBeatMsgEx(const QMemorySetting& msg)
{
    if (!msg.existSection(QStringLiteral("Time")))
        return;
    const bool external = msg.getSectionValue(QStringLiteral("Time"), QStringLiteral("Source")).toBool();
    ui->label_statusBar->setText(ClockSourceText(external));
}

QString MainWindow::ClockSourceText(bool external)
{
    return tr("时钟源：%1").arg(external ? tr("外部时钟") : tr("内部时钟"));
}

void MainWindow::ReserveClockSourceWidth()
{
    // The first report of the clock source comes with the link: its room is kept from the start,
    // so the items beside it do not move when it arrives.
    ui->label_statusBar->ensurePolished();
    const QFontMetrics metrics(ui->label_statusBar->font());
    const int widest =
        qMax(metrics.horizontalAdvance(ClockSourceText(true)), metrics.horizontalAdvance(ClockSourceText(false)));
    ui->label_statusBar->setMinimumWidth(widest + 2 * ui->label_statusBar->margin() + 4);
    // So is the serial number's, for one of up to twelve characters: its words offline are
    // narrower than most serials, and every item of the bar moved when the first one came.
    ui->label_SN->ensurePolished();
    const QFontMetrics serial(ui->label_SN->font());
    const int room =
        qMax(serial.horizontalAdvance(ui->label_SN->text()), serial.horizontalAdvance(QString(12, QLatin1Char('0'))));
    ui->label_SN->setMinimumWidth(room + 2 * ui->label_SN->margin() + 4);
}

void MainWindow::slot_errorstop(QString err)
{
    MessageDialog::ShowMessage(tr("设备主动停止"), err, int(MessageDialog::MessageType::Error));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (RunState == SystemState::Error || RunState == SystemState::Idle) {
        event->accept();
        QCoreApplication::exit(0);
        return;
    }
    // Stopping ends a run that cannot be taken up again: no Return or Escape meant for something
    // else answers it, only a click or Space on its button.
    const QString question = RunWords::quitQuestion(RunState);
    // The run may end while the question is open: the question goes with it.
    constexpr int kRunEnded = -100;
    const QMetaObject::Connection watch =
        connect(RunStatus::instance(), &RunStatus::GlobalChangeState, this, [question](SystemState state) {
            if (state == SystemState::Idle || state == SystemState::Error)
                MessageDialog::Withdraw(question, kRunEnded);
        });
    const int answer = MessageDialog::QuestionSafe(tr("退出"), question, int(MessageDialog::MessageType::Question),
                                                   {tr("停止并退出"), tr("不停止退出"), tr("取消")}, 2);
    disconnect(watch);
    if (answer == kRunEnded) {
        // Nothing is left to stop: only whether to quit is still open.
        const int quit =
            MessageDialog::QuestionSafe(tr("退出"), tr("设备已空闲（运行在询问期间已结束），是否退出?"),
                                        int(MessageDialog::MessageType::Question), {tr("退出"), tr("取消")}, 1);
        if (quit == 0) {
            event->accept();
            QCoreApplication::exit(0);
            return;
        }
        event->ignore();
        return;
    }
    if (answer == 0)
        StopCurrentWork();
    if (answer == 0 || answer == 1) {
        event->accept();
        QCoreApplication::exit(0);
        return;
    }
    event->ignore();
}

void MainWindow::StopCurrentWork()
{
    ProtocolManager* protocol = ProtocolManager::instance();
    switch (RunState) {
    case SystemState::Collecting:
    case SystemState::Forwarding:
        protocol->StopRecordCmd(true);
        break;
    case SystemState::Playback:
        protocol->StopPlaybackCmd();
        break;
    case SystemState::Uploading:
        UpDownLoadAssist::instance()->StopUploadCmdFromUI();
        break;
    case SystemState::Downloading:
        UpDownLoadAssist::instance()->StopDownloadCmdFromUI();
        break;
    default:
        break;
    }
}

void MainWindow::InitSkinMenu()
{
    ui->tbn_stylesheet->setPopupMode(QToolButton::InstantPopup);
    for (const Skin& skin : kSkins) {
        auto* action = new QAction(tr(skin.text), this);
        ui->tbn_stylesheet->addAction(action);
        connect(action, &QAction::triggered, this, &MainWindow::OnSkinChanged);
    }
}

void MainWindow::OnSkinChanged()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    for (const Skin& skin : kSkins) {
        if (action->text() == tr(skin.text)) {
            StyleSheetLoader::apply(this, QString::fromLatin1(skin.file));
            return;
        }
    }
}

void MainWindow::on_pbn_ParaCalib_clicked()
{
    // The five clicks keep the window from opening by chance; once open, one brings it back.
    if (CalibrationWindow->isVisible() || ++CalibClickCount > 4) {
        WindowPresenter::present(CalibrationWindow);
        CalibClickCount = 0;
    }
}

void MainWindow::on_pbn_extend_clicked()
{
    if (ExtendPanel)
        WindowPresenter::present(ExtendPanel);
}
