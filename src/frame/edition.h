#pragma once

#include <QString>

// Two programs come from one tree: the full build and the plainer second build. Each main() sets the
// edition before anything else.
enum class Edition { Full, Plain };

// Everything the second build leaves out or shows differently, in one place; the defaults are the full
// build's. Code that differs by edition reads the member that names the difference, not the edition.
struct EditionTraits
{
    QString programName = QStringLiteral("Quillon");
    QString versionText = QStringLiteral("版本号：V6.02 ");
    QString versionTag = QStringLiteral("v6.02");

    // Main window.
    bool remoteAndPageSetupOnToolBar = false; // 远程监控 and 页面设置 as tool buttons
    bool autoPortSetupMenu = true;            // 串口通迅设置（自动）
    // 串口通迅设置（简单） opens the detailed set-up and 串口通迅设置（详细） the protocol analyser.
    bool portSetupsOneStepDeeper = false;
    bool reloginKeepsOperator = false; // a re-login closed without logging in keeps the operator of before

    // Weighing screen.
    bool plateKeyboard = true;
    bool dropDownLists = true; // without them: plain fields with type-ahead, no companion edits
    bool newEntryGuardsAllWeights =
        true; // without: only 毛重 and 皮重 follow right 101 after 新增, 删除 always shows
    bool spareField10ReadOnly = true; // 备用字段10
    // The working list is set once and keeps the chosen sort order across 保存, 删除, look-ups and tickets.
    bool listKeepsChosenOrder = false;
    bool firstPassStoresSecondWeigher = true; // without: 司磅员2 is left to the second pass

    // Lists, browsers and settings.
    // The captions the weighing lists and tickets rely on cannot be renamed or hidden (without: only the
    // order column is protected, and the settings form stores every caption).
    bool protectsReservedCaptions = true;
    // Editing a browser's records needs a chosen row, locks times, numbers and weights as the rights say
    // and marks the row (without: the grid just opens for editing).
    bool guardedRecordEditing = true;
    bool autoTakeFieldsReadOnly = false; // 起磅点 and 自动稳定时间 in the settings form
    QString layoutFontButton = QStringLiteral("设置字体"); // the layout designer's two buttons
    QString layoutFillButton = QStringLiteral("设置底色");
};

void setEdition(Edition edition);
Edition edition();
const EditionTraits &editionTraits();
