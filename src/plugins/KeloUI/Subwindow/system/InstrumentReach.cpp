/*
 * Seeds both flags from the link's and the lifecycle's current state, then keeps each one current
 * from its signal and emits changed after either moves, so listeners re-read usable() and hung().
 */
#include "InstrumentReach.h"

#include <LinkLifecycle.h>
#include <ProtocolManager.h>

InstrumentReach::InstrumentReach(QObject* parent)
    : QObject(parent)
{
    ProtocolManager* protocol = ProtocolManager::instance();
    LinkLifecycle* lifecycle = LinkLifecycle::instance();
    m_up = protocol->isConnected();
    m_hung = lifecycle->health() == LinkLifecycle::Health::NotAnswering;
    connect(protocol, &ProtocolManager::NetSuccess, this, [this](bool up) {
        m_up = up;
        emit changed();
    });
    connect(lifecycle, &LinkLifecycle::healthChanged, this, [this](LinkLifecycle::Health health) {
        m_hung = health == LinkLifecycle::Health::NotAnswering;
        emit changed();
    });
}
