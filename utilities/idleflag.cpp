/*
 * Stores the flag before emitting, so a listener that calls isIdle() reads the new value.
 */
#include "idleflag.h"

namespace kv {

void IdleFlag::setIdle(bool idle)
{
    m_idle = idle;
    Q_EMIT idleChanged(idle);
}

} // namespace kv
