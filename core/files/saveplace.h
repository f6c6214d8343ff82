#pragma once

#include <QString>

namespace kv {

// Why the proposed model may not be saved at `target` (over the scenery_packs.ini being read, over
// the current model, or into the "Custom Scenery" folder that holds the ini), in French; "" when it
// may.
QString proposalSaveRefusal(const QString& target, const QString& iniPath,
                            const QString& modelPath);

} // namespace kv
