/*
 * Checks where a proposal may be saved: `proposalSaveRefusal` returns an empty string for a place
 * that is allowed and the sentence to show for one that is not, and each case is run against a
 * folder tree made on disk.
 */
#include "core/files/saveplace.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

TEST(ProposalSaveRefusal, refusesTheIniTheModelAndCustomSceneryAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString custom = dir.filePath(u"Custom Scenery"_s);
    ASSERT_TRUE(QDir().mkpath(custom + u"/Lib"_s));
    // A comparison of plain path prefixes would wrongly count this folder as part of Custom
    // Scenery.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"Custom Scenery Old"_s)));
    const QString ini = custom + u"/scenery_packs.ini"_s;
    const QString model = dir.filePath(u"current.ini"_s);
    for (const QString& path : {ini, model}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    // The sentence names the folder of the target, then Custom Scenery; for a file directly in it
    // the two are the same.
    const QString inCustom = FillPlaceholders(Localisation::Txt_ProposerPasDansCustom(),
                                              {native(custom), native(custom)});
    struct Case
    {
        const char* name;
        QString target;
        QString modelPath;
        QString refusal;
    };
    // The ini lies in Custom Scenery too but gets its own sentence, which must win over the one
    // for the folder. A path through `..` is recognised as the ini, yet the message shows it as it
    // was given. With no model path, the same `current.ini` may be written.
    const Case cases[] = {
        {"the ini being read", ini, model,
         FillPlaceholders(Localisation::Txt_ProposerPasSurIni(), {native(ini)})},
        {"the ini named through its parent", custom + u"/../Custom Scenery/scenery_packs.ini"_s,
         QString(),
         FillPlaceholders(Localisation::Txt_ProposerPasSurIni(),
                          {native(custom + u"/../Custom Scenery/scenery_packs.ini"_s)})},
        {"the current model", model, model,
         FillPlaceholders(Localisation::Txt_ProposerPasSurModele(), {native(model)})},
        {"a new file in Custom Scenery", custom + u"/model.ini"_s, model, inCustom},
        {"a new file in a pack", custom + u"/Lib/model.ini"_s, model,
         FillPlaceholders(Localisation::Txt_ProposerPasDansCustom(),
                          {native(custom + u"/Lib"_s), native(custom)})},
        {"a new file beside Custom Scenery", dir.filePath(u"good.ini"_s), model, QString()},
        {"a folder whose name starts as Custom Scenery's",
         dir.filePath(u"Custom Scenery Old/model.ini"_s), model, QString()},
        {"the model's place with no model", model, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proposalSaveRefusal(c.target, ini, c.modelPath), c.refusal);
    }
}

} // namespace
