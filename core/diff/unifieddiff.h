#pragma once

#include <QString>

#include <vector>

namespace kv {

// The unified diff ("diff -u") that turns `before` into `after`, with `context` lines around each
// change, under the header lines "--- beforeName" and "+++ afterName"; "" when the texts are equal.
// Lines are compared exactly. Lines common to both texts and unique in each anchor the comparison
// (patience diff), so that a reordered file of 20,000 lines compares in a moment; what lies
// between anchors is compared line by line when small, and otherwise shown as removed and added.
QString unifiedDiff(const QString& before, const QString& after, const QString& beforeName,
                    const QString& afterName, int context = 3);

// For each line of `after`, whether the same comparison shows it added ("+" in the unified diff):
// a line that moved shows as removed at its old place and added at its new one.
std::vector<bool> addedLines(const QString& before, const QString& after);

} // namespace kv
