/*
 * Bridges a receiver's data stream to the QML and widget views. The constructor picks a TX518 or
 * UM98X parser from the configured variant and wires the relay's bytes into it with direct
 * connections, so parsing runs on the thread that emits. Parsed GGA and RMC sentences become text
 * rows kept under m_infoLock and announced by UpdateInfo. GSV satellite lists become per-system
 * JSON arrays, with one CNR column per band, sent by UpdateStarInfo. GPS and BDS-3 ephemeris maps
 * are kept under m_ephLocks. The newest manager is served to every QML engine as the singleton
 * GnssManager, and each one is handed to every callback registered through bindEach.
 */
#include "SkyvaneManager.h"

#include <ConfigSetting.h>
#include <ReceiverDataTransportManager.h>
#include <ReceiverHandlerBase.h>

#include <QDate>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml>

#include <algorithm>
#include <vector>

using Ns::Skyvane::ReceiverHandlerBase;

namespace {
// One displayed satellite system. code is the parser's system number that keys m_systemTable, and
// index is the display position that orders m_systemData and picks the band table. In the default
// variant, code 1 shows as BDS at index 0 and code 0 as GPS at index 1.
struct SystemRow
{
    int code;
    int index;
    const char* name;
    const char* color;
};
// One displayed band. signal is the parser's signal number within its system, and it keys the band
// table of display system `system`.
struct BandRow
{
    int system; // display-system index
    int signal;
    const char* name;
    const char* color;
};
// Systems and bands for one configured variant, as tablesFor gives them.
struct VariantTables
{
    QList<SystemRow> systems;
    QList<BandRow> bands;
};

// One colour per signal in every chart and variant; a band that joins signals takes its first
// one's. One colour per system too, in every variant, whichever signals it shows: BeiDou is
// red, GPS its L1C/A's purple.
const char kB1I[] = "red";
const char kB1C[] = "orange";
const char kB1A[] = "pink";
const char kB2a[] = "teal";
const char kB3I[] = "lightblue";
const char kB3Q[] = "blue";
const char kB3A[] = "green";
const char kL1CA[] = "purple";
const char kBds[] = "red";

// The variant tests run in order and the first match wins. Any variant none of them names gets the
// default lists: two systems and seven bands.
VariantTables tablesFor(const QString& variant)
{
    // Joined names such as "B1I/B1A" belong to one band, so one column carries that signal
    // number's CNR.
    if (ConfigSetting::isCpci(variant))
        return {{{1, 0, "BDS", kBds}, {0, 1, "GPS", kL1CA}},
                {{0, 1, "B1I/B1A", kB1I}, {0, 3, "B1C", kB1C}, {0, 8, "B3I/B3A/B3Q", kB3I}, {1, 1, "L1C/A", kL1CA}}};
    if (ConfigSetting::is518(variant))
        return {{{0, 0, "BDS", kBds}}, {{0, 1, "B3I", kB3I}}};
    if (ConfigSetting::isLeo(variant))
        return {{{0, 0, "BDS", kBds}}, {{0, 1, "B3I", kB3I}, {0, 4, "B1C", kB1C}, {0, 5, "B2a", kB2a}}};
    // B1C takes signal 3 here but signal 4 in the Leo lists, so a signal number means something
    // only within its own variant's table.
    return {{{1, 0, "BDS", kBds}, {0, 1, "GPS", kL1CA}},
            {{0, 1, "B1I", kB1I},
             {0, 3, "B1C", kB1C},
             {0, 4, "B1A", kB1A},
             {0, 8, "B3I", kB3I},
             {0, 9, "B3Q", kB3Q},
             {0, 10, "B3A", kB3A},
             {1, 1, "L1C/A", kL1CA}}};
}

// The manager QML sees. A singleton registered with qmlRegisterSingletonInstance serves one
// engine only, and each of the two views has its own; a provider serves every engine.
QPointer<SkyvaneManager>& qmlManager()
{
    // A QPointer, so it reads null once that manager is destroyed and the provider then hands QML
    // a null object.
    static QPointer<SkyvaneManager> manager;
    return manager;
}

// Those that bind to every manager as it comes (bindEach).
struct Binder
{
    // Held only to tell whether the binder is still wanted; the constructor drops entries whose
    // receiver has been destroyed.
    QPointer<QObject> receiver;
    std::function<void(SkyvaneManager*)> bind;
};
std::vector<Binder>& binders()
{
    static std::vector<Binder> list;
    return list;
}

// Called once per engine, when it first uses the singleton, and gives whichever manager is current
// at that moment. C++ ownership keeps the engine from deleting a manager it did not create.
QObject* provideManager(QQmlEngine* engine, QJSEngine*)
{
    SkyvaneManager* m = qmlManager().data();
    if (m)
        engine->setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
}

// A zero direction character gives an empty string, so a position without a hemisphere reads like
// "39.96872427, ".
QString letter(char c)
{
    return c ? QString(QChar::fromLatin1(c)) : QString();
}

// Converts an NMEA ddmm.mmmm value to decimal degrees with eight decimals. For example,
// 3958.123456 with 'N' gives 39 + 58.123456 / 60, shown as "39.96872427, N".
QString degreesText(double value, char direction)
{
    return QStringLiteral("%1, %2").arg(SkyvaneManager::nmeaDegrees(value), 0, 'f', 8).arg(letter(direction));
}
} // namespace

// The tables are built first, so that publishSystem and the band columns exist before any parser
// signal can arrive. The 518 and Leo variants use the TX518 parser and every other variant uses
// UM98X. The parser has no Qt parent; this manager deletes it.
SkyvaneManager::SkyvaneManager(QObject* parent)
    : QObject(parent)
{
    initializeQmlData();

    const ConfigSetting* config = ConfigSetting::instance();
    m_tx518 = config->is518() || config->isLeo();
    if (m_tx518) {
        auto* p = new TX518;
        m_parser = p;
        // Direct connections: the handlers run on the thread that parses, which is why the rows
        // and maps they write are guarded by mutexes.
        connect(p, &TX518::ggaDataChanged, this, &SkyvaneManager::tx518_ggaDataChanged, Qt::DirectConnection);
        connect(p, &TX518::egsvDataChanged, this, &SkyvaneManager::tx518_egsvDataChanged, Qt::DirectConnection);
        connect(p, &TX518::rmcDataChanged, this, &SkyvaneManager::tx518_rmcDataChanged, Qt::DirectConnection);
    } else {
        auto* p = new UM98X;
        m_parser = p;
        connect(p, &UM98X::ggaDataChanged, this, &SkyvaneManager::um98x_ggaDataChanged, Qt::DirectConnection);
        connect(p, &UM98X::gsvDataChanged, this, &SkyvaneManager::um98x_gsvDataChanged, Qt::DirectConnection);
        connect(p, &UM98X::rmcDataChanged, this, &SkyvaneManager::um98x_rmcDataChanged, Qt::DirectConnection);
        connect(p, &UM98X::ephDataBD3Changed, this, &SkyvaneManager::um98x_ephDataBD3Changed, Qt::DirectConnection);
        connect(p, &UM98X::ephDataBDSChanged, this, &SkyvaneManager::um98x_ephDataBDSChanged, Qt::DirectConnection);
        connect(p, &UM98X::ephDataGPSChanged, this, &SkyvaneManager::um98x_ephDataGPSChanged, Qt::DirectConnection);
        connect(p, &UM98X::ephDataGLOChanged, this, &SkyvaneManager::um98x_ephDataGLOChanged, Qt::DirectConnection);
        connect(p, &UM98X::ephDataGALChanged, this, &SkyvaneManager::um98x_ephDataGALChanged, Qt::DirectConnection);
    }

    // Each block the relay emits is parsed on the relay's own thread, with no queueing.
    ReceiverDataTransportManager* relay = ReceiverDataTransportManager::Instance();
    connect(relay, &ReceiverDataTransportManager::ReceiverDataTransport, this, &SkyvaneManager::dataReceived,
            Qt::DirectConnection);
    // Direct, as the bytes are: the rows of a receiver that went are dropped before the next
    // receiver's first sentence is parsed.
    connect(relay, &ReceiverDataTransportManager::transport_status_change, this, &SkyvaneManager::relayStatusChanged,
            Qt::DirectConnection);

    // Binders whose receiver has gone are pruned, then every remaining one runs on this manager.
    // qmlManager already points here, because initializeQmlData set it above.
    auto& list = binders();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Binder& b) { return b.receiver.isNull(); }),
               list.end());
    for (const Binder& b : list)
        b.bind(this);
}

// Binds to the current manager at once, if there is one, and records the callback so each manager
// built later is bound as well. The receiver only bounds the entry's lifetime; it is never passed
// to the callback.
void SkyvaneManager::bindEach(QObject* receiver, std::function<void(SkyvaneManager*)> bind)
{
    if (SkyvaneManager* current = qmlManager().data())
        bind(current);
    binders().push_back(Binder{receiver, std::move(bind)});
}

// The relay is disconnected first, so no block reaches ParseData during teardown. The parser is
// cut off from this object before it is deleted, so nothing it emits while going calls back into
// this object.
SkyvaneManager::~SkyvaneManager()
{
    // The relay outlives this manager; no block may reach the parser while it goes.
    disconnect(ReceiverDataTransportManager::Instance(), nullptr, this, nullptr);
    if (m_parser) {
        m_parser->disconnect(this);
        delete m_parser;
        m_parser = nullptr;
    }
    // Cleared only if this manager is still the one QML sees; a newer manager that has replaced it
    // stays.
    if (qmlManager() == this)
        qmlManager() = nullptr;
}

// Fills m_systemTable and the four band tables from the variant, then derives the JSON lists QML
// starts from. Every system and band begins visible and enabled.
void SkyvaneManager::initializeQmlData()
{
    const VariantTables t = tablesFor(ConfigSetting::instance()->configMode);
    for (const SystemRow& s : t.systems)
        m_systemTable.insert(s.code, SystemEntry{s.index, QString::fromUtf8(s.name), QString::fromUtf8(s.color)});
    for (const BandRow& b : t.bands)
        m_bandTables[b.system].insert(b.signal, BandEntry{0, QString::fromUtf8(b.name), QString::fromUtf8(b.color)});
    // m_bandTableOfSystem maps a display index to its band table; publishSystem reaches the bands
    // only through it.
    for (int i = 0; i < 4; ++i)
        m_bandTableOfSystem[i] = &m_bandTables[i];

    // Columns follow the ascending signal order of the QMap. With the default BDS bands (signals
    // 1, 3, 4, 8, 9, 10), columns run 0 to 5, and GPS L1C/A is column 0 of its own array. A system
    // with no bands adds no array to m_bandData.
    for (int i = 0; i < m_systemTable.size() && i < 4; ++i) {
        QMap<int, BandEntry>& bands = *m_bandTableOfSystem[i];
        if (bands.isEmpty())
            continue;
        QJsonArray array;
        for (auto it = bands.begin(); it != bands.end(); ++it) {
            it->column = array.size();
            array.append(QJsonObject{{QStringLiteral("name"), it->name},
                                     {QStringLiteral("color"), it->color},
                                     {QStringLiteral("visible"), true},
                                     {QStringLiteral("enable"), true}});
        }
        m_bandData.append(array);
    }

    // Re-keying by display index puts m_systemData in index order, which the code order of
    // m_systemTable would not give: BDS, code 1, comes first.
    QMap<int, SystemEntry> byIndex;
    for (const SystemEntry& s : qAsConst(m_systemTable))
        byIndex.insert(s.index, s);
    for (const SystemEntry& s : qAsConst(byIndex))
        m_systemData.append(QJsonObject{{QStringLiteral("name"), s.name},
                                        {QStringLiteral("color"), s.color},
                                        {QStringLiteral("visible"), true},
                                        {QStringLiteral("enable"), true}});

    // The function-local static makes the registration happen once per process. Later managers
    // only replace qmlManager, which the provider reads.
    static const int registered =
        qmlRegisterSingletonType<SkyvaneManager>("Cpp.SkyvaneManager", 1, 0, "GnssManager", provideManager);
    Q_UNUSED(registered)
    qmlManager() = this;
}

// Returns a copy taken under the lock, so callers on other threads never touch the live rows.
QMap<int, QString> SkyvaneManager::infoRows()
{
    QMutexLocker lock(&m_infoLock);
    return m_infoRows;
}

// Copied under lock 0, the GPS lock, which the GPS handler also holds while it replaces the map.
QMap<unsigned char, SkyvaneManager::GPSEPH> SkyvaneManager::gpsEphemerides()
{
    QMutexLocker lock(&m_ephLocks[0]);
    return m_gpsEph;
}

// Copied under lock 1, the BDS-3 lock.
QMap<unsigned char, SkyvaneManager::BD3EPH> SkyvaneManager::bd3Ephemerides()
{
    QMutexLocker lock(&m_ephLocks[1]);
    return m_bd3Eph;
}

// ---- relay and receiver commands ----------------------------------------------------------

void SkyvaneManager::dataReceived(const QByteArray& data)
{
    // Runs on the relay's thread through the direct connection.
    m_parser->ParseData(data);
}

// The parser starts before the relay restarts, so it is already parsing when data flows again. On
// stop, the parser stops first and then the relay.
void SkyvaneManager::dataTransportControl(bool on)
{
    if (on) {
        m_parser->StartParse();
        ReceiverDataTransportManager::Instance()->RestartReceiverDataTrans();
    } else {
        m_parser->StopParse();
        ReceiverDataTransportManager::Instance()->StopReceiverDataTrans();
    }
}

// Only a disconnection acts. The rows are cleared so that a later receiver's data starts from
// empty. UpdateInfo is emitted only if there were rows, and only after the lock is released.
void SkyvaneManager::relayStatusChanged(bool connected)
{
    if (connected)
        return;
    {
        QMutexLocker lock(&m_infoLock);
        if (m_infoRows.isEmpty())
            return;
        m_infoRows.clear();
    }
    emit UpdateInfo();
}

// For sysid 0 (GPS) or 1 (BDS), sends the log requests and then empties the parser's map for that
// system. Any other sysid sends nothing and clears nothing. A TX518 parser returns before either
// step.
void SkyvaneManager::clearnAndResend(int sysid)
{
    ReceiverDataTransportManager* relay = ReceiverDataTransportManager::Instance();
    if (m_tx518)
        return; // that receiver sends no ephemeris logs
    auto* p = static_cast<UM98X*>(m_parser);
    const QStringList commands = ephemerisRequest(sysid);
    for (const QString& command : commands)
        relay->SendDataToReceiver(command);
    if (sysid == 0)
        p->clearnEphData(UM98X::GPS);
    else if (sysid == 1)
        p->clearnEphData(UM98X::BDS);
}

// BDS asks for both the BD3EPHA and the BDSEPHA logs; an unknown sysid gives an empty list.
QStringList SkyvaneManager::ephemerisRequest(int sysid)
{
    if (sysid == 0)
        return {QStringLiteral("GPSEPHA ONCHANGED\r\n")};
    if (sysid == 1)
        return {QStringLiteral("BD3EPHA ONCHANGED\r\n"), QStringLiteral("BDSEPHA ONCHANGED\r\n")};
    return {};
}

// ---- display texts ------------------------------------------------------------------------
// The status texts stay in the receiver's own words in the rows (Chinese, as the tables give
// them) and are marked for the translation file; the window translates them as it shows them.

QString SkyvaneManager::shownText(int row, const QString& text)
{
    // Only the fix-quality, mode and navigation-status rows are looked up in the translation file,
    // using their UTF-8 source text as the key. Every other row is shown as stored.
    if (row != kFixQualityRow && row != kModeRow && row != kNavigationStatusRow)
        return text;
    return tr(text.toUtf8().constData());
}

// The whole degrees are the integer part divided by 100, and the rest is minutes. For 11630.5: d =
// 116, giving 116 + 30.5 / 60 = 116.508333.
double SkyvaneManager::nmeaDegrees(double value)
{
    const qint64 d = qint64(value) / 100;
    return double(d) + (value - 100.0 * double(d)) / 60.0;
}

// Indexed by the GGA quality value, 0 to 8; anything else gives an empty string. The two RTK
// entries are not marked, so they stay as written in every language.
QString SkyvaneManager::um98xFixQualityText(int quality)
{
    static const char* const texts[] = {QT_TR_NOOP("定位无效/不可用"),
                                        QT_TR_NOOP("单点定位"),
                                        QT_TR_NOOP("差分定位"),
                                        QT_TR_NOOP("GPS PPS模式"),
                                        "RTK Int",
                                        "RTK Float",
                                        QT_TR_NOOP("惯导模式"),
                                        QT_TR_NOOP("手动输入模式"),
                                        QT_TR_NOOP("模拟器模式")};
    return quality >= 0 && quality <= 8 ? QString::fromUtf8(texts[quality]) : QString();
}

// Same range rule as the UM98X table, with this receiver's own names for values 3 to 8.
QString SkyvaneManager::tx518FixQualityText(int quality)
{
    static const char* const texts[] = {
        // Its receiver tracks BeiDou alone: GPS's service names would mislead.
        QT_TR_NOOP("定位无效/不可用"), QT_TR_NOOP("单点定位"),     QT_TR_NOOP("差分定位"),
        QT_TR_NOOP("PPS模式"),         QT_TR_NOOP("固定解"),       QT_TR_NOOP("浮点解"),
        QT_TR_NOOP("估算模式"),        QT_TR_NOOP("手动输入模式"), QT_TR_NOOP("PPP模式")};
    return quality >= 0 && quality <= 8 ? QString::fromUtf8(texts[quality]) : QString();
}

// Maps an RMC mode letter to text; a letter not listed gives an empty string.
QString SkyvaneManager::um98xModeText(char mode)
{
    switch (mode) {
    case 'A':
        return QString::fromUtf8(QT_TR_NOOP("自主模式"));
    case 'D':
        return QString::fromUtf8(QT_TR_NOOP("差分模式"));
    case 'E':
        return QString::fromUtf8(QT_TR_NOOP("惯导模式"));
    case 'F':
        return QStringLiteral("RTK Float");
    case 'M':
        return QString::fromUtf8(QT_TR_NOOP("手动输入模式"));
    case 'N':
        return QString::fromUtf8(QT_TR_NOOP("无定位"));
    case 'P':
        return QString::fromUtf8(QT_TR_NOOP("高精度模式"));
    case 'R':
        return QStringLiteral("RTK Int");
    case 'S':
        return QString::fromUtf8(QT_TR_NOOP("模拟器模式"));
    case 'V':
        return QString::fromUtf8(QT_TR_NOOP("模式无效"));
    default:
        return QString();
    }
}

// This receiver knows no RTK letters, so F and R give an empty string here.
QString SkyvaneManager::tx518ModeText(char mode)
{
    switch (mode) {
    case 'A':
        return QString::fromUtf8(QT_TR_NOOP("自主模式"));
    case 'D':
        return QString::fromUtf8(QT_TR_NOOP("差分模式"));
    case 'E':
        return QString::fromUtf8(QT_TR_NOOP("估算模式"));
    case 'M':
        return QString::fromUtf8(QT_TR_NOOP("手动输入模式"));
    case 'N':
        return QString::fromUtf8(QT_TR_NOOP("数据无效"));
    case 'P':
        return QString::fromUtf8(QT_TR_NOOP("PPP模式"));
    case 'S':
        return QString::fromUtf8(QT_TR_NOOP("模拟器模式"));
    default:
        return QString();
    }
}

// Only S, C and U are known; any other status letter, V included, gives an empty string.
QString SkyvaneManager::um98xNavigationStatusText(char status)
{
    switch (status) {
    case 'S':
        return QString::fromUtf8(QT_TR_NOOP("安全"));
    case 'C':
        return QString::fromUtf8(QT_TR_NOOP("注意"));
    case 'U':
        return QString::fromUtf8(QT_TR_NOOP("危险"));
    default:
        return QString();
    }
}

QString SkyvaneManager::tx518NavigationStatusText(char status)
{
    switch (status) {
    case 'S':
        return QString::fromUtf8(QT_TR_NOOP("安全"));
    case 'C':
        return QString::fromUtf8(QT_TR_NOOP("警告"));
    case 'U':
        return QString::fromUtf8(QT_TR_NOOP("不安全"));
    case 'V':
        return QString::fromUtf8(QT_TR_NOOP("航行状态无效"));
    default:
        return QString();
    }
}

// Fills rows 2 to 10 in order: quality, latitude, longitude, altitude, separation, satellites
// used, HDOP, differential age and differential station. Age and station are written as empty
// unless quality is 2. A station of 23 shows as "0023".
void SkyvaneManager::applyGga(const Gga& g, const QString& qualityText)
{
    const bool differential = g.quality == 2;
    const QString texts[] = {
        qualityText,
        degreesText(g.latitude, g.latitudeDirection),
        degreesText(g.longitude, g.longitudeDirection),
        QString::number(g.altitude, 'f', 4),
        QString::number(g.separation, 'f', 4),
        QString::number(g.satellitesUsed),
        QString::number(g.hdop, 'f', 1),
        differential ? QString::number(g.differentialAge, 'f', 1) : QString(),
        differential ? QStringLiteral("%1").arg(g.differentialStation, 4, 10, QLatin1Char('0')) : QString(),
    };
    {
        // Rows 3 and 4 are also written by applyRmc, so the latitude and longitude shown come from
        // whichever sentence arrived last.
        QMutexLocker lock(&m_infoLock);
        for (int row = 2; row <= 10; ++row)
            m_infoRows.insert(row, texts[row - 2]);
    }
    emit UpdateInfo();
}

// Splits a ddmmyy date, taking the year as 2000 + yy, and an hhmmss.ss time into a "yyyy/MM/dd"
// text and an "hh:mm:ss.cc" text.
QStringList SkyvaneManager::utcDateTimeTexts(double utcTime, int date)
{
    int day = date / 10000;
    int month = (date / 100) % 100;
    int year = 2000 + date % 100;
    const qint64 t = qint64(utcTime);
    qint64 hours = t / 10000;
    qint64 minutes = (t / 100) % 100;
    const double seconds = utcTime - double(hours * 10000 + minutes * 100);

    // The receiver's time is kept as a float, which rounds 23:59:59.995 up to "235960"; shown
    // to hundredths, 59.996 s would read 60.00 too. A whole minute of seconds goes on into the
    // minute, the hour and the day.
    qint64 centis = qRound64(seconds * 100);
    // For example, 235959.996 gives 59.996 s, which is 6000 hundredths. That carries to minute 60,
    // then hour 24, then one day, and reads "00:00:00.00" on the next date.
    minutes += centis / 6000;
    centis %= 6000;
    hours += minutes / 60;
    minutes %= 60;
    const qint64 days = hours / 24;
    hours %= 24;
    // The date moves only when the carry passes midnight. If the received date is not a valid
    // calendar day, it is left unchanged.
    if (days > 0) {
        const QDate next = QDate(year, month, day).addDays(days);
        if (next.isValid()) {
            year = next.year();
            month = next.month();
            day = next.day();
        }
    }

    const QLatin1Char zero('0');
    return {
        QStringLiteral("%1/%2/%3").arg(year, 4, 10, zero).arg(month, 2, 10, zero).arg(day, 2, 10, zero),
        QStringLiteral("%1:%2:%3.%4")
            .arg(hours, 2, 10, zero)
            .arg(minutes, 2, 10, zero)
            .arg(centis / 100, 2, 10, zero)
            .arg(centis % 100, 2, 10, zero),
    };
}

// Writes rows 0, 1, 3, 4 and 11 to 15: date, time, latitude, longitude, speed, course, magnetic
// variation, mode and navigation status. Speed in knots is multiplied by 0.5144. For example, 10
// knots shows as "5.1" with one decimal or "5.144" with three.
void SkyvaneManager::applyRmc(const Rmc& r, int speedDecimals, const QString& modeText, const QString& statusText)
{
    const QStringList when = utcDateTimeTexts(r.utcTime, r.date);
    const int rows[] = {0, 1, 3, 4, 11, 12, 13, 14, 15};
    const QString texts[] = {
        when.at(0),
        when.at(1),
        degreesText(r.latitude, r.latitudeDirection),
        degreesText(r.longitude, r.longitudeDirection),
        QString::number(r.speed * 0.5144, 'f', speedDecimals),
        QString::number(r.course, 'f', 1),
        QStringLiteral("%1, %2").arg(r.variation, 0, 'f', 1).arg(letter(r.variationDirection)),
        modeText,
        statusText,
    };
    {
        QMutexLocker lock(&m_infoLock);
        for (int i = 0; i < 9; ++i)
            m_infoRows.insert(rows[i], texts[i]);
    }
    emit UpdateInfo();
}

// Copies the fields both parsers' GGA types share into the common Gga, so one applyGga serves both
// receivers.
template<class In, class Out> static void fillGga(const In& in, Out& g)
{
    g.quality = in.fixQuality;
    g.latitude = in.latitude;
    g.latitudeDirection = in.latitudeDirection;
    g.longitude = in.longitude;
    g.longitudeDirection = in.longitudeDirection;
    g.altitude = in.altitude;
    g.separation = in.geoidSeparation;
    g.satellitesUsed = in.satellitesUsed;
    g.hdop = in.hdop;
    g.differentialAge = in.differentialAge;
    g.differentialStation = in.differentialStation;
}

// The RMC counterpart of fillGga; mode and status stay raw characters for the text lookups.
template<class R, class Out> static void fillRmc(const R& in, Out& r)
{
    r.utcTime = in.utcTime;
    r.date = in.date;
    r.latitude = in.latitude;
    r.latitudeDirection = in.latitudeDirection;
    r.longitude = in.longitude;
    r.longitudeDirection = in.longitudeDirection;
    r.speed = in.speed;
    r.course = in.course;
    r.variation = in.magneticVariation;
    r.variationDirection = in.variationDirection;
    r.mode = in.mode;
    r.navigationStatus = in.navigationStatus;
}

// The system argument is unused: every GGA writes the same rows, whichever system reported it.
void SkyvaneManager::um98x_ggaDataChanged(UM98X::SatelliteSystemSymbol, const UM98X::GGA& info)
{
    Gga g;
    fillGga(info, g);
    applyGga(g, um98xFixQualityText(g.quality));
}

void SkyvaneManager::tx518_ggaDataChanged(TX518::SatelliteSystemID, const TX518::GGA& info)
{
    Gga g;
    fillGga(info, g);
    applyGga(g, tx518FixQualityText(g.quality));
}

void SkyvaneManager::um98x_rmcDataChanged(UM98X::SatelliteSystemSymbol, const UM98X::RMC& info)
{
    Rmc r;
    fillRmc(info, r);
    // The UM98X receiver's speed shows with one decimal and the TX518's with three.
    applyRmc(r, 1, um98xModeText(r.mode), um98xNavigationStatusText(r.navigationStatus));
}

void SkyvaneManager::tx518_rmcDataChanged(TX518::SatelliteSystemID, const TX518::RMC& info)
{
    Rmc r;
    fillRmc(info, r);
    applyRmc(r, 3, tx518ModeText(r.mode), tx518NavigationStatusText(r.navigationStatus));
}

// ---- satellite lists ----------------------------------------------------------------------

void SkyvaneManager::publishSystem(int code, const QMap<unsigned char, QList<Satellite>>& bySignal)
{
    // A system code missing from the variant's table publishes nothing. Otherwise each satellite's
    // CNR array is zero-filled to the band count, and each signal writes its column. In the
    // default variant, BDS PRN 20 heard on signal 1 at 45 and on signal 8 at 40 gives cnr [45, 0,
    // 0, 40, 0, 0]. Signals without a band are skipped.
    const auto sys = m_systemTable.constFind(code);
    if (sys == m_systemTable.constEnd())
        return;
    const int s = sys->index;
    const QMap<int, BandEntry>& bands = *m_bandTableOfSystem[s];
    const int n = bands.size();

    QMap<int, QJsonObject> satellites;
    for (auto it = bySignal.constBegin(); it != bySignal.constEnd(); ++it) {
        const auto band = bands.constFind(int(it.key()));
        if (band == bands.constEnd())
            continue;
        const int k = band->column;
        for (const Satellite& sat : it.value()) {
            // Elevation and azimuth come from the first signal that lists the PRN; later signals
            // only add their CNR.
            auto entry = satellites.find(sat.prn);
            if (entry == satellites.end()) {
                QJsonArray zeros;
                for (int i = 0; i < n; ++i)
                    zeros.append(0);
                entry = satellites.insert(sat.prn, QJsonObject{{QStringLiteral("prn"), sat.prn},
                                                               {QStringLiteral("cnr"), zeros},
                                                               {QStringLiteral("elv"), sat.elevation},
                                                               {QStringLiteral("azi"), sat.azimuth}});
            }
            // value() returns a copy of the array, so the changed array has to be put back into
            // the object.
            QJsonArray cnr = entry->value(QStringLiteral("cnr")).toArray();
            cnr[k] = sat.cnr;
            entry->insert(QStringLiteral("cnr"), cnr);
        }
    }
    // Listed in ascending PRN order. An empty list is still emitted, so the view drops satellites
    // no longer heard.
    QJsonArray list;
    for (const QJsonObject& o : qAsConst(satellites))
        list.append(o);
    emit UpdateStarInfo(s, list);
}

// A GNSS set expands to system codes 0 to 3; any other type outside 0 to 3 is dropped. Codes the
// variant does not display are skipped.
void SkyvaneManager::um98x_gsvDataChanged(UM98X::SatelliteSystemSymbol gnssType, const UM98X::GsvSet* info)
{
    static const char* const names[] = {"GPS", "BDS", "GLONASS", "Galileo", "QZSS", "GNSS"};
    const int type = int(gnssType);
    qDebug() << "GSV数据" << (type >= 0 && type <= 5 ? names[type] : "?");
    if (!info)
        return;
    int first = type;
    int last = type;
    if (type == UM98X::GNSS) {
        first = 0;
        last = 3;
    }
    if (first < 0 || last > 3)
        return;
    for (int c = first; c <= last; ++c) {
        if (!m_systemTable.contains(c))
            continue;
        QMap<unsigned char, QList<Satellite>> bySignal;
        for (auto it = info[c].constBegin(); it != info[c].constEnd(); ++it) {
            QList<Satellite>& out = bySignal[it.key()];
            for (const UM98X::GSV& g : it.value()) {
                // Each GSV message carries at most four satellites. For example, with 10 in view,
                // message 3 holds 10 - 8 = 2 entries, so unused slots are never read.
                const int count = qMin(4, int(g.inView) - 4 * (int(g.number) - 1));
                for (int i = 0; i < count; ++i) {
                    const UM98X::SatelliteData& d = g.satellites[i];
                    out.append(Satellite{int(d.prn), int(d.elevation), int(d.azimuth), int(d.cn0)});
                }
            }
        }
        publishSystem(c, bySignal);
    }
}

// Handles one system per call. The CNR is divided by 10 with integer division, so 453 becomes 45.
void SkyvaneManager::tx518_egsvDataChanged(TX518::SatelliteSystemID gnssType, const TX518::SatelliteMap* info)
{
    const int c = int(gnssType);
    if (!info || c < 0 || c > 3 || !m_systemTable.contains(c))
        return;
    QMap<unsigned char, QList<Satellite>> bySignal;
    for (auto it = info[c].constBegin(); it != info[c].constEnd(); ++it) {
        QList<Satellite>& out = bySignal[it.key()];
        for (const TX518::SatelliteData& d : it.value())
            out.append(Satellite{int(d.prn), int(d.elevation), int(d.azimuth), int(d.cn0) / 10});
    }
    publishSystem(c, bySignal);
}

// ---- ephemerides --------------------------------------------------------------------------

void SkyvaneManager::um98x_ephDataGPSChanged(const QMap<unsigned char, GPSEPH>& eph)
{
    {
        // If the map already shares its data with the parser's, no assignment is made; otherwise
        // the assignment shares it without a deep copy. The lock is released before UpdateEphMap,
        // so slots that lock it again do not deadlock.
        QMutexLocker lock(&m_ephLocks[0]);
        if (!m_gpsEph.isSharedWith(eph))
            m_gpsEph = eph;
    }
    emit UpdateEphMap(0);
}

void SkyvaneManager::um98x_ephDataBD3Changed(const QMap<unsigned char, BD3EPH>& eph)
{
    {
        // Same as the GPS handler, under lock 1.
        QMutexLocker lock(&m_ephLocks[1]);
        if (!m_bd3Eph.isSharedWith(eph))
            m_bd3Eph = eph;
    }
    emit UpdateEphMap(1);
}

// Ephemerides of these systems are received but not kept.
void SkyvaneManager::um98x_ephDataBDSChanged(const QMap<unsigned char, UM98X::BDSEPH>&) {}
void SkyvaneManager::um98x_ephDataGLOChanged(const QMap<unsigned char, UM98X::GLOEPH>&) {}
void SkyvaneManager::um98x_ephDataGALChanged(const QMap<unsigned char, UM98X::GALEPH>&) {}
