/*
 * Holds the process's edition and the two trait sets, and hands out the set matching the edition
 * last set.
 */
#include "frame/edition.h"

namespace {

Edition g_edition = Edition::Full;

// Starts from the full build's defaults and overrides each member that differs in the second
// build.
EditionTraits plainTraits()
{
    EditionTraits t;
    t.programName = QStringLiteral("QuillonPlain");
    t.versionText = QStringLiteral("版本号：V6.30 ");
    t.versionTag = QStringLiteral("v6.30");
    t.remoteAndPageSetupOnToolBar = true;
    t.autoPortSetupMenu = false;
    t.portSetupsOneStepDeeper = true;
    t.reloginKeepsOperator = true;
    t.plateKeyboard = false;
    t.dropDownLists = false;
    t.newEntryGuardsAllWeights = false;
    t.spareField10ReadOnly = false;
    t.listKeepsChosenOrder = true;
    t.firstPassStoresSecondWeigher = false;
    t.protectsReservedCaptions = false;
    t.guardedRecordEditing = false;
    t.autoTakeFieldsReadOnly = true;
    t.layoutFontButton = t.layoutFillButton = QStringLiteral("---");
    return t;
}

} // namespace

void setEdition(Edition edition)
{
    g_edition = edition;
}

Edition edition()
{
    return g_edition;
}

const EditionTraits &editionTraits()
{
    // Both sets are built once, on the first call; the reference returned follows any later
    // setEdition.
    static const EditionTraits full;
    static const EditionTraits plain = plainTraits();
    return g_edition == Edition::Plain ? plain : full;
}
