/*
 * Holds the instrument's device-configuration text values and answers get and set requests on
 * them. load fills the map for one profile using the helper writers. handle decodes each
 * little-endian request, reads or writes the map, and shapes the reply through the fault settings.
 * Gets may instead be parked and sent later by releaseHeldGets, and the gets and sets counters
 * include requests left unanswered.
 */
#include "DevConfigStore.h"

#include "InstrumentSim.h"

#include <QDataStream>

namespace {
// Command code used on every reply this store sends.
constexpr quint8 kDevConfig = 12;

// Writes the five keys of band n under Freq<n>/; the channel and bit lists stay as comma-separated
// text.
void band(QMap<QString, QString>& v, int n, const QString& name, const QString& freq, const QString& channels,
          const QString& bits, const QString& custom)
{
    const QString p = QStringLiteral("Freq%1/").arg(n);
    v[p + "FreqName"] = name;
    v[p + "Freq"] = freq;
    v[p + "Channel"] = channels;
    v[p + "Bit"] = bits;
    v[p + "Custom"] = custom;
}

// Writes bit-width entry n under Bit<n>/; bit entries are numbered from 0, while bands start at 1.
void bit(QMap<QString, QString>& v, int n, const QString& width, const QString& name, const QString& single)
{
    const QString p = QStringLiteral("Bit%1/").arg(n);
    v[p + "Bit"] = width;
    v[p + "BitName"] = name;
    v[p + "Single"] = single;
}

// Every capability key is first written false and then the listed ones true, so a profile answers
// all eleven keys instead of leaving some to read as empty text.
void capabilities(QMap<QString, QString>& v, std::initializer_list<const char*> on)
{
    for (const char* key :
         {"Config/CustomFreqEnable", "Extension/SerialPortRecord", "Transponder/TranspondEnable",
          "Transponder/DopplerEnable", "Bandwidth/BandwidthEnable", "SampleRate/SampleRateEnable", "MGC/MGCEnable",
          "FBPS/FBPSEnable", "Spectrum/SpectrumEnable", "LowPowMode/LPMEnable", "Config/ProtocolEx"})
        v[QString::fromLatin1(key)] = QStringLiteral("false");
    for (const char* key : on)
        v[QString::fromLatin1(key)] = QStringLiteral("true");
}

// Sets the byte order and returns the stream, so it can begin a chain such as le(s) << value.
QDataStream& le(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    return s;
}
} // namespace

void DevConfigStore::load(Profile profile)
{
    // Held get replies are dropped with the old values, so none of them answer with data from a
    // previous profile.
    values.clear();
    m_held.clear();
    QMap<QString, QString>& v = values;
    switch (profile) {
    case Profile::Standard: {
        capabilities(v, {"Config/CustomFreqEnable", "Extension/SerialPortRecord", "Transponder/TranspondEnable",
                         "Transponder/DopplerEnable", "Bandwidth/BandwidthEnable", "SampleRate/SampleRateEnable",
                         "MGC/MGCEnable", "FBPS/FBPSEnable", "Spectrum/SpectrumEnable", "LowPowMode/LPMEnable",
                         "Config/ProtocolEx"});
        // Every band on every channel at every width, so each channel row starts on a band of its
        // own and a change of bit width never leaves two rows on one band.
        const struct
        {
            const char* name;
            const char* hz;
        } bands[] = {{"GPS L1", "1575420000"},      {"BDS B1I", "1561098000"}, {"GLONASS G1", "1602000000"},
                     {"Galileo E5b", "1207140000"}, {"GPS L2", "1227600000"},  {"GPS L5", "1176450000"},
                     {"BDS B3I", "1268520000"}};
        // n runs from 1 to 7 over the named bands and the custom band becomes 8, which is the
        // value Config/FreqNum then holds.
        int n = 0;
        for (const auto& b : bands) {
            band(v, ++n, QString::fromLatin1(b.name), QString::fromLatin1(b.hz), "1,2,3,4", "2,4,8,16", "false");
            v[QStringLiteral("Freq%1/GainOffset").arg(n)] = "0";
            v[QStringLiteral("Freq%1/PlaybackOffset").arg(n)] = "0";
        }
        band(v, ++n, QStringLiteral("自定义1"), "1191795000", "1,2,3,4", "2,4,8,16", "true");
        v[QStringLiteral("Freq%1/GainOffset").arg(n)] = "0";
        v[QStringLiteral("Freq%1/PlaybackOffset").arg(n)] = "0";
        v["Config/FreqNum"] = QString::number(n);
        v["Config/BitNum"] = "4";
        bit(v, 0, "2", "2bit", "false");
        bit(v, 1, "4", "4bit", "false");
        bit(v, 2, "8", "8bit", "false");
        bit(v, 3, "16", "16bit", "true"); // one band on two channels
        v["Transponder/TranspondDelay"] = "1500";
        v["Transponder/Doppler"] = "0";
        // Hz, entry k of the sample rates belonging to entry k of the bandwidths.
        v["Bandwidth/Bandwidth"] = "40000000";
        v["Bandwidth/BandwidthList"] = "20000000,40000000,62500000,125000000";
        v["SampleRate/SampleRate"] = "62500000";
        v["SampleRate/SampleRateList"] = "31250000,62500000,125000000,250000000";
        v["SampleRate/BindBandwidth"] = "true";
        v["MGC/MGCMode"] = "false";
        v["MGC/MGC"] = "-12";
        v["FBPS/FBPS"] = "false";
        v["LowPowMode/LPMSwitch"] = "false";
        break;
    }
    case Profile::FullFeatured:
        capabilities(v, {"Config/CustomFreqEnable", "Extension/SerialPortRecord", "Transponder/TranspondEnable",
                         "Transponder/DopplerEnable", "Bandwidth/BandwidthEnable", "SampleRate/SampleRateEnable",
                         "MGC/MGCEnable", "FBPS/FBPSEnable", "Spectrum/SpectrumEnable", "LowPowMode/LPMEnable",
                         "Config/ProtocolEx"});
        v["Config/FreqNum"] = "3";
        v["Config/BitNum"] = "3";
        band(v, 1, "BDS B1I", "1561098000", "1,2", "2,4,8", "false");
        band(v, 2, "GPS L1", "1575420000", "0", "16", " TRUE ");
        band(v, 3, QStringLiteral("自定义1"), "1268520000", "", "1", "true");
        bit(v, 0, "2", "2bit", "true");
        bit(v, 1, "4", "4bit", "True");
        bit(v, 2, "8", "8bit", "false");
        v["Transponder/TranspondDelay"] = "1500";
        v["Transponder/Doppler"] = "4294967000";
        v["Bandwidth/Bandwidth"] = "40";
        v["Bandwidth/BandwidthList"] = "10,20,,40";
        v["SampleRate/SampleRate"] = "62500000";
        v["SampleRate/SampleRateList"] = "31250000,62500000";
        v["SampleRate/BindBandwidth"] = "TRUE";
        v["MGC/MGCMode"] = "true";
        v["MGC/MGC"] = "-12";
        v["FBPS/FBPS"] = "false";
        v["LowPowMode/LPMSwitch"] = "false";
        break;
    case Profile::Transponder:
        capabilities(v, {"Transponder/TranspondEnable", "Transponder/DopplerEnable"});
        v["Config/FreqNum"] = "2";
        v["Config/BitNum"] = "1";
        band(v, 1, "GPS L1", "1575420000", "1", "4", "false");
        band(v, 2, "BDS B3I", "1268520000", "2,3", "2,16", "false");
        bit(v, 0, "4", "4bit", "true");
        v["Transponder/TranspondDelay"] = "250";
        v["Transponder/Doppler"] = "1200";
        break;
    case Profile::NoRateControl:
        capabilities(v, {"MGC/MGCEnable", "Spectrum/SpectrumEnable"});
        v["Config/FreqNum"] = "2";
        v["Config/BitNum"] = "2";
        band(v, 1, "GPS L1", "1575420000", "1,2,3,4", "2,4", "false");
        band(v, 2, "GLO G1", "1602000000", "5", "8", "false");
        bit(v, 0, "2", "2bit", "false");
        bit(v, 1, "2", "2bit-b", "true");
        v["MGC/MGCMode"] = "false";
        v["MGC/MGC"] = "3";
        // Held but not offered: the PC must not read it.
        v["SampleRate/SampleRate"] = "99";
        break;
    }
}

void DevConfigStore::handle(InstrumentSim& sim, const SimFrame& request)
{
    QDataStream in(request.payload);
    le(in);
    // Any op other than 0 is treated as a set.
    qint8 op = 0;
    QString group;
    QStringList keys;
    in >> op >> group >> keys;
    if (op == 0) {
        // Counted before the silent check, so gets that were never answered still show up.
        ++gets;
        if (faults.silentGets)
            return;
        QStringList out;
        // Values come back in key order, and a missing key adds empty text, so the count matches
        // the keys before faults apply.
        for (const QString& key : keys)
            out << values.value(key);
        // Example: keys A, B and C with dropValues 1 answer two values; with extraValues 2 instead
        // they answer five, the last value three times. Extras added to an empty list are empty
        // texts.
        for (int i = 0; i < faults.dropValues && !out.isEmpty(); ++i)
            out.removeLast();
        for (int i = 0; i < faults.extraValues; ++i)
            out << (out.isEmpty() ? QString() : out.last());
        QByteArray payload;
        QDataStream s(&payload, QIODevice::WriteOnly);
        le(s) << qint8(0) << out;
        // Bytes 1 to 4, the list's count that QDataStream writes after the op byte, are
        // overwritten little-endian with one more than the values carried: 3 values claim 4.
        if (faults.lyingCount) {
            const quint32 claimed = quint32(out.size() + 1);
            for (int i = 0; i < 4; ++i)
                payload[1 + i] = char((claimed >> (8 * i)) & 0xFF);
        }
        // Truncation runs after the lying count, so both faults can apply to one reply.
        if (faults.cutGetsTo > 0)
            payload.truncate(faults.cutGetsTo);
        // What is held is the finished payload, faults included, paired with the request it
        // answers.
        if (faults.holdGets)
            m_held.append({request, payload});
        else
            sim.reply(request, kDevConfig, payload);
        return;
    }
    ++sets;
    QStringList given;
    in >> given;
    if (faults.silentSets)
        return;
    // Nothing is stored unless the set is not refused, the stream decoded without error and there
    // is one value per key; otherwise the map stays as it was and the result is 0.
    const bool stored = !faults.refuseSets && in.status() == QDataStream::Ok && given.size() == keys.size();
    if (stored)
        for (int i = 0; i < keys.size(); ++i)
            values[keys.at(i)] = given.at(i);
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    le(s) << qint8(1);
    // Without the result word the reply is the op byte alone.
    if (!faults.shortSetReply)
        s << qint32(stored ? 1 : 0);
    sim.reply(request, kDevConfig, payload);
}

// Copies the list and empties it before replying, so gets held while these replies go out wait for
// the next release instead of joining this loop.
void DevConfigStore::releaseHeldGets(InstrumentSim& sim)
{
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held& h : held)
        sim.reply(h.request, kDevConfig, h.payload);
}
