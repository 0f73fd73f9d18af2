/*
 * Implements the per-section handle. It keeps only its owner and the section's name, looks the
 * section up in the owner on each read and write, and hands out one ValueProxy whose setter writes
 * back through setKeyValue. Copying rebinds that setter to the new handle. Destruction and
 * reassignment drop the section while it has no keys.
 */
#include "QMemorySectionSetting.h"

QMemorySectionSetting::QMemorySectionSetting(QMemorySetting* owner, QMemorySetting::SectionMap::iterator section,
                                             QStringList* values)
    : QObject(nullptr)
    , m_owner(owner)
    , m_section(section.key())
{
    // The value list is not kept; reads and writes go through the owner by name.
    Q_UNUSED(values);
    bindProxy();
}

QMemorySectionSetting::QMemorySectionSetting(const QMemorySectionSetting& other)
    : QObject(nullptr)
    , m_owner(other.m_owner)
    , m_section(other.m_section)
{
    bindProxy();
}

QMemorySectionSetting& QMemorySectionSetting::operator=(const QMemorySectionSetting& other)
{
    if (this != &other) {
        if (m_owner && other.m_section != m_section)
            m_owner->removeSectionIfEmpty(m_section);
        m_owner = other.m_owner;
        m_section = other.m_section;
        bindProxy();
    }
    return *this;
}

QMemorySectionSetting::~QMemorySectionSetting()
{
    if (m_owner)
        m_owner->removeSectionIfEmpty(m_section);
}

void QMemorySectionSetting::bindProxy()
{
    m_proxy.m_key.clear();
    static_cast<QVariant&>(m_proxy) = QVariant();
    using namespace std::placeholders;
    // The setter is bound to this handle, which is why every constructor and assignment calls
    // bindProxy instead of copying the other's proxy.
    m_proxy.m_setter = std::bind(&QMemorySectionSetting::setKeyValue, this, _1, _2);
}

QMemorySetting::ValueProxy& QMemorySectionSetting::operator[](const QString& key)
{
    m_proxy.m_key = key;
    // Every call reuses the one proxy, so a reference from an earlier call now holds this key. A
    // missing key reads as an empty string and is not created.
    static_cast<QVariant&>(m_proxy) = m_owner->getSectionValue(m_section, key, QString());
    return m_proxy;
}

QMemorySetting::ValueProxy& QMemorySectionSetting::operator[](const QString& key) const
{
    m_proxy.m_key = key;
    // The proxy is mutable, so assigning through a const handle still writes to the store.
    static_cast<QVariant&>(m_proxy) = m_owner->getSectionValue(m_section, key, QString());
    return m_proxy;
}

void QMemorySectionSetting::setKeyValue(const QString& key, QVariant value)
{
    m_owner->setSectionValue(m_section, key, value);
}

// The store's handles are made here, beside the handle, so that the store's own source needs
// nothing of it.
QMemorySectionSetting QMemorySetting::operator[](const QString& section)
{
    const SectionMap::iterator pos = sectionPosition(section);
    // sectionPosition creates a missing section so the handle has a place; the handle's destructor
    // removes it again if nothing was written.
    return QMemorySectionSetting(this, pos, valueListAt(pos));
}

QMemorySectionSetting QMemorySetting::operator[](const QString& section) const
{
    const SectionMap::iterator pos = sectionPosition(section);
    return QMemorySectionSetting(const_cast<QMemorySetting*>(this), pos, valueListAt(pos));
}
